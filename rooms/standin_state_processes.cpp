// STAND-INS for the rooms' creature states (see the header).
#include "rooms/standin_state_processes.h"

#include "creatures/carry_and_reaction_states.h"
#include "creatures/creature_states.h"
#include "rooms/research.h"
#include "rooms/workshop.h"
#include "rooms/room_workers.h"

// None of these state functions changes the creature or names a following state, so a creature
// that enters one stays there until code elsewhere moves it on. They give register_room_states a
// function for the process column of each row.
int go_to_garden_to_eat_state(Thing&) { return 0; }
int eat_in_garden_state(Thing&) { return 0; }
int go_to_lair_totem_state(Thing&) { return 0; }
int look_for_lair_state(Thing&) { return 0; }
int make_lair_state(Thing&) { return 0; }
int go_to_lair_to_sulk_state(Thing&) { return 0; }
int arrive_at_lair_to_sulk_state(Thing&) { return 0; }
// A move check among the states: row 31 pairs it with creature_researching, so a researcher's walk
// gets this fixed answer while the research itself is done by another function.
int researching_move_check(Thing&) { return 0; }
int arrive_at_training_state(Thing&) { return 0; }
int train_state(Thing&) { return 0; }
int arrive_at_prison_state(Thing&) { return 0; }
int in_prison_state(Thing&) { return 0; }
int in_prison_move_check(Thing&) { return 0; }
int arrive_at_torture_state(Thing&) { return 0; }
int being_tortured_state(Thing&) { return 0; }
int being_tortured_move_check(Thing&) { return 0; }
int arrive_at_scavenger_state(Thing&) { return 0; }
int scavenge_state(Thing&) { return 0; }
int scavenge_move_check(Thing&) { return 0; }
int go_to_entrance_to_leave_state(Thing&) { return 0; }
int leave_through_entrance_state(Thing&) { return 0; }
int sulk_in_lair_state(Thing&) { return 0; }
int arrive_at_barracks_state(Thing&) { return 0; }
int barrack_state(Thing&) { return 0; }
int arrive_at_new_lair_state(Thing&) { return 0; }
int arrive_at_temple_state(Thing&) { return 0; }
int pray_state(Thing&) { return 0; }
int pray_move_check(Thing&) { return 0; }
int follow_leader_state(Thing&) { return 0; }
int sink_in_temple_pool_state(Thing&) { return 0; }
int arrive_at_entrance_to_leave_state(Thing&) { return 0; }
int being_sacrificed_state(Thing&) { return 0; }
int being_scavenged_state(Thing&) { return 0; }
int scavenge_converted_state(Thing&) { return 0; }
int sacrifice_result_state(Thing&) { return 0; }
int arrive_at_guard_post_state(Thing&) { return 0; }
int guard_state(Thing&) { return 0; }
int eating_state(Thing&) { return 0; }
int arrive_at_torture_own_state(Thing&) { return 0; }
int tortured_own_state(Thing&) { return 0; }
int tortured_own_move_check(Thing&) { return 0; }
int change_lair_state(Thing&) { return 0; }
int chicken_wanders_state(Thing&) { return 0; }
int chicken_moves_state(Thing&) { return 0; }
int visit_prisoners_state(Thing&) { return 0; }
int arrive_at_food_state(Thing&) { return 0; }
int leave_defeated_dungeon_state(Thing&) { return 0; }
int lured_by_scavenger_state(Thing&) { return 0; }
int enter_through_entrance_state(Thing&) { return 0; }

// Each call gives the state number, its process, its cleanup, a column that is null in every row
// here, and its move check. The functions defined above share one signature, so a process swapped
// with a move check, or a wrong number, would still compile. Several rooms use a pair of rows: an
// arrival row with the shared room-work move check, then a working row with the shared room-work
// cleanup, as in 32 and 33. Numbers skip, as from 24 to 30, and this function leaves the skipped
// rows unfilled.
void register_room_states() {
  register_creature_state(18, go_to_garden_to_eat_state, nullptr, nullptr, nullptr);
  // The one row with both the shared room-work cleanup and the shared room-work move check.
  register_creature_state(19, eat_in_garden_state, room_work_state_cleanup, nullptr, room_work_state_move_check);
  register_creature_state(20, go_to_lair_totem_state, nullptr, nullptr, nullptr);
  register_creature_state(21, look_for_lair_state, nullptr, nullptr, nullptr);
  register_creature_state(22, make_lair_state, nullptr, nullptr, nullptr);
  register_creature_state(23, go_to_lair_to_sulk_state, nullptr, nullptr, nullptr);
  register_creature_state(24, arrive_at_lair_to_sulk_state, nullptr, nullptr, nullptr);
  // Research takes both of its processes from the included headers, while its working row still
  // uses a move check defined above.
  register_creature_state(30, creature_start_research, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(31, creature_researching, room_work_state_cleanup, nullptr, researching_move_check);
  register_creature_state(32, arrive_at_training_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(33, train_state, room_work_state_cleanup, nullptr, nullptr);
  // The prison and torture arrivals, 40 and 42, are the two rows with the captive-flag cleanup;
  // the rows that follow them, 41 and 43, use the room-work cleanup instead.
  register_creature_state(40, arrive_at_prison_state, captive_flag_cleanup, nullptr, room_work_state_move_check);
  register_creature_state(41, in_prison_state, room_work_state_cleanup, nullptr, in_prison_move_check);
  register_creature_state(42, arrive_at_torture_state, captive_flag_cleanup, nullptr, room_work_state_move_check);
  register_creature_state(43, being_tortured_state, room_work_state_cleanup, nullptr, being_tortured_move_check);
  // Manufacturing also takes its processes from the included headers. Unlike research, its working
  // row 45 has no move check.
  register_creature_state(44, creature_start_manufacturing, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(45, creature_manufacturing, room_work_state_cleanup, nullptr, nullptr);
  register_creature_state(46, arrive_at_scavenger_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(47, scavenge_state, room_work_state_cleanup, nullptr, scavenge_move_check);
  register_creature_state(50, go_to_entrance_to_leave_state, nullptr, nullptr, nullptr);
  register_creature_state(51, leave_through_entrance_state, nullptr, nullptr, nullptr);
  register_creature_state(61, sulk_in_lair_state, nullptr, nullptr, nullptr);
  register_creature_state(64, arrive_at_barracks_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(65, barrack_state, room_work_state_cleanup, nullptr, nullptr);
  // An arrival row without a working row beside it: it has the room-work move check but no
  // cleanup.
  register_creature_state(80, arrive_at_new_lair_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(82, arrive_at_temple_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(83, pray_state, room_work_state_cleanup, nullptr, pray_move_check);
  register_creature_state(85, follow_leader_state, nullptr, nullptr, nullptr);
  register_creature_state(88, sink_in_temple_pool_state, nullptr, nullptr, nullptr);
  register_creature_state(90, arrive_at_entrance_to_leave_state, nullptr, nullptr, nullptr);
  // Rows 92 and 95 have the room-work cleanup but no move check.
  register_creature_state(92, being_sacrificed_state, room_work_state_cleanup, nullptr, nullptr);
  register_creature_state(93, being_scavenged_state, nullptr, nullptr, nullptr);
  register_creature_state(94, scavenge_converted_state, nullptr, nullptr, nullptr);
  register_creature_state(95, sacrifice_result_state, room_work_state_cleanup, nullptr, nullptr);
  register_creature_state(104, arrive_at_guard_post_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(105, guard_state, room_work_state_cleanup, nullptr, nullptr);
  register_creature_state(106, eating_state, nullptr, nullptr, nullptr);
  // Unlike row 42, this torture arrival has no captive-flag cleanup. In the same way,
  // torture_volunteer_start_state in rooms/torture.cpp sets no held flag.
  register_creature_state(109, arrive_at_torture_own_state, nullptr, nullptr, room_work_state_move_check);
  register_creature_state(110, tortured_own_state, room_work_state_cleanup, nullptr, tortured_own_move_check);
  register_creature_state(126, change_lair_state, nullptr, nullptr, nullptr);
  register_creature_state(133, chicken_wanders_state, nullptr, nullptr, nullptr);
  register_creature_state(134, chicken_moves_state, nullptr, nullptr, nullptr);
  register_creature_state(136, visit_prisoners_state, nullptr, nullptr, nullptr);
  register_creature_state(138, arrive_at_food_state, nullptr, nullptr, nullptr);
  register_creature_state(139, leave_defeated_dungeon_state, nullptr, nullptr, nullptr);
  // From row 126 on, this is the one process that is not defined above.
  register_creature_state(141, idle_state, nullptr, nullptr, nullptr);
  register_creature_state(142, lured_by_scavenger_state, nullptr, nullptr, nullptr);
  register_creature_state(144, enter_through_entrance_state, nullptr, nullptr, nullptr);
}

// No row of register_room_states names this check; it is reached by name through the header.
int neutral_wanders_move_check(Thing&) { return 0; }
