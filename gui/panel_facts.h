#pragma once
// The dungeon, room, power, trap and door facts that the GUI's buttons and gauges show,
// read from the local records; every read is bounded and a missing dungeon reads as
// nothing available, nothing owned and no gold.
#include <cstdint>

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
