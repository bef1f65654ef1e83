#pragma once
// The extra levels: the levels named by the install path's LEVELS\*.LIF files
// ("number, name" a line), which of them are won (SAVE\XLVCOMP.DAT, a byte per level
// number below 1024), and their list (menu type 40).
#include <cstdint>
#include <vector>

inline constexpr int kExtraLevelNameChars = 63;
inline constexpr int kExtraLevelTable = 1024;

struct ExtraLevel {
  char name[kExtraLevelNameChars + 1];
  int32_t level;
};

extern std::vector<ExtraLevel> extra_levels;
extern int extra_levels_scroll;
extern uint8_t extra_levels_completed[kExtraLevelTable];

// Appends the entries of one file's text; the count added. Faults are reported with
// the file's name and end its parse.
int parse_extra_level_text(const uint8_t* text, int64_t size, const char* file);
void load_extra_levels();
void free_extra_levels();
// 0 when the level is not an extra level; else its name is copied into text.
int get_extra_level_name(uint32_t level, char* text, int size);
int extra_level_exists(uint32_t level);
// The level name shown for an extra level, and the name of extra level `level`
// ("" when there is none).
extern char level_name_text[64];
const char* extra_level_name(uint32_t level);
// Records a won level (below 1024) and writes the table.
void mark_extra_level_completed(uint32_t level);
void install_extra_levels_menu();

// Extra levels.
void load_extra_levels();
void free_extra_levels();
// Holds the list's scroll within 0..count - 1 (0 for an empty list).
void clamp_extra_levels_scroll();
