/*
 * Answers whether a straight line between two map positions is clear, and finds where a ray stops.
 * The flat tests sample every 80 units along the longer axis at the starting height, while the 3D
 * tests advance one cell of 256 units at a time and interpolate height. Each public line test
 * hands its walker a small predicate, and the first refusal ends the walk. Two of the 3D tests
 * also record hazard floor on the way and return 2 instead of 1.
 */
#include "kernel/line_of_sight.h"

#include "core/angles.h"
#include "rooms/doors.h"
#include "rooms/ROOM.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }
int32_t sign32(int32_t v) { return (v > 0) - (v < 0); }

// Narrowing keeps the low 16 bits, so a negative height survives as its bit pattern and is
// recovered by a cast to int16_t.
Coord3d point(int32_t x, int32_t y, int32_t z) {
  return Coord3d{uint16_t(x), uint16_t(y), uint16_t(z)};
}

// The walk in the plane shared by line_of_sight_2d and line_stays_in_room: calls
// `test` on from and each point before the end; false as soon as a test fails.
template <typename Test>
bool walk_2d(const Coord3d& from, const Coord3d& to, Test test) {
  const int32_t dx = int32_t(to.x) - from.x, dy = int32_t(to.y) - from.y;
  const int32_t ax = abs32(dx), ay = abs32(dy);
  int32_t sx, sy, steps;
  if (ax == ay) {
    sx = 80 * sign32(dx);
    sy = 80 * sign32(dy);
    steps = (ax + 1) / 80;
  } else if (ax > ay) {
    sx = 80 * sign32(dx);
    // The shorter axis is scaled to the longer: for dx 800 and dy 400 this gives 80 * 401 / 801 =
    // 40, over 10 steps. A longer axis under 79 units gives no steps, so the walk succeeds
    // untested.
    sy = sign32(dy) * (80 * (ay + 1) / (ax + 1));
    steps = (ax + 1) / 80;
  } else {
    sy = 80 * sign32(dy);
    sx = sign32(dx) * (80 * (ax + 1) / (ay + 1));
    steps = (ay + 1) / 80;
  }
  int32_t x = from.x, y = from.y;
  for (int32_t i = 0; i < steps; ++i) {
    if (!test(point(x, y, from.z))) return false;
    x += sx;
    y += sy;
  }
  return true;
}

bool slab_centre_has_door_flag(const Coord3d& p) {
  const int cx = 3 * map_to_slab[p.x >> 8] + 1, cy = 3 * map_to_slab[p.y >> 8] + 1;
  // The middle cell of slab 85 would be 256, outside the 256-cell map, so such a slab counts as
  // having no door.
  if (cx > 255 || cy > 255) return false;
  return (map_element_at(uint32_t(cx), uint32_t(cy)).flags & kCellDoor) != 0;
}

// The cell walk shared by the 3D line tests. `test` (point, is_side_point) returns 0 to
// block; its other results are combined by the caller through `result`.
template <typename Test>
int walk_3d(const Coord3d& from, const Coord3d& to, Test test) {
  // Besides answering early, this guarantees that major is not zero in the divisions below.
  if ((from.x >> 8) == (to.x >> 8) && (from.y >> 8) == (to.y >> 8)) return 1;
  const int32_t dx = int32_t(to.x) - from.x, dy = int32_t(to.y) - from.y;
  const int32_t dz = int32_t(int16_t(to.z)) - int16_t(from.z);
  const bool x_major = abs32(dx) >= abs32(dy);
  const int32_t major = x_major ? abs32(dx) : abs32(dy);
  const int32_t minor = x_major ? abs32(dy) : abs32(dx);
  const int32_t major_step = 256;
  // With dx 768 and dy 384, each step moves 256 in x and 128 in y; a dz of -96 gives -32 per step.
  const int32_t minor_step = major == minor ? 256 : minor * 256 / major;
  const int32_t z_step = sign32(dz) * (abs32(dz) * 256 / major);
  const int32_t sx = x_major ? sign32(dx) * major_step : sign32(dx) * minor_step;
  const int32_t sy = x_major ? sign32(dy) * minor_step : sign32(dy) * major_step;
  const int32_t steps = x_major ? abs32((to.x >> 8) - (from.x >> 8)) : abs32((to.y >> 8) - (from.y >> 8));
  int32_t x = from.x, y = from.y, z = int16_t(from.z);
  for (int32_t i = 0; i < steps; ++i) {
    const int32_t px = x, py = y, pz = z;
    x += sx;
    y += sy;
    z += z_step;
    if (!test(point(x, y, z), false)) return 0;
    // A step that changes both cell coordinates cuts a corner. Both cells beside it are tested at
    // the previous height, or the line could slip between two solid cells that touch diagonally.
    if ((px >> 8) != (x >> 8) && (py >> 8) != (y >> 8)) {
      if (!test(point(px + sign32(dx) * 256, py, pz), true)) return 0;
      if (!test(point(px, py + sign32(dy) * 256, pz), true)) return 0;
    }
  }
  return 1;
}

}  // namespace

bool line_of_sight_2d(const Coord3d& from, const Coord3d& to) {
  return walk_2d(from, to, [](const Coord3d& p) { return !position_in_solid_map(p); });
}

bool line_stays_in_room(const Coord3d& from, const Coord3d& to, const Room* room) {
  return walk_2d(from, to, [room](const Coord3d& p) { return room_at_coord(p) == room; });
}

bool line_of_sight_3d(const Coord3d& from, const Coord3d& to) {
  return walk_3d(from, to, [](const Coord3d& p, bool side) {
           if (position_in_solid_map(p)) return false;
           return side || !slab_centre_has_door_flag(p);
         }) != 0;
}

bool line_of_sight_3d_to_door(const Coord3d& from, const Coord3d& to, const Thing* door) {
  return walk_3d(from, to, [door](const Coord3d& p, bool) {
           return !position_blocked_for_sight(p, door);
         }) != 0;
}

int line_of_sight_3d_for_player(const Coord3d& from, const Coord3d& to, int player) {
  int result = 1;
  const int clear = walk_3d(from, to, [&](const Coord3d& p, bool side) {
    if (cell_has_hazard_floor(p.x >> 8, p.y >> 8)) {
      // Kept for the rest of the walk, but a later block still makes the function return 0.
      result = 2;
    } else if (position_in_solid_map(p)) {
      const Thing* door = find_door_on_slab(p.x >> 8, p.y >> 8);
      if (!door || door->owner != player || door_locked(*door)) return false;
    }
    return side || !slab_centre_has_door_flag(p);
  });
  return clear ? result : 0;
}

int line_of_sight_3d_nav_to_door(const Coord3d& from, const Coord3d& to, const Thing* door) {
  int result = 1;
  const int clear = walk_3d(from, to, [&](const Coord3d& p, bool) {
    const Thing* here = find_door_on_slab(p.x >> 8, p.y >> 8);
    // A door decides before floor or solidity is looked at: the target door lets the line through,
    // another door stops it.
    if (here) return here == door;
    if (cell_has_hazard_floor(p.x >> 8, p.y >> 8)) {
      result = 2;
      return true;
    }
    return !position_in_solid_map(p);
  });
  return clear ? result : 0;
}

int32_t project_ray(const Coord3d& from, Coord3d& out, int32_t yaw, int32_t pitch,
                    int32_t step_length, int32_t count) {
  const int32_t sx = int32_t((int64_t(angle_sin(yaw)) * step_length) >> 16);
  // The minus applies before the last shift, so fractions round down: a product of 98304 becomes
  // 384, then -384 >> 8 = -2.
  const int32_t sy = -int32_t((int64_t(angle_cos(yaw)) * step_length) >> 8) >> 8;
  const int32_t sz = int32_t((int64_t(angle_sin(pitch)) * step_length) >> 16);
  int32_t x = from.x, y = from.y, z = int16_t(from.z);
  for (int32_t i = 0; i < count; ++i) {
    // Tested before moving, so out is the first solid point, possibly the start itself, or the
    // untested point after count steps.
    if (position_in_solid_map(point(x, y, z))) break;
    x += sx;
    y += sy;
    z += sz;
  }
  out = point(x, y, z);
  return z;
}
