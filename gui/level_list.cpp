/*
 * Turns the loaded level list text into level_entries, the table that level_is_in_level_list
 * searches. parse_level_name_file hands the loaded buffer to parse_level_name_text, which resets
 * the count and walks the text with one cursor that the two helpers move forward. Until a parse
 * has run, the lookup finds nothing.
 */
#include "gui/level_list.h"

#include <cstring>

#include "core/report_error.h"

extern uint8_t* level_list;
extern uint8_t* level_list_end;

LevelEntry level_entries[kLevelEntries];
int level_entry_count = 0;

namespace {

// A decimal field of 1..limit at p, moving p past it; 0 when there is none or it is
// out of range.
int32_t read_field(const uint8_t*& p, const uint8_t* end, int32_t limit) {
  int64_t value = 0;
  const uint8_t* start = p;
  while (p < end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // Checking after each digit keeps a long number from overflowing: with limit 255, "2567" stops
    // at 256.
    if (value > limit) return 0;
    ++p;
  }
  return p == start ? 0 : int32_t(value);
}

bool skip_separator(const uint8_t*& p, const uint8_t* end) {
  // Any byte except a newline or a zero counts as a separator, not just a comma.
  if (p >= end || *p == '\n' || *p == 0) return false;
  ++p;
  return true;
}

}  // namespace

int parse_level_name_text(const uint8_t* text, int64_t size) {
  level_entry_count = 0;
  if (!text || size <= 0) return 0;
  const uint8_t* end = text + size;
  if (const void* nul = std::memchr(text, 0, size_t(size))) end = static_cast<const uint8_t*>(nul);
  const uint8_t* p = text;
  while (level_entry_count < kLevelEntries && p < end) {
    LevelEntry e{};
    const int32_t level = read_field(p, end, 255);
    if (level == 0 || !skip_separator(p, end)) break;
    const int32_t players = read_field(p, end, 255);
    if (players == 0 || !skip_separator(p, end)) break;
    e.flag_x = read_field(p, end, 1279);
    if (e.flag_x == 0 || !skip_separator(p, end)) break;
    e.flag_y = read_field(p, end, 959);
    if (e.flag_y == 0 || !skip_separator(p, end)) break;
    e.level = uint8_t(level);
    e.players = uint8_t(players);
    const uint8_t* name = p;
    const uint8_t* name_end = nullptr;
    while (p < end && *p != '\n') {
      if (*p == '\r' && !name_end) name_end = p;  // the name stops at its first carriage return
      ++p;
    }
    size_t length = size_t((name_end ? name_end : p) - name);
    // The entry starts zeroed, so a name cut to 63 bytes still ends in a zero.
    if (length >= sizeof e.name) length = sizeof e.name - 1;
    std::memcpy(e.name, name, length);
    level_entries[level_entry_count++] = e;
    // The last line is already stored here, so a missing final newline is reported but loses no
    // level.
    if (p >= end) {
      report_error("LEVELLIST", __LINE__, "LevelNameFile, Add a blank line at the end");
      break;
    }
    ++p;
  }
  return level_entry_count;
}

int parse_level_name_file() {
  if (!level_list || !level_list_end || level_list_end < level_list) return parse_level_name_text(nullptr, 0);
  return parse_level_name_text(level_list, level_list_end - level_list);
}

int level_is_in_level_list(int32_t level) {
  for (int i = 0; i < level_entry_count; ++i)
    if (level_entries[i].level == level) return 1;
  return 0;
}
