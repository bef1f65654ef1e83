#pragma once
// A creature's anger: four reasons (1..4) and the general one, the annoyed and very
// annoyed flags with the dungeon's count of annoyed creatures, and the anger jobs.
#include <cstdint>

#include "core/records/creature_stats.h"
#include "core/thing.h"

void set_creature_anger(Thing& creature, int32_t value, int reason);
void set_creature_anger_all(Thing& creature, int32_t value);
void add_creature_anger(Thing& creature, int32_t amount, int reason);
void add_creature_anger_all(Thing& creature, int32_t amount);
void add_creature_anger_counted(Thing& creature, int32_t amount, int reason);
int creature_is_annoyed(const Thing& creature);
int creature_is_very_annoyed(const Thing& creature);
int get_creature_anger_reason(const Thing& creature);
int get_creature_anger_reason_strength(const Thing& creature, int& reason, int& strength);
int set_creature_anger_if_not_annoyed(Thing& creature, int reason);
int creature_anger_allowed(const Thing& creature);
int angry_creature_turn(Thing& creature, const CreatureStats& stats);
int choose_anger_job(Thing& creature);
// 1 when the creature set off to damage one of its owner's rooms, or to steal gold.
int anger_goto_damage_room(Thing& creature);
int anger_goto_steal_gold(Thing& creature);

// State functions, entered only through the state table.
int angry_seek_fight_state(Thing& creature);
int angry_seek_fight_move_check(Thing& creature);
int angry_go_to_steal_gold_state(Thing& creature);
int angry_go_to_steal_gold_move_check(Thing& creature);
int angry_damage_room_state(Thing& creature);
int angry_damage_room_move_check(Thing& creature);
int angry_steal_gold_state(Thing& creature);
int angry_steal_gold_move_check(Thing& creature);
int angry_damage_wall_state(Thing& creature);
int angry_seek_wall_state(Thing& creature);
int angry_seek_wall_move_check(Thing& creature);
int angry_form_group_state(Thing& creature);
int angry_form_group_move_check(Thing& creature);
int hero_go_to_steal_gold_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_anger_states();
