#pragma once
// STAND-INS for the dungeon, room, power, trap and door facts that the GUI's buttons
// show, until the dungeon records, powers and workshop are built. Every answer is
// neutral (nothing available, nothing owned, no gold), except that tests may set the
// values in `standin_gui_dungeon` to see what a button draws.
#include <cstdint>

struct StandinGuiDungeon {
  int32_t gold;
  uint8_t room_available[17];
  int32_t room_price[17];
  int32_t room_used_fraction[17];  // 0..256, -1 unknown
  uint8_t power_available[20];
  int32_t power_price[20];
  uint8_t power_in_effect[20];
  uint8_t trap_available[16], door_available[8];
  int32_t trap_stock[16], door_stock[8];
  int32_t trap_placed[16], door_placed[8];
  uint8_t greeting_counter;
  int32_t payday_interval, turns_since_payday, payday_total;
  int32_t research_progress, research_cost;        // cost 0: nothing researched
  int32_t manufacture_progress, manufacture_cost;  // cost 0: nothing made
};
extern StandinGuiDungeon standin_gui_dungeon;

int32_t dungeon_gold(int player);
bool room_kind_available(int player, int kind);
int32_t room_kind_price(int kind);
int32_t room_used_fraction(int player, int kind);
bool power_available(int player, int power);
int32_t power_first_price(int player, int power);
bool power_in_effect(int player, int power);
bool trap_model_available(int player, int model, bool door);
int32_t trap_model_stock(int player, int model, bool door);
int32_t trap_model_placed(int player, int model, bool door);
// The payday gauge's figures, and the progress of research and manufacture (false
// when nothing is under way).
int32_t payday_interval();
int32_t turns_since_payday();
int32_t payday_total(int player);
bool research_under_way(int player, int32_t* progress, int32_t* cost);
bool manufacture_under_way(int player, int32_t* progress, int32_t* cost);
// The dungeon counter that, above 16, turns one tooltip into a greeting.
int dungeon_greeting_counter(int player);
// True when the work state casts a power that may target this thing (the panel's
// hovered thing then belongs to the map tools).
bool power_work_state_targets_thing(int player, int work_state, uint16_t thing);
