// Stand-ins for thing movement and map collision, until those Parts are built.
#include "world/MAPWHO.h"
#include "world/world_services.h"

void move_thing_in_map(Thing& thing, const Coord3d& pos) {
  // Within one cell (the high byte of x and y) the position can change without relinking the
  // thing.
  if ((thing.pos.x >> 8) == (pos.x >> 8) && (thing.pos.y >> 8) == (pos.y >> 8)) {
    thing.pos = pos;
  } else {
    // Unlinking must come before the position changes, since the old cell is found from it.
    remove_thing_from_mapwho(thing);
    thing.pos = pos;
    place_thing_in_mapwho(thing);
  }
  thing.floor_height = static_cast<uint16_t>(get_thing_height_at(thing, thing.pos));
}

bool thing_collides_with_map_at_radius(const Thing& thing, const Coord3d& pos, uint32_t half) {
  // With x 1000 and half 200, columns 800 / 256 = 3 to 1200 / 256 = 4 are tested.
  const int32_t x0 = (int32_t{pos.x} - static_cast<int32_t>(half)) / 256;
  const int32_t y0 = (int32_t{pos.y} - static_cast<int32_t>(half)) / 256;
  const int32_t x1 = (int32_t{pos.x} + static_cast<int32_t>(half)) / 256;
  const int32_t y1 = (int32_t{pos.y} + static_cast<int32_t>(half)) / 256;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      // Cells off the map count as solid, which also keeps the lookup below in range.
      if (x < 0 || y < 0 || x > 255 || y > 255) return true;
      const MapElement& m = map_element_at(x, y);
      if (m.flags & kCellSolid) return true;
      if (pos.z < (cell_floor_level(m) << 8)) return true;
      if (pos.z + thing.solid_height > (cell_ceiling_level(m) << 8)) return true;
    }
  return false;
}
