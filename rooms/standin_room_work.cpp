/*
 * Answers room service calls with fixed results, except that a creature made at an entrance and a
 * point in a room both use the room's recorded centre.
 */
#include "rooms/standin_room_work.h"

#include "kernel/thing_create.h"
#include "rooms/room_record.h"

int32_t scale_creature_value(const Thing&, int32_t value) { return value; }
int room_need_score(int, int) { return 0; }

Thing* create_creature_at_entrance(Room& entrance, int kind) {
  // Cell 10 gives 10 * 256 + 128 = 2688, the middle of that cell.
  Coord3d at{uint16_t(entrance.centre_x * 256 + 128), uint16_t(entrance.centre_y * 256 + 128), 0};
  return create_creature(at, kind, entrance.owner);
}

int find_random_point_in_room_for_thing(Thing&, Room& room, Coord3d& out) {
  out = Coord3d{uint16_t(room.centre_x * 256 + 128), uint16_t(room.centre_y * 256 + 128), 0};
  return 1;
}

int add_creature_to_room(Thing&, Room&) { return 1; }
