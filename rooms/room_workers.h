#pragma once
// Creatures in rooms: sending a creature to a room's work, the points inside a room
// that creatures and things are placed on, counting creatures into a room's list, and
// the move check and idle state that room work states share.
#include <cstdint>

#include "core/GameStructure.h"
#include "core/records/room_record.h"

// The work room value of a creature whose room is being split.
inline constexpr uint16_t kWorkRoomPending = 0xFFFF;

int setup_creature_job_in_room(Thing& creature, Room* room);
int setup_move_into_room(Thing& creature, Room& room, int nav_flag);
int setup_move_to_first_point_in_room(Thing& creature, Room& room, int nav_flag);
int creature_can_reach_room(Thing& creature, const Room& room, int nav_flag);
int setup_move_to_room_work_point(Thing& creature, const Room& room);

int find_first_point_in_room_for_creature(const Thing& thing, const Room& room, Coord3d* point);
int find_random_point_in_room_for_creature(const Thing& thing, const Room* room, Coord3d* point);
int find_random_point_in_room_for_thing(const Thing& thing, const Room* room, Coord3d* point);
int find_random_point_in_room_avoiding_slab(const Thing& thing, const Room& room, Coord3d* point,
                                            uint32_t slab);
int find_point_in_another_room_of_kind(const Thing& thing, const Room& room, Coord3d* point);
int find_work_point_in_room(const Thing& creature, const Room& room, Coord3d* point);

int add_creature_to_room(Thing& creature, Room& room);
int remove_creature_from_room(Thing& creature);
int remove_creature_from_given_room(Thing& creature, Room& room);
void count_workers_in_room(Room& room);
int room_has_space_for_creature(const Room& room, const Thing& creature);

int room_work_state_move_check(Thing& creature);
int idle_state(Thing& creature);
