#pragma once
// What an annoyed creature does about it: telling its owner, the temple, sulking, and
// the anger jobs of very annoyed creatures with the states that carry them out.
#include "core/records/creature_stats.h"
#include "core/thing.h"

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
