/*
 * The menu catalogue stores these functions as pointers in its button rows and menu definitions,
 * so a changed signature no longer fits the slot it is assigned to. Those taking a Button fill the
 * click, hover and maintain slots of a row, while those taking an ActiveMenu fill the create slot
 * of a definition. One callback often serves several rows and has to tell them apart by the
 * button's content or index.
 */
#pragma once
// The callbacks that the in-game menu rows name (gui/menu_catalogue.cpp), by the menu
// that uses them.
#include "gui/menu_records.h"

// Main panel.
void gui_zoom_out(Button& b);
void gui_zoom_in(Button& b);
void gui_open_parchment_map(Button& b);
void gui_toggle_assistant(Button& b);
void maintain_assistant(Button& b);
void maintain_tab(Button& b);
void gui_click_event_message(Button& b);
void gui_rclick_event(Button& b);
void gui_maint_event_button(Button& b);
// Rooms.
void gui_choose_room(Button& b);
void gui_zoom_room(Button& b);
void gui_hover_room(Button& b);
void maintain_room(Button& b);
// Kept on the blank cell of the rooms grid, in the slot where the real cells have maintain_room.
void maintain_never(Button& b);
void gui_sell_room(Button& b);
void maintain_room_info(Button& b);
// Powers.
void gui_click_choose_spell(Button& b);
void gui_click_select_spell_menu(Button& b);
void gui_zoom_power(Button& b);
// Also runs for the floating spirit button of menu 38, whose content is the number 18.
void maintain_power(Button& b);
void maintain_power_info(Button& b);
void gui_floating_spirit(Button& b);
// Workshop.
void gui_click_choose_trap(Button& b);
void gui_zoom_trap(Button& b);
void gui_hover_trap(Button& b);
void maintain_trap(Button& b);
void gui_sell_trap(Button& b);
void maintain_workshop_info(Button& b);
// Creatures.
void gui_pick_up_column(Button& b);
void gui_zoom_column(Button& b);
void gui_scroll_creatures_up(Button& b);
void gui_scroll_creatures_down(Button& b);
void maintain_scroll_creatures_up(Button& b);
void maintain_scroll_creatures_down(Button& b);
void gui_pick_up_row(Button& b);
void gui_zoom_row(Button& b);
void maintain_row_kind(Button& b);
void gui_pick_up_cell(Button& b);
void gui_zoom_cell(Button& b);
void maintain_cell(Button& b);
// Information.
void gui_query_tool(Button& b);
// Two buttons share this click and differ by index: 1 on the row kept by maintain_prison_tendency,
// 2 on the row kept by maintain_tendency.
void gui_toggle_tendency(Button& b);
void maintain_prison_tendency(Button& b);
void maintain_tendency(Button& b);
void maintain_player_row(Button& b);
void gui_toggle_ally(Button& b);
void maintain_ally(Button& b);
// Creature panel pages.
void gui_next_creature_page(Button& b);
void gui_maint_possession_instances(Button& b);
// Message bar and battle bar.
void gui_click_current_event(Button& b);
void gui_maint_event_present(Button& b);
// Shared by the message bar and the battle bar, for left and right clicks alike.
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
// Dialogs.
void maintain_network_disabled(Button& b);
void gui_quit_level(Button& b);
void load_menu_create(ActiveMenu& m);
void save_menu_create(ActiveMenu& m);
void options_create(ActiveMenu& m);
void sound_create(ActiveMenu& m);
void gui_load_slot(Button& b);
void maintain_load_slot(Button& b);
void gui_save_slot(Button& b);
void gui_set_shadows(Button& b);
void gui_set_view_distance(Button& b);
void gui_set_front_view(Button& b);
void gui_set_low_walls(Button& b);
void maintain_low_walls(Button& b);
void gui_cycle_brightness(Button& b);
void gui_choose_assistant(Button& b);
void gui_cast_hold_audience(Button& b);
void gui_cast_armageddon(Button& b);
