/*
 * Goes from position to map cell to slab to room; room number 0 or one past the table gives none.
 */
#include "rooms/sight_standins.h"

#include "world/SLAB.h"

Room* room_at_coord(const Coord3d& pos) {
  const SlabMap& slab = slab_at_cell(pos.x >> 8, pos.y >> 8);
  if (slab.room == 0 || slab.room >= kRoomSlots) return nullptr;
  return &game.rooms[slab.room];
}
