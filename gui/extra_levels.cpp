#include "gui/extra_levels.h"

#include <cstdio>

#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_screens.h"
#include "gui/frontend_widgets.h"

void load_extra_levels() {}
void free_extra_levels() {}
int get_extra_level_name(uint32_t, char* text, int size) {
  if (text && size > 0) text[0] = '\0';
  return 0;
}
int extra_level_exists(uint32_t) { return 0; }
void mark_extra_level_completed(uint32_t) {}
void extra_levels_clamp() {}

void install_extra_levels_menu() {
  static ButtonInit rows[3] = {};
  static MenuDefinition menu{};
  rows[0].x = rows[0].hit_x = kCentred;
  rows[0].y = rows[0].hit_y = 30;
  rows[0].width = 496;
  rows[0].height = 46;
  rows[0].draw = frontend_draw_large_button;
  rows[0].tooltip = kNoTooltip;
  rows[0].content = reinterpret_cast<void*>(intptr_t(2));
  rows[1] = rows[0];
  rows[1].y = rows[1].hit_y = 404;
  rows[1].width = 371;
  rows[1].draw = frontend_draw_medium_button;
  rows[1].content = reinterpret_cast<void*>(intptr_t(11));
  rows[1].left_click = frontend_button_set_state;
  rows[1].hover = frontend_button_hover;
  rows[1].max = kFrontMainMenu;
  rows[2].kind = kButtonListEnd;
  menu.type = 40;
  menu.buttons = rows;
  menu.width = 640;
  menu.height = 480;
  menu.frame_draw = frontend_draw_menu_background;
  menu_list[40] = &menu;
}
