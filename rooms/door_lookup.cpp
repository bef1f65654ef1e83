/*
 * Finds a slab's door from any of its cells by searching the slab's centre cell, 3 × slab + 1.
 */
#include "rooms/door_lookup.h"

#include "world/MAPWHO.h"
#include "world/SLAB.h"

Thing* find_door_on_slab(int x, int y) {
  if (x < 0 || y < 0 || x > 255 || y > 255) return nullptr;
  const int cx = 3 * map_to_slab[x] + 1, cy = 3 * map_to_slab[y] + 1;
  if (cx > 255 || cy > 255) return nullptr;  // cell 255 lies in no whole slab
  return find_thing_on_cell(kThingDoor, -1, uint16_t(cx), uint16_t(cy));
}
