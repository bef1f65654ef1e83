#include "gui/standin_load_services.h"

int standin_last_text_box = -1;
char level_name_text[64];

void show_text_box(int text_number) { standin_last_text_box = text_number; }
void load_extra_levels() {}
void free_extra_levels() {}
int get_extra_level_name(uint32_t, char* text, int size) {
  if (size > 0) text[0] = '\0';
  return 0;
}
void restore_menus_after_load() {}
