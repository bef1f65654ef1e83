// gh_datakit DIR: writes the synthetic demo data directory.
#include <cstdio>

#include "tools/datakit/demo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gh_datakit DIR\n");
    return 2;
  }
  std::string err = datakit::write_demo_directory(argv[1]);
  if (!err.empty()) {
    std::fprintf(stderr, "gh_datakit: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
