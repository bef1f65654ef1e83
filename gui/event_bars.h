#pragma once
// The event list of the main panel, the message bar with its scrolling text, the battle
// bar and the text box. Opening an event runs on every machine (packet action 115); its
// text and bars are shown for the local player only.
#include <cstdint>

#include "gui/menu_records.h"

void gui_click_event_message(Button& b);
void gui_rclick_event(Button& b);
void gui_maint_event_button(Button& b);

// Message bar and battle bar.
void gui_click_current_event(Button& b);
void gui_maint_event_present(Button& b);
void gui_click_close_message_bar(Button& b);
void gui_scroll_text_up(Button& b);
void gui_scroll_text_down(Button& b);
void maintain_scroll_text_up(Button& b);
void maintain_scroll_text_down(Button& b);
void message_bar_create(ActiveMenu& m);
void gui_next_battle(Button& b);
void gui_previous_battle(Button& b);
void gui_hover_battle_creature(Button& b);
void gui_click_battle_creature(Button& b);
void gui_rclick_battle_creature(Button& b);

// Events, message bar, battle bar, text box.
void activate_event(int player, int event);
void close_event_message_bars(int player);
void update_objective_event(int player, int slab_x, int slab_y);
void set_objective_text(int text_number);
void set_objective_text_string(const char* text);
int create_information_event(int32_t text, int32_t slab_x, int32_t slab_y);
void show_text_box(int text_number);
int32_t wrap_text_into_box(const char* text);
void update_battle_list();
int update_player_battle(int player);
int player_has_battle(int player);
void gui_area_text_scroll(Button& b);

void gui_area_list_entry(Button& b);

void gui_area_creature_cell(Button& b);
