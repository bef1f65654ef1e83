// A kit level's directory with one file changed: the input names the file and either
// replaces it whole or patches bytes of it (see datakit::level_fuzz_input). The level
// is checked and, when it may start, loaded with its script. Nothing may read or write
// outside its data, and every index the structure keeps must stay in range.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "kernel/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/STRUCTS.h"
#include "kernel/install_config.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"

namespace {

std::string shared_dir;

void remove_shared_dir() {
  std::error_code ec;
  if (!shared_dir.empty()) std::filesystem::remove_all(shared_dir, ec);
}

struct Prepared {
  LevelFileSet files;
  std::unique_ptr<GameStructure> cleared;
};

const Prepared& prepared() {
  static Prepared* p = nullptr;
  if (p) return *p;
  p = new Prepared;
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_fuzz_level_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  shared_dir = pattern;
  std::atexit(remove_shared_dir);
  if (!datakit::write_shared_map_data(shared_dir + "/DATA").empty()) std::abort();
  std::snprintf(program_directory, sizeof program_directory, "%s", shared_dir.c_str());
  std::snprintf(install_path, sizeof install_path, "%s", shared_dir.c_str());

  datakit::LevelImages images;
  if (!datakit::build_level_images(datakit::kit_level(1), images).empty()) std::abort();
  p->files.level = 1;
  for (int kind = 0; kind < kLevelFileKinds; ++kind) {
    p->files.present[kind] = true;
    p->files.bytes[kind] = images.files[kind];
  }
  datakit::clear_game_for_level();
  p->cleared = std::make_unique<GameStructure>(game);
  return *p;
}

uint32_t u32_at(const uint8_t* d) {
  return uint32_t(d[0]) | (uint32_t(d[1]) << 8) | (uint32_t(d[2]) << 16) | (uint32_t(d[3]) << 24);
}

// Patches: {u32 offset, u8 length, bytes}, each clipped to the file.
void apply_patches(std::vector<uint8_t>& file, const uint8_t* d, size_t n) {
  while (n >= 5) {
    const uint32_t at = u32_at(d);
    const size_t len = std::min<size_t>(d[4], n - 5);
    for (size_t i = 0; i < len && !file.empty(); ++i) file[(at + i) % file.size()] = d[5 + i];
    d += 5 + len;
    n -= 5 + len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Prepared& p = prepared();
  if (size < 1) return 0;
  LevelFileSet set = p.files;
  const int kind = (data[0] & 0x7F) % kLevelFileKinds;
  if (data[0] & 0x80) {
    apply_patches(set.bytes[kind], data + 1, size - 1);
  } else {
    set.bytes[kind].assign(data + 1, data + size);
    set.present[kind] = size > 1;
  }
  std::memcpy(&game, p.cleared.get(), sizeof game);
  if (level_file_set_usable(set)) {
    prescan_script_swap_creature_from(set.bytes[kLevelTxt]);
    load_level_map_from(set);
    load_level_script_from(&set.bytes[kLevelTxt], 1, false);
  }
  if (game_structure_indices_valid() != 1) __builtin_trap();
  for (const SlabMap& s : game.slab_map)
    if (s.slab >= 58) __builtin_trap();
  return 0;
}
