/*
 * Tells movement whether a door lets a thing through and where a creature's box meets a door. Both
 * box queries share one edge scan, which reads the door flag of map cells and not the door things.
 * Passing needs an unlocked door and equal owners.
 */
#include "rooms/door_standins.h"

#include <algorithm>

#include "kernel/STRUCTS.h"
#include "world/MAPWHO.h"

namespace {

// The first door cell on the leading edge of the box along one axis, or -1.
int32_t door_cell_on_edge(const Thing& creature, const Coord3d& pos, int axis) {
  const int32_t half = int32_t(thing_footprint_width(creature)) / 2;
  const int32_t dx = int32_t(pos.x) - int32_t(creature.pos.x);
  const int32_t dy = int32_t(pos.y) - int32_t(creature.pos.y);
  // Boxes that hang over the map border read the border cells: 70000 / 256 is 273, held to 255.
  auto clamp_cell = [](int32_t c) { return std::clamp(c / 256, 0, 255); };
  if (axis == 1) {
    if (dx == 0) return -1;
    // Moving from x 1000 to 1100 with a half width of 100 puts the leading edge at 1200, cell 4.
    // Without movement on the axis there is no leading edge.
    const int32_t ex = clamp_cell(int32_t(pos.x) + (dx > 0 ? half : -half));
    for (int32_t y = clamp_cell(int32_t(pos.y) - half); y <= clamp_cell(int32_t(pos.y) + half); ++y)
      if (map_element_at(uint32_t(ex), uint32_t(y)).flags & kCellDoor) return y * 256 + ex;
  } else {
    if (dy == 0) return -1;
    const int32_t ey = clamp_cell(int32_t(pos.y) + (dy > 0 ? half : -half));
    for (int32_t x = clamp_cell(int32_t(pos.x) - half); x <= clamp_cell(int32_t(pos.x) + half); ++x)
      if (map_element_at(uint32_t(x), uint32_t(ey)).flags & kCellDoor) return ey * 256 + x;
  }
  return -1;
}

}  // namespace

int door_passable_by(const Thing& door, const Thing& thing) {
  if (thing_data_u8(door, 5) != 0) return 0;
  if (thing.thing_class != kThingCreature) return 0;
  return door.owner == thing.owner ? 1 : 0;
}

int creature_touches_door(const Thing& creature, const Coord3d& pos, int axes) {
  if ((axes & 1) && door_cell_on_edge(creature, pos, 1) >= 0) return 1;
  if ((axes & 2) && door_cell_on_edge(creature, pos, 2) >= 0) return 1;
  return 0;
}

int creature_blocked_by_door(Thing& creature, const Coord3d& pos, int mask) {
  int32_t cell = -1;
  if (mask & 1) cell = door_cell_on_edge(creature, pos, 1);
  if (cell < 0 && (mask & 2)) cell = door_cell_on_edge(creature, pos, 2);
  if (cell < 0) return 0;
  if (Person* person = person_of(creature)) person->blocking_door_cell = uint16_t(cell);
  // Cell 0 is a valid cell, so 1 is added to keep 0 for no door.
  return cell + 1;
}
