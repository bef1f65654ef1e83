#pragma once
// STAND-INS for the creature states that the rooms run (their process, cleanup and
// move-check columns), until the rooms' creature states are built: each state does
// nothing and each move check lets the walk go on. The cleanups of these rows are the
// shared room-work and captive-flag cleanups of the creature code.
#include "kernel/thing.h"

// State functions, entered only through the state table.
int go_to_garden_to_eat_state(Thing& creature);
int eat_in_garden_state(Thing& creature);
int go_to_lair_totem_state(Thing& creature);
int look_for_lair_state(Thing& creature);
int make_lair_state(Thing& creature);
int go_to_lair_to_sulk_state(Thing& creature);
int arrive_at_lair_to_sulk_state(Thing& creature);
int researching_move_check(Thing& creature);
int arrive_at_training_state(Thing& creature);
int train_state(Thing& creature);
int arrive_at_prison_state(Thing& creature);
int in_prison_state(Thing& creature);
int in_prison_move_check(Thing& creature);
int arrive_at_torture_state(Thing& creature);
int being_tortured_state(Thing& creature);
int being_tortured_move_check(Thing& creature);
int arrive_at_scavenger_state(Thing& creature);
int scavenge_state(Thing& creature);
int scavenge_move_check(Thing& creature);
int go_to_entrance_to_leave_state(Thing& creature);
int leave_through_entrance_state(Thing& creature);
int sulk_in_lair_state(Thing& creature);
int arrive_at_barracks_state(Thing& creature);
int barrack_state(Thing& creature);
int arrive_at_new_lair_state(Thing& creature);
int arrive_at_temple_state(Thing& creature);
int pray_state(Thing& creature);
int pray_move_check(Thing& creature);
int follow_leader_state(Thing& creature);
int sink_in_temple_pool_state(Thing& creature);
int arrive_at_entrance_to_leave_state(Thing& creature);
int being_sacrificed_state(Thing& creature);
int being_scavenged_state(Thing& creature);
int scavenge_converted_state(Thing& creature);
int sacrifice_result_state(Thing& creature);
int arrive_at_guard_post_state(Thing& creature);
int guard_state(Thing& creature);
int eating_state(Thing& creature);
int arrive_at_torture_own_state(Thing& creature);
int tortured_own_state(Thing& creature);
int tortured_own_move_check(Thing& creature);
int change_lair_state(Thing& creature);
int chicken_wanders_state(Thing& creature);
int chicken_moves_state(Thing& creature);
int visit_prisoners_state(Thing& creature);
int arrive_at_food_state(Thing& creature);
int leave_defeated_dungeon_state(Thing& creature);
int lured_by_scavenger_state(Thing& creature);
int enter_through_entrance_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_room_states();
// The move check of state NEUTRAL_WANDERS.
int neutral_wanders_move_check(Thing& creature);
