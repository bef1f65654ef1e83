// The navigation map built from the map cells, and its refresh over a rectangle.
#include "world/NAVIGATE_map_build.h"

#include <cstring>

#include "core/GameStructure.h"
#include "core/report_error.h"
#include "rooms/doors.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"

namespace {
const char kModule[] = "world/NAVIGATE_map_build.cpp";
#define NAV_REPORT(message) report_error(kModule, __LINE__, message)
}  // namespace

uint8_t get_navigation_byte(int x, int y) {
  const MapElement& cell = map_element_at(uint32_t(x), uint32_t(y));
  if (cell.flags & kCellDoor) {
    const Thing* door = find_door_on_slab(x, y);
    if (!door) {
      NAV_REPORT("Navigation cannot find door for flagged position");
      return 1;
    }
    if (!door_locked(*door)) return 1;
    int code = door->owner;
    if (code == kHeroPlayer) code = 5;
    else if (code == kNeutralPlayer) code = 6;
    if (code < 0 || code > 6) {
      NAV_REPORT("Navigation door has player of larger than 6");
      return 1;
    }
    return uint8_t(((code + 1) << 5) | 1);
  }
  if (cell.flags & kCellSolid) return 15;
  uint32_t level = cell_floor_level(cell);
  if (level > 15) level = 15;
  const uint16_t top = get_top_cube_at(uint32_t(x), uint32_t(y));
  const bool hazard = top == 40 || top == 41 || (top >= 294 && top <= 302);
  return uint8_t(level | (hazard ? 0x10 : 0));
}

namespace {
// The mesh of an area refresh depends on the mesh it was made from, so two machines
// whose meshes came by different histories (one loaded a saved game, one played on)
// would route creatures differently. After a turn that changed the navigation map the
// whole mesh is built afresh, as a load builds it: between turns the mesh is a
// function of the navigation map alone.
bool mesh_rebuild_due = false;

void fill_navigation_map() {
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x) game.navigation_map.cells[y * 256 + x] = get_navigation_byte(x, y);
  navigation_map_built = 1;
}
}  // namespace

int init_navigation_map() {
  std::memset(game.navigation_map.cells, 0, sizeof game.navigation_map.cells);
  fill_navigation_map();
  triangulate_map(game.navigation_map.cells);
  mesh_rebuild_due = false;
  nav_passability_test = route_passability;
  game.level_values.routes_changed = 1;
  return 1;
}

int update_navigation_map_area(int x1, int y1, int x2, int y2) {
  if (!navigation_map_built) fill_navigation_map();
  if (x2 < x1) x1 = x2;
  if (y2 < y1) y1 = y2;
  x1 = x1 - 1 > 2 ? x1 - 1 : 2;
  y1 = y1 - 1 > 2 ? y1 - 1 : 2;
  x2 = x2 + 1 < 252 ? x2 + 1 : 252;
  y2 = y2 + 1 < 252 ? y2 + 1 : 252;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) game.navigation_map.cells[y * 256 + x] = get_navigation_byte(x, y);
  triangulate_area(game.navigation_map.cells, x1, y1, x2, y2);
  mesh_rebuild_due = true;
  return 1;
}

void settle_navigation_mesh() {
  if (!mesh_rebuild_due) return;
  mesh_rebuild_due = false;
  triangulate_map(game.navigation_map.cells);
}

int creature_can_cross_hazard_floor(const Thing& thing) {
  // The kind's avoid-hazard byte: field 19 of the creature data text, at +24.
  const uint8_t avoids = thing.model < kCreatureKinds ? game.creature_stats[thing.model].avoids_hazards : 0;
  return (avoids == 0 || (thing.move_flags & 0x20)) ? 1 : 0;
}
