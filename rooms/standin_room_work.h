#pragma once
// STAND-INS for the room services that generation, research and manufacture call and
// that the rooms' own issue builds (work bonuses, room need, entrance arrival, points
// in rooms, creatures joining rooms): the least their callers rely on.
#include <cstdint>

#include "kernel/thing.h"

struct Room;

// The value unchanged (no work bonus).
int32_t scale_creature_value(const Thing& creature, int32_t value);
// No need of any room: 0.
int room_need_score(int room_kind, int player);
// The creature made at the entrance's centre for its owner, or none.
Thing* create_creature_at_entrance(Room& entrance, int kind);
// The room's centre cell: 1 with the point.
int find_random_point_in_room_for_thing(Thing& thing, Room& room, Coord3d& out);
// Always joins: 1.
int add_creature_to_room(Thing& creature, Room& room);
