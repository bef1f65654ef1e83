#pragma once
// The creature panel pages: the controlled creature's name, health, mood, experience,
// usable instances with their cool-down and ten values. The panel only shows; the
// creature is chosen and left through player instances.
#include <cstdint>

#include "gui/ingame_gui.h"
#include "gui/menu_records.h"

struct Thing;

// Creature panel pages.
void gui_next_creature_page(Button& b);
void gui_maint_possession_instances(Button& b);

// Creature panel.
void draw_possessed_creature_info(int32_t x, int32_t y, const Thing* thing);
void menu_draw_side_panel(ActiveMenu& menu);
void menu_draw_side_panel_2(ActiveMenu& menu);
void update_instance_panel_scroll(int instance);
void end_creature_query(int player);
void close_creature_query_panel();

// The generated name of a creature (bounded by `size`).
void creature_name(const Thing& creature, char* out, int size);
// The text of value box `content` for the creature (bounded by `size`).
void creature_value_text(const Thing& creature, int content, char* out, int size);
// Usable instance number n (0-based) of the creature, 0 none.
int usable_instance(const Thing& creature, int n);

InstanceButtonLook instance_button_look(int instance);

void gui_area_instance_button(Button& b);
void gui_area_creature_anger(Button& b);
void gui_area_experience_level(Button& b);
void gui_area_text_box(Button& b);
