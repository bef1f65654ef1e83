// gh_datakit DIR: writes the synthetic demo data directory (gh_datakit_base: the base
// build's, whose level scripts use no command only the expansion knows).
// gh_datakit --fuzz-seeds DIR: writes the front-end and movie harnesses' seeds as DIR/<harness>/<name>
// (fuzz/corpus/ holds them).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/datakit/campaign_maps.h"
#include "tools/datakit/demo.h"
#include "tools/datakit/frontend_seeds.h"
#include "tools/datakit/kit_movies.h"

namespace {

std::string write_fuzz_seeds(const std::string& dir) {
  const std::pair<const char*, datakit::FuzzSeeds> harnesses[] = {
      {"high_scores", datakit::high_scores_fuzz_seeds()},
      {"level_list", datakit::level_list_fuzz_seeds()},
      {"frontend_files", datakit::frontend_files_fuzz_seeds()},
      {"frontend_pictures", datakit::frontend_pictures_fuzz_seeds()},
      {"movie", datakit::movie_fuzz_seeds()},
  };
  for (const auto& [harness, seeds] : harnesses) {
    const std::filesystem::path folder = std::filesystem::path(dir) / harness;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& [name, bytes] : seeds) {
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return "cannot write " + (folder / name).string();
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const bool id_coded = argc == 3 && std::strcmp(argv[1], "--id-coded") == 0;
  const bool seeds = argc == 3 && std::strcmp(argv[1], "--fuzz-seeds") == 0;
  if (argc != 2 && !id_coded && !seeds) {
    std::fprintf(stderr, "usage: gh_datakit [--id-coded] DIR | gh_datakit --fuzz-seeds DIR\n");
    return 2;
  }
  std::string err;
  if (seeds) {
    err = write_fuzz_seeds(argv[2]);
  } else {
    err = datakit::write_demo_directory(argv[argc - 1], id_coded);
    if (err.empty()) err = datakit::write_campaign_maps(argv[argc - 1], id_coded);
  }
  if (!err.empty()) {
    std::fprintf(stderr, "gh_datakit: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
