// The front end's own files in a scratch program directory, chosen by the input's first
// byte: 0 an extra-levels list (.LIF), 1 the extra-levels completion table, 2 the
// settings, 3 the save catalogue, 4 the continue file (a whole game image patched by
// records {u32 offset, u8 length, bytes}). Whatever is read must hold its promises:
// terminated names, levels and counts in range, a refused file kept aside as NAME.BAD.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gui/extra_levels.h"
#include "core/GameStructure.h"
#include "core/install_config.h"
#include "kernel/saved_games.h"
#include "core/settings.h"

namespace {

const std::string& scratch() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/gh_fuzz_frontend_files_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    std::filesystem::create_directories(std::string(pattern) + "/SAVE");
    std::filesystem::create_directories(std::string(pattern) + "/LEVELS");
    std::strncpy(program_directory, pattern, sizeof program_directory - 1);
    std::strncpy(install_path, pattern, sizeof install_path - 1);
    std::filesystem::current_path(pattern);  // the completion table is read from here
    return std::string(pattern);
  }();
  return dir;
}

void write(const std::string& name, const std::string& bytes) {
  std::filesystem::remove(scratch() + "/" + name + ".BAD");
  std::ofstream(scratch() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

void apply_patches(std::string& file, const uint8_t* p, size_t n) {
  while (n >= 5) {
    uint32_t offset;
    std::memcpy(&offset, p, 4);
    size_t len = p[4];
    p += 5, n -= 5;
    len = len < n ? len : n;
    offset %= static_cast<uint32_t>(file.size());
    const size_t room = file.size() - offset;
    std::memcpy(&file[offset], p, len < room ? len : room);
    p += len, n -= len;
  }
}

void check_extra_levels() {
  if (extra_levels.size() > 1024) std::abort();
  for (const ExtraLevel& e : extra_levels)
    if (e.level < 1 || strnlen(e.name, sizeof e.name) == sizeof e.name) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scratch();
  if (size == 0 || size > (1u << 17)) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0:
      free_extra_levels();
      parse_extra_level_text(reinterpret_cast<const uint8_t*>(rest.data()), int64_t(rest.size()), "FUZZ.LIF");
      check_extra_levels();
      break;
    case 1:
      write("SAVE/XLVCOMP.DAT", rest);
      load_extra_levels();
      check_extra_levels();
      // The table holds the file's first bytes, at most 1024; the rest stays clear.
      for (size_t i = 0; i < sizeof extra_levels_completed; ++i)
        if (extra_levels_completed[i] != (i < rest.size() ? uint8_t(rest[i]) : 0)) std::abort();
      break;
    case 2:
      write("SAVE/SETTINGS.DAT", rest);
      load_settings();
      break;
    case 3: {
      write(GH_VARIANT_XP ? "SAVE/XP1SAVE.CAT" : "SAVE/SAVE.CAT", rest);
      SaveCatalogueEntry catalogue[8] = {};
      load_save_catalogue(catalogue);
      for (const SaveCatalogueEntry& e : catalogue)
        if (strnlen(e.name, sizeof e.name) == sizeof e.name) std::abort();
      break;
    }
    default: {
      std::string image(sizeof(GameStructure), '\0');
      const uint32_t v1 = kSaveVersion1, v2 = kSaveVersion2;
      std::memcpy(&image[1], &v1, 4);
      std::memcpy(&image[5], &v2, 4);
      image[9] = 3;
      apply_patches(image, data + 1, size - 1);
      write("SAVE/CONTINUE.SAV", image);
      const int32_t level = read_continue_level();
      if (level > 21) std::abort();
      break;
    }
  }
  return 0;
}
