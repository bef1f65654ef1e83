#pragma once
// The extra levels: their list (menu type 40), their names and which are completed
// (SAVE\XLVCOMP.DAT).
#include <cstdint>

void load_extra_levels();
void free_extra_levels();
// 0 when the level is not an extra level; else its name is copied into text.
int get_extra_level_name(uint32_t level, char* text, int size);
int extra_level_exists(uint32_t level);
void mark_extra_level_completed(uint32_t level);
void install_extra_levels_menu();
void extra_levels_clamp();
