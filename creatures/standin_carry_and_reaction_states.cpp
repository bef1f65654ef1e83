// STAND-INS until the carrying, captivity and reaction states are built: each state
// does nothing and its cleanup only reports success.
#include "creatures/carry_and_reaction_states.h"

#include "creatures/creature_states.h"
#include "kernel/STRUCTS.h"
#include "rooms/room_workers.h"
#include "rooms/room_states.h"

// State functions return 0 and cleanups return 1 throughout this group, and neither touches the
// creature passed in.
int imp_pick_up_crate_for_trap_state(Thing&) { return 0; }
int imp_arm_trap_state(Thing&) { return 0; }
int drop_carried_thing_cleanup(Thing&) { return 1; }
int imp_pick_up_crate_for_workshop_state(Thing&) { return 0; }
int imp_drop_crate_in_workshop_state(Thing&) { return 0; }
int neutral_wander_state(Thing&) { return 0; }
int wander_near_start_state(Thing&) { return 0; }
int wander_near_point_state(Thing&) { return 0; }
int slapped_state(Thing&) { return 0; }
int unconscious_state(Thing&) { return 0; }
int unconscious_cleanup(Thing&) { return 1; }
int imp_pick_up_unconscious_state(Thing&) { return 0; }
int imp_drop_unconscious_in_prison_state(Thing&) { return 0; }
int imp_drop_unconscious_cleanup(Thing&) { return 1; }
int dropped_by_hand_state(Thing&) { return 0; }
int arrive_from_ceiling_state(Thing&) { return 0; }
int imp_pick_up_spellbook_state(Thing&) { return 0; }
int imp_drop_spellbook_state(Thing&) { return 0; }
int imp_pick_up_body_state(Thing&) { return 0; }
int imp_drop_body_state(Thing&) { return 0; }
int leave_room_state(Thing&) { return 0; }
// Does not touch the chicken flag: the spell code sets it in set_up and clears it in undo, around
// its own changes of state.
int become_chicken_state(Thing&) { return 0; }
int stop_being_chicken_state(Thing&) { return 0; }
int alert_enemy_seen_state(Thing&) { return 0; }
int sulk_state(Thing&) { return 0; }
int celebrate_state(Thing&) { return 0; }
int refuse_job_state(Thing&) { return 0; }
int flee_hazard_state(Thing&) { return 0; }

// The first argument is the number a state is filed under, so each function has to stay with its
// number; the numbers have gaps and cannot be renumbered in sequence. The second function is the
// cleanup, and the last one a check made for movement.
void register_carry_and_reaction_states() {
  register_creature_state(11, imp_pick_up_crate_for_trap_state, nullptr, nullptr, nullptr);
  // States 12, 16, 101 and 103, which work with something already carried, share one cleanup. The
  // matching pick-up states 11, 13, 100 and 102 have none.
  register_creature_state(12, imp_arm_trap_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(13, imp_pick_up_crate_for_workshop_state, nullptr, nullptr, nullptr);
  register_creature_state(16, imp_drop_crate_in_workshop_state, drop_carried_thing_cleanup, nullptr, nullptr);
  // The only state in this list with a move check.
  register_creature_state(48, neutral_wander_state, nullptr, nullptr, neutral_wanders_move_check);
  register_creature_state(53, wander_near_start_state, nullptr, nullptr, nullptr);
  register_creature_state(54, wander_near_point_state, nullptr, nullptr, nullptr);
  register_creature_state(66, slapped_state, nullptr, nullptr, nullptr);
  register_creature_state(67, unconscious_state, unconscious_cleanup, nullptr, nullptr);
  register_creature_state(68, imp_pick_up_unconscious_state, nullptr, nullptr, nullptr);
  register_creature_state(72, imp_drop_unconscious_in_prison_state, imp_drop_unconscious_cleanup, nullptr, nullptr);
  // Borrows the captivity cleanup, so that the captive mark is cleared when this state is cleaned
  // up.
  register_creature_state(91, dropped_by_hand_state, captive_flag_cleanup, nullptr, nullptr);
  register_creature_state(96, arrive_from_ceiling_state, nullptr, nullptr, nullptr);
  register_creature_state(100, imp_pick_up_spellbook_state, nullptr, nullptr, nullptr);
  register_creature_state(101, imp_drop_spellbook_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(102, imp_pick_up_body_state, nullptr, nullptr, nullptr);
  register_creature_state(103, imp_drop_body_state, drop_carried_thing_cleanup, nullptr, nullptr);
  register_creature_state(107, leave_room_state, nullptr, nullptr, nullptr);
  register_creature_state(120, become_chicken_state, nullptr, nullptr, nullptr);
  register_creature_state(121, stop_being_chicken_state, nullptr, nullptr, nullptr);
  register_creature_state(124, alert_enemy_seen_state, nullptr, nullptr, nullptr);
  register_creature_state(125, sulk_state, nullptr, nullptr, nullptr);
  register_creature_state(127, celebrate_state, nullptr, nullptr, nullptr);
  register_creature_state(140, refuse_job_state, nullptr, nullptr, nullptr);
  register_creature_state(143, flee_hazard_state, nullptr, nullptr, nullptr);
}

// Clears the captive bit alone and leaves the other state flags as they are. A thing without a
// Person record is left untouched and also gives 1, so the cleanup cannot fail.
int captive_flag_cleanup(Thing& creature) {
  if (Person* person = person_of(creature)) person->person_state_flags &= uint8_t(~kPersonCaptive);
  return 1;
}
// The shared room-work cleanup takes the creature out of its room's list.
int room_work_state_cleanup(Thing& creature) {
  // No test is made here for a creature that is in no room; that case is left to the called
  // function.
  remove_creature_from_room(creature);
  return 1;
}
int tunnel_state_enter_slab(Thing&) { return 0; }
Thing* find_enemy_door_around(Thing&) { return nullptr; }
int setup_move_to_nearby_free_cell(Thing&) { return 0; }
// Returns -1 without writing the coordinate, so a caller must test the result before using the
// position.
int find_way_out_of_room(Thing&, Coord3d&, Room*) { return -1; }
