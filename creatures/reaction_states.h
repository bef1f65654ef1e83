#pragma once
// The states of a creature's own control logic that are not a job, a room or a fight:
// unconsciousness, landing after the hand, arriving from the ceiling, the slap and the
// short timed reactions, the chicken change and back, stepping out of a room, fleeing a
// hazard floor and wandering; with the cleanups and operations the table shares.
#include "core/thing.h"

struct Room;

int neutral_wander_state(Thing& creature);
int wander_near_start_state(Thing& creature);
int wander_near_point_state(Thing& creature);
int slapped_state(Thing& creature);
int unconscious_state(Thing& creature);
int unconscious_cleanup(Thing& creature);

int dropped_by_hand_state(Thing& creature);
int captive_flag_cleanup(Thing& creature);
int arrive_from_ceiling_state(Thing& creature);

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
