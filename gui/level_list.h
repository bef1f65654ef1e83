#pragma once
// The level list LEVELS\XP1LEV.TXT (base build LEVELS\LEVELS.TXT):
// "number,players,x,y,name" a line, up to 100 lines, the flag place in pixels of the
// 1280 × 960 map picture.
#include <cstdint>

struct LevelEntry {
  uint8_t level;
  uint8_t players;
  int32_t flag_x, flag_y;
  char name[64];
};
inline constexpr int kLevelEntries = 100;

extern LevelEntry level_entries[kLevelEntries];
extern int level_entry_count;

// Parses text of `size` bytes; a line is refused (and ends the list) when a field is
// 0 or out of range. The count parsed.
int parse_level_name_text(const uint8_t* text, int64_t size);
// Parses the list loaded with the front end's files.
int parse_level_name_file();
int level_is_in_level_list(int32_t level);
