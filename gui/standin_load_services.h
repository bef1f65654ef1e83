#pragma once
// STAND-INS for the GUI services that loading and saving games call, until the GUI is
// built: nothing is shown; the text box remembers its last text.
#include <cstdint>

void show_text_box(int text_number);
void restore_menus_after_load();

extern int standin_last_text_box;  // -1 none
// The level name shown for an extra level.
extern char level_name_text[64];
