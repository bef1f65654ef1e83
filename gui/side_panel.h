#pragma once
// The side panel: tab switching, the panel's visibility, the remembered tools and the
// callbacks of the tab panels. Clicks only write the local packet or GUI-local bytes.
#include <cstdint>

#include "gui/ingame_gui.h"
#include "gui/menu_records.h"

// Main panel.
void gui_zoom_out(Button& b);
void gui_zoom_in(Button& b);
void gui_open_parchment_map(Button& b);
void gui_toggle_assistant(Button& b);
void maintain_assistant(Button& b);
void maintain_tab(Button& b);

// Rooms.
void gui_choose_room(Button& b);
void gui_zoom_room(Button& b);
void gui_hover_room(Button& b);
void maintain_room(Button& b);
void maintain_never(Button& b);
void gui_sell_room(Button& b);
void maintain_room_info(Button& b);
// Powers.
void gui_click_choose_spell(Button& b);
void gui_click_select_spell_menu(Button& b);
void gui_zoom_power(Button& b);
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
void gui_toggle_tendency(Button& b);
void maintain_prison_tendency(Button& b);
void maintain_tendency(Button& b);
void maintain_player_row(Button& b);
void gui_toggle_ally(Button& b);
void maintain_ally(Button& b);

extern InGameGui ingame;

// Side panel.
void reset_side_panel_state();
void gui_click_tab(Button& b);
void set_panel_tab(int type);
void open_main_panel();
void restore_menus_after_load();
void show_side_panel(int shown);
void toggle_side_panel();
void toggle_side_panel_flag();
void set_possession_panel_visible(int shown);
void compute_tab_list();
void menu_draw_creature_panel(ActiveMenu& menu);
int remembered_panel_state();
// The creature kind of creature-panel row `row` (23 for row 0), or 0.
int creature_row_kind(int row);
uint8_t gui_hovered_creature_kind();
