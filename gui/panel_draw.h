#pragma once
// Draw callbacks of the tab panels: the selected-tool boxes, the creature cells, the
// player rows and the alliance buttons of the information panel.
#include "gui/menu_records.h"

void create_floating_spirit(int player);

// Draw callbacks that the panels add to the family.
void gui_area_room_info(Button& b);
void gui_area_power_timer(Button& b);
void gui_area_amount(Button& b);
void gui_area_value_sprite(Button& b);

void gui_area_number(Button& b);
void gui_area_number_sprite(Button& b);
void gui_area_small_sprite(Button& b);
