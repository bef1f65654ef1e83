// The main of every test program: GoogleTest's, plus --plainest, which holds every routine
// dispatched by instruction set to its plainest version for the whole run, so that a
// machine with the wide sets also runs what a machine without them runs (docs/ci.md).
#include <gtest/gtest.h>

#include <cstring>

#include "host/instruction_sets.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--plainest") == 0) host::hold_dispatch_to(host::InstructionSet::baseline);
  return RUN_ALL_TESTS();
}
