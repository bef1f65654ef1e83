// STAND-IN for the point search of creatures in rooms (see the header).
#include "rooms/standin_room_points.h"

int find_first_point_in_room_for_creature(const Thing&, const Room& room, Coord3d* point) {
  if (room.slab_count == 0) return 0;
  *point = Coord3d{};
  point->x = static_cast<uint16_t>(room.centre_x * 256 + 128);
  point->y = static_cast<uint16_t>(room.centre_y * 256 + 128);
  return 1;
}
