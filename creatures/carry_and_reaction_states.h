#pragma once
// The states in which a creature carries things, is held captive or knocked out,
// reacts to a slap or an alert, sulks, celebrates, changes into a chicken and back,
// and the shared pieces of the state table these states own.
#include <cstdint>

#include "core/thing.h"

struct Room;

// State functions, entered only through the state table.
int imp_pick_up_crate_for_trap_state(Thing& creature);
int imp_arm_trap_state(Thing& creature);
int drop_carried_thing_cleanup(Thing& creature);
int imp_pick_up_crate_for_workshop_state(Thing& creature);
int imp_drop_crate_in_workshop_state(Thing& creature);
int neutral_wander_state(Thing& creature);
int wander_near_start_state(Thing& creature);
int wander_near_point_state(Thing& creature);
int slapped_state(Thing& creature);
int unconscious_state(Thing& creature);
int unconscious_cleanup(Thing& creature);
int imp_pick_up_unconscious_state(Thing& creature);
int imp_drop_unconscious_in_prison_state(Thing& creature);
int imp_drop_unconscious_cleanup(Thing& creature);
int dropped_by_hand_state(Thing& creature);
int captive_flag_cleanup(Thing& creature);
int arrive_from_ceiling_state(Thing& creature);
int imp_pick_up_spellbook_state(Thing& creature);
int imp_drop_spellbook_state(Thing& creature);
int imp_pick_up_body_state(Thing& creature);
int imp_drop_body_state(Thing& creature);
int leave_room_state(Thing& creature);
int become_chicken_state(Thing& creature);
int stop_being_chicken_state(Thing& creature);
int alert_enemy_seen_state(Thing& creature);
int sulk_state(Thing& creature);
int celebrate_state(Thing& creature);
int refuse_job_state(Thing& creature);
int flee_hazard_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_carry_and_reaction_states();
// The cleanup shared by every room work state: the creature leaves its room's worker list.
int room_work_state_cleanup(Thing& creature);
// The new-slab hook of state TUNNEL.
int tunnel_state_enter_slab(Thing& creature);

Thing* find_enemy_door_around(Thing& creature);
int setup_move_to_nearby_free_cell(Thing& creature);
// 1 out, 0 still inside, -1 no way.
int find_way_out_of_room(Thing& creature, Coord3d& pos, Room* room);
