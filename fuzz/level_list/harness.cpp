// The level list: every entry read has its fields in range and a terminated name,
// and no more than 100 are read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/level_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<uint8_t> copy(data, data + size);  // exactly the bytes, no terminator after them
  const int n = parse_level_name_text(copy.data(), int64_t(copy.size()));
  if (n < 0 || n > kLevelEntries) std::abort();
  for (int i = 0; i < n; ++i) {
    const LevelEntry& e = level_entries[i];
    if (e.level == 0 || e.players < 1 || e.players > 4 || e.flag_x < 1 || e.flag_x >= 1280 || e.flag_y < 1 ||
        e.flag_y >= 960 || std::memchr(e.name, 0, sizeof e.name) == nullptr)
      std::abort();
  }
  return 0;
}
