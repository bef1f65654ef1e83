#pragma once
// The in-game side of the GUI: the menus of play (side panel and its tabs, creature
// panel pages, event list with the message and battle bars, the option dialogs) with
// their callbacks, and the machine-local state they show. Every click reaches the game
// through the local player's packet; nothing here writes synchronised bytes.
#include <cstdint>

#include "gui/menu_records.h"
#include "kernel/saved_games.h"

struct Thing;

inline constexpr int kTabCount = 5;  // information, rooms, powers, workshop, creatures
inline constexpr int kCreatureListSize = 32;
inline constexpr int kCreatureRows = 6;
inline constexpr int kBattleRows = 3;
inline constexpr int kBattleListSize = 7;

inline constexpr int kSlotNameBytes = 16;
inline constexpr int kImpKind = 23;

struct BattleRow {
  uint16_t friends[kBattleListSize];
  uint16_t enemies[kBattleListSize];
  int friend_count, enemy_count;
};

// The local GUI state of play (reset by reset_side_panel_state).
struct InGameGui {
  uint8_t tab_flags[kTabCount];
  uint16_t creature_list[kCreatureListSize];
  int8_t creature_count;  // 1 after a reset: the imps
  int8_t creature_scroll;
  int32_t creature_cells[kCreatureRows][4];  // three job columns and a spare
  uint8_t possession_panel_memory[2];         // visible flags of types 31 and 35
  int32_t instance_page_flag;
  uint8_t objective_pending;
  BattleRow battle_rows[kBattleRows];
  char text_box_text[1024];
  char slot_names[kSaveSlots][kSlotNameBytes];
  uint8_t edit_shadows, edit_view_distance, edit_low_walls, edit_brightness;
  int32_t edit_sound_volume, edit_music_volume;
  int objective_text_number;  // the language text last set as the objective, -1 none
  int text_box_number;        // the language text last shown in the text box, -1 none
};
extern InGameGui ingame;

// The catalogue: installs every in-game definition into the entries of menu_list that
// are still empty (the front end installs its own rows over the network types).
void install_ingame_menus();
const MenuDefinition* ingame_menu(int type);
// The number of rows of an in-game definition (without the end row).
int menu_button_count(int type);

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

// Creature panel.
void draw_possessed_creature_info(int32_t x, int32_t y, const Thing* thing);
void menu_draw_side_panel(ActiveMenu& menu);
void menu_draw_side_panel_2(ActiveMenu& menu);
void update_instance_panel_scroll(int instance);
void end_creature_query(int player);
void close_creature_query_panel();
void create_floating_spirit(int player);
// The generated name of a creature (bounded by `size`).
void creature_name(const Thing& creature, char* out, int size);
// The text of value box `content` for the creature (bounded by `size`).
void creature_value_text(const Thing& creature, int content, char* out, int size);
// Usable instance number n (0-based) of the creature, 0 none.
int usable_instance(const Thing& creature, int n);
// The picture and tooltip of an instance's button (sprite 0: the instance has none).
struct InstanceButtonLook {
  int32_t sprite;
  int16_t tooltip;
};
InstanceButtonLook instance_button_look(int instance);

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

// Dialogs.
void gui_set_sound_volume(Button& b);
void gui_set_music_volume(Button& b);

// Draw callbacks that the panels add to the family.
void gui_area_room_info(Button& b);
void gui_area_power_timer(Button& b);
void gui_area_amount(Button& b);
void gui_area_value_sprite(Button& b);
void gui_area_list_entry(Button& b);
void gui_area_number(Button& b);
void gui_area_number_sprite(Button& b);
void gui_area_small_sprite(Button& b);
void gui_area_instance_button(Button& b);
void gui_area_creature_anger(Button& b);
void gui_area_experience_level(Button& b);
void gui_area_text_box(Button& b);
void gui_area_creature_cell(Button& b);
