// The main of every test program: GoogleTest's, plus --plainest and --widest=avx2, which
// hold every routine dispatched by instruction set to its plainest version, or to the AVX2
// versions at most, for the whole run: a machine with the wide sets also runs what a
// machine with fewer runs (docs/ci.md). A hold that this processor already stays within
// would only repeat the run without it, so the run is skipped (exit 77).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "host/instruction_sets.h"

namespace {

constexpr int kSkipped = 77;

struct Hold {
  const char* option;
  host::InstructionSet widest;
};
constexpr Hold kHolds[] = {
    {"--plainest", host::InstructionSet::baseline},
    {"--widest=avx2", host::InstructionSet::avx2},
};

}  // namespace

// Whether a family of dispatched routines ran a set wider than the hold: a dispatch that
// does not ask the one header, which the hold would not reach.
bool ran_past(host::InstructionSet widest) {
  bool past = false;
  for (const host::DispatchRecord* r = host::DispatchRecord::all(); r; r = r->next())
    for (auto set : {host::InstructionSet::avx2, host::InstructionSet::avx512_vbmi})
      if (set > widest && r->ran(set)) {
        std::printf("%s ran %s, past the hold\n", r->name(), host::instruction_set_name(set));
        past = true;
      }
  return past;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const Hold* held = nullptr;
  for (int i = 1; i < argc; ++i)
    for (const Hold& hold : kHolds)
      if (std::strcmp(argv[i], hold.option) == 0) held = &hold;
  if (!held) return RUN_ALL_TESTS();
  if (host::processor_instruction_set() <= held->widest) {
    std::printf("%s: this processor's widest set is %s, so the run would change nothing: skipped\n", held->option,
                host::instruction_set_name(host::processor_instruction_set()));
    return kSkipped;
  }
  host::hold_dispatch_to(held->widest);
  const int status = RUN_ALL_TESTS();
  host::print_dispatch_record(stdout);
  return ran_past(held->widest) ? 1 : status;
}
