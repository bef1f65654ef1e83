// gh_datakit DIR: writes the synthetic demo data directory.
#include <cstdio>
#include <cstring>

#include "tools/datakit/campaign_maps.h"
#include "tools/datakit/demo.h"

int main(int argc, char** argv) {
  const bool id_coded = argc == 3 && std::strcmp(argv[1], "--id-coded") == 0;
  if (argc != 2 && !id_coded) {
    std::fprintf(stderr, "usage: gh_datakit [--id-coded] DIR\n");
    return 2;
  }
  std::string err = datakit::write_demo_directory(argv[argc - 1], id_coded);
  if (err.empty()) err = datakit::write_campaign_maps(argv[argc - 1], id_coded);
  if (!err.empty()) {
    std::fprintf(stderr, "gh_datakit: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
