/*
 * Answers whether a point lies in solid map or is hidden by a door, comparing whole cube levels: z
 * 1300 is level 5, blocked under ceiling level 5.
 */
#include "world/collision_standins.h"

#include "rooms/door_lookup.h"
#include "world/MAPWHO.h"

bool position_in_solid_map(const Coord3d& pos) {
  FloorAndCeiling pair{};
  get_floor_and_ceiling_at(pos, pair);
  const int32_t level = int32_t(int16_t(pos.z)) / 256;
  return level >= int32_t(pair.ceiling) || level < int32_t(pair.floor);
}

bool position_blocked_for_sight(const Coord3d& pos, const Thing* thing) {
  const Thing* door = find_door_on_slab(pos.x >> 8, pos.y >> 8);
  if (door) return door != thing;
  return position_in_solid_map(pos);
}
