#pragma once
// STAND-INS for the GUI services that loading and saving games call, until the GUI is
// built: nothing is shown; the text box remembers its last text.
#include <cstdint>

void show_text_box(int text_number);
void load_extra_levels();
void free_extra_levels();
// 0 when the level is not in the extra-level list (the stand-in's list is empty).
int get_extra_level_name(uint32_t level, char* text, int size);
void restore_menus_after_load();

extern int standin_last_text_box;  // -1 none
// The level name shown for an extra level.
extern char level_name_text[64];
