/*
 * Keeps the last text box number; restoring the menus does nothing.
 */
#include "gui/standin_load_services.h"

int standin_last_text_box = -1;
char level_name_text[64];

void show_text_box(int text_number) { standin_last_text_box = text_number; }
void restore_menus_after_load() {}
