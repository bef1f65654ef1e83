/*
 * Tests a thing's box against the map's cells and against other things, and turns a blocked move
 * into a corrected position and velocity. walk_points cuts a straight move into border crossings
 * and the destination; the path tests probe these in turn, settling the thing's height after each
 * point it can pass. blocked_flags probes a move axis by axis, through either the plain box test
 * or the path test, and its mask drives sliding, stopping or bouncing. Sliding and bouncing read
 * the old place from thing.pos, so they must run before the thing is moved. The overlap searches
 * walk the per-cell lists in the shared game structure.
 */
#include "core/map_coords.h"
#include "world/collide.h"

#include <algorithm>
#include <cstdlib>

#include "core/GameStructure.h"
#include "rooms/doors.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {


uint32_t half_footprint(const Thing& thing) { return thing_footprint_width(thing) / 2; }

Coord3d with_z(const Coord3d& p, uint16_t z) { return Coord3d{p.x, p.y, z}; }

// A point blocks a straight move of a thing standing at height z when the box collides
// there and the thing cannot step onto it.
bool point_blocks_move(const Thing& thing, const Coord3d& p, int32_t z) {
  if (!thing_collides_with_map_at(thing, p)) return false;
  const int32_t floor = int32_t(get_floor_height_under_thing_at(thing, p));
  // With the floor below z there is no step to climb, so the collision stands as a block.
  if (floor < z) return true;
  if (get_thing_height_at(thing, with_z(p, 0xFFFF)) == 0xFFFF) return true;
  // A rise of exactly one cube can still be climbed: from z 256 a floor at 512 passes and one at
  // 513 blocks.
  return floor - z > 256;
}

// The check form: climbing blocks only when the thing does not fit or the floor is
// more than a cube above it.
bool point_blocks_check(const Thing& thing, const Coord3d& p, int32_t z) {
  // Unlike point_blocks_move, a floor below z does not block by itself here: the difference in the
  // last line is then negative and passes.
  if (!thing_collides_with_map_at(thing, p)) return false;
  if (get_thing_height_at(thing, with_z(p, 0xFFFF)) == 0xFFFF) return true;
  return int32_t(get_floor_height_under_thing_at(thing, p)) - z > 256;
}

// The points of a straight walk: the border crossings in order, then the destination.
struct WalkPoints {
  Coord3d points[3];
  int count;
};

uint16_t border_towards(int32_t c, int32_t d) {
  // Going up gives the first unit of the next cell, going down the last unit of the previous one:
  // from 300 that is 512 or 255. The clamp keeps a move at the map's edge within 16 bits, where
  // 65536 would wrap to 0.
  const int32_t b = d >= 0 ? (c & ~255) + 256 : (c & ~255) - 1;
  return uint16_t(std::clamp(b, 0, 65535));
}

uint16_t interpolate(int32_t from, int32_t d, int32_t along, int32_t total) {
  if (total == 0) return uint16_t(from);
  // The other axis's value where the line meets a border: from 100, with d 60 over a total of 200,
  // 50 units along give 100 + 60 * 50 / 200 = 115.
  const int64_t v = int64_t(from) + int64_t(d) * along / total;
  return uint16_t(std::clamp<int64_t>(v, 0, 65535));
}

WalkPoints walk_points(const Coord3d& from, const Coord3d& to) {
  WalkPoints w{};
  // Past this test both the column and the row change, so dx and dy are non-zero below.
  if (path_within_row_or_column(from, to)) {
    w.points[w.count++] = to;
    return w;
  }
  const int32_t dx = int32_t(to.x) - int32_t(from.x);
  const int32_t dy = int32_t(to.y) - int32_t(from.y);
  // From (200, 100) to (300, 400) the x border is met at (256, 268) and the y border at (252,
  // 256). Only the first border on each axis becomes a point. The height is just the start's; the
  // path tests put the thing's current height in its place.
  Coord3d at_x{border_towards(from.x, dx), 0, from.z};
  at_x.y = interpolate(from.y, dy, int32_t(at_x.x) - int32_t(from.x), dx);
  Coord3d at_y{0, border_towards(from.y, dy), from.z};
  at_y.x = interpolate(from.x, dx, int32_t(at_y.y) - int32_t(from.y), dy);
  if (axis_x_first(from, to)) {
    w.points[w.count++] = at_x;
    w.points[w.count++] = at_y;
  } else if (axis_y_first(from, to)) {
    w.points[w.count++] = at_y;
    w.points[w.count++] = at_x;
  }
  // When both borders are met at the same moment neither branch above runs, and the destination is
  // the only point, as for a move within one row or column.
  w.points[w.count++] = to;
  return w;
}

// Keeps the thing's position and restores it whatever the walk did.
struct PositionKeeper {
  Thing& thing;
  Coord3d saved;
  // Holds a reference, so the thing must outlive the keeper; the destructor then covers every
  // early return of the walks.
  explicit PositionKeeper(Thing& t) : thing(t), saved(t.pos) {}
  ~PositionKeeper() { thing.pos = saved; }
};

bool overlap_cells_filter(const Thing& thing, const Coord3d& pos, int32_t reach, ThingFilter filter,
                          int32_t a, int32_t b, Thing*& found) {
  const int32_t x0 = cell_of_coord(std::max<int32_t>(int32_t(pos.x) - reach, 0));
  const int32_t x1 = cell_of_coord(int32_t(pos.x) + reach);
  const int32_t y0 = cell_of_coord(std::max<int32_t>(int32_t(pos.y) - reach, 0));
  const int32_t y1 = cell_of_coord(int32_t(pos.y) + reach);
  // Index 0 means no parent, and the filter then gets a null pointer.
  const Thing* parent =
      thing.parent != 0 && thing.parent < kThingSlots ? &game.things[thing.parent] : nullptr;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      uint32_t index = map_first_thing(map_element_at(uint32_t(x), uint32_t(y)));
      // The guard bounds the walk even if the links form a loop. The next index is read before the
      // tests, so that each `continue` still moves on.
      for (int guard = 0; index != 0 && index < kThingSlots && guard < kThingSlots; ++guard) {
        Thing& other = game.things[index];
        index = other.mapwho_next;
        if (other.index == thing.index) continue;
        // The box test first: it is a few compares, where the filter is a call, and most
        // things in a crowded cell do not touch the box.
        if (!things_boxes_overlap(thing, pos, other)) continue;
        if (!filter(other, parent, a, b)) continue;
        found = &other;
        return true;
      }
    }
  return false;
}

// Compares exactly: here -1 is no wildcard, as it is in filter_class_model.
bool filter_same_class_model(const Thing& candidate, const Thing*, int32_t a, int32_t b) {
  return candidate.thing_class == a && candidate.model == b;
}

}  // namespace

// ---- map tests ----

bool thing_collides_with_map_at_radius(const Thing& thing, const Coord3d& pos, uint32_t half) {
  const int32_t h = int32_t(half);
  const int32_t x0 = cell_of_coord(std::max<int32_t>(int32_t(pos.x) - h, 0));
  const int32_t y0 = cell_of_coord(std::max<int32_t>(int32_t(pos.y) - h, 0));
  const int32_t x1 = cell_of_coord(int32_t(pos.x) + h);
  const int32_t y1 = cell_of_coord(int32_t(pos.y) + h);
  // A cell collides when solid, when its floor is above the thing's base or its ceiling
  // below the thing's top; each cell's column is read once (the 11-bit column index
  // always names a slot, and both ceiling forms are at most 15).
  static_assert(kColumnSlots == 0x800, "every 11-bit column index names a slot");
  const int32_t z = pos.z, top = z + thing.solid_height;
  for (int32_t y = y0; y <= y1; ++y) {
    const MapElement* row = &game.map[y << 8];
    for (int32_t x = x0; x <= x1; ++x) {
      const MapElement& m = row[x];
      if (m.flags & kCellSolid) return true;
      const uint32_t bits = game.columns[m.data & 0x7FF].height_bits;
      // A non-zero code counts down from 8 cubes, so 3 means a ceiling at 5 cubes, height 1280;
      // code 0 takes the level from the map element's own bits instead.
      const uint32_t code = (bits >> 1) & 7;
      const int32_t ceiling = int32_t(code != 0 ? 8 - code : (m.data >> 24) & 0xF);
      // Touching is no collision: a base exactly at the floor or a top exactly at the ceiling
      // passes. Under a ceiling of 1280 a thing 200 high fits at z 1080 but not at 1081.
      if (z < int32_t(bits >> 4) << 8 || top > ceiling << 8) return true;
    }
  }
  return false;
}

bool thing_collides_with_map_at(const Thing& thing, const Coord3d& pos) {
  return thing_collides_with_map_at_radius(thing, pos, half_footprint(thing));
}

bool position_in_solid_map(const Coord3d& pos) {
  const MapElement& m = map_element_of(pos);
  // The height is read as signed and cut to whole cubes, so z 1300 is level 5 and lies in solid
  // map when the ceiling level is 5.
  const int32_t level = int32_t(int16_t(pos.z)) / 256;
  return level >= int32_t(cell_ceiling_level(m)) || level < int32_t(cell_floor_level(m));
}

bool position_blocked_for_sight(const Coord3d& pos, const Thing* thing) {
  const Thing* door = find_door_on_slab(pos.x >> 8, pos.y >> 8);
  // A door settles the answer alone, without asking the map: the given thing never hides itself,
  // and with a null thing any door blocks.
  if (door) return door != thing;
  return position_in_solid_map(pos);
}

// Compares with the floor height stored in the thing, which must therefore be current for its
// position.
bool thing_on_floor(const Thing& thing) { return thing.pos.z == thing.floor_height; }

int32_t find_blocking_cell_in_box(const Thing& thing, const Coord3d& pos, uint8_t flag_mask,
                                  uint8_t owner_mask) {
  const int32_t half = int32_t(half_footprint(thing));
  const int32_t x0 = std::max<int32_t>((int32_t(pos.x) - half) / 256, 0);
  const int32_t y0 = std::max<int32_t>((int32_t(pos.y) - half) / 256, 0);
  // The upper bounds are exclusive, hence the added 1.
  const int32_t x1 = std::min<int32_t>((int32_t(pos.x) + half) / 256 + 1, 255);
  const int32_t y1 = std::min<int32_t>((int32_t(pos.y) + half) / 256 + 1, 255);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const uint8_t flags = map_element_at(uint32_t(x), uint32_t(y)).flags;
      const SlabMap& slab = slab_at_cell(uint32_t(x), uint32_t(y));
      // Each `continue` lets a cell pass. A cell whose slab is 0 does not pass here even when it
      // has none of the masked flags.
      if ((flags & flag_mask) == 0 && slab.slab != 0) continue;
      // Hard cells pass for owners whose bit is set: owner 2 needs bit value 4 in owner_mask. This
      // applies only if flag_mask asks for hard cells.
      if ((flags & flag_mask & kCellHard) && (owner_mask & (1u << slab_owner(slab)))) continue;
      if ((flags & kCellDoor) && slab.slab != 0) {
        const Thing* door = find_door_on_slab(x, y);
        if (door && door_passable_by(*door, thing)) continue;
      }
      return y * 256 + x;
    }
  return -1;
}

// ---- straight moves ----

bool axis_x_first(const Coord3d& from, const Coord3d& to) {
  const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  const int64_t ex = dx >= 0 ? 255 - (from.x & 255) : (from.x & 255);
  const int64_t ey = dy >= 0 ? 255 - (from.y & 255) : (from.y & 255);
  // Compares the times to the two borders, ex / |dx| < ey / |dy|, multiplied out to avoid
  // division. From (200, 100) to (300, 400), ex is 55 and ey 155: 15500 > 16500 fails, so y comes
  // first. On a tie both this and axis_y_first give false.
  return std::llabs(ey * dx) > std::llabs(ex * dy);
}

bool axis_y_first(const Coord3d& from, const Coord3d& to) {
  const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  const int64_t ex = dx >= 0 ? 255 - (from.x & 255) : (from.x & 255);
  const int64_t ey = dy >= 0 ? 255 - (from.y & 255) : (from.y & 255);
  return std::llabs(ex * dy) > std::llabs(ey * dx);
}

bool footprint_blocks_step(const Thing& thing, const FootprintCells& cells, int32_t z) {
  // The same three tests as in point_blocks_move, on cells already gathered; the two must stay in
  // step. The caller must know already that the box collides there.
  if (cells.floor < z) return true;
  if (footprint_height(thing, cells, 0xFFFF) == 0xFFFF) return true;
  return cells.floor - z > 256;
}

bool thing_path_blocked(Thing& thing, const Coord3d& dest) {
  const WalkPoints w = walk_points(thing.pos, dest);
  // A lone destination is tested at its own height, not at the thing's, while the floor is still
  // measured from where the thing stands.
  if (w.count == 1) return point_blocks_move(thing, dest, thing.pos.z);
  PositionKeeper keep(thing);
  for (int i = 0; i < w.count; ++i) {
    const Coord3d p = with_z(w.points[i], thing.pos.z);
    if (point_blocks_move(thing, p, thing.pos.z)) return true;
    thing.pos = p;
    // The next point is judged from this new height, so a walk may climb a cube at one border and
    // another at the next.
    thing.pos.z = uint16_t(get_thing_height_at(thing, p));
  }
  return false;
}

int thing_path_check(Thing& thing, const Coord3d& dest, uint8_t flag_mask, uint8_t owner_mask) {
  const WalkPoints w = walk_points(thing.pos, dest);
  PositionKeeper keep(thing);
  int result = kPathFree;
  for (int i = 0; i < w.count; ++i) {
    const Coord3d p = w.count == 1 ? dest : with_z(w.points[i], thing.pos.z);
    if (point_blocks_check(thing, p, thing.pos.z)) {
      if (find_blocking_cell_in_box(thing, p, flag_mask, owner_mask) >= 0)
        return kPathBlockedAtMaskedCell;
      // The walk goes on from the last point reached, since a later point may still meet a masked
      // cell, which is the stronger answer.
      result = kPathBlocked;
      continue;
    }
    thing.pos = p;
    thing.pos.z = uint16_t(get_thing_height_at(thing, p));
  }
  return result;
}

int32_t find_blocking_cell_on_line(Thing& thing, const Coord3d& from, const Coord3d& to,
                                   uint8_t flag_mask, uint8_t owner_mask) {
  const WalkPoints w = walk_points(from, to);
  for (int i = 0; i < w.count; ++i) {
    // The box search uses only x and y of the point, so the thing need not be moved along the
    // line.
    const int32_t cell = find_blocking_cell_in_box(thing, w.points[i], flag_mask, owner_mask);
    if (cell >= 0) return cell;
  }
  return 0;
}

// ---- blocked axes and sliding ----

namespace {

template <typename Blocked>
int blocked_flags(const Thing& thing, const Coord3d& pos, Blocked blocked) {
  const Coord3d old = thing.pos;
  int mask = 0;
  if (blocked(Coord3d{pos.x, old.y, old.z})) mask |= kBlockedX;
  if (blocked(Coord3d{old.x, pos.y, old.z})) mask |= kBlockedY;
  if (blocked(Coord3d{old.x, old.y, pos.z})) mask |= kBlockedZ;
  // An axis free alone may be blocked in combination. With one axis blocked, the other two are
  // tried together; with none, the whole move is, as when a box clips a corner diagonally. If that
  // fails too, all axes count as blocked. With two blocked, the third has already been probed
  // alone.
  switch (mask) {
    case kBlockedX:
      if (blocked(Coord3d{old.x, pos.y, pos.z})) mask = kBlockedAll;
      break;
    case kBlockedY:
      if (blocked(Coord3d{pos.x, old.y, pos.z})) mask = kBlockedAll;
      break;
    case kBlockedZ:
      if (blocked(Coord3d{pos.x, pos.y, old.z})) mask = kBlockedAll;
      break;
    case 0:
      if (blocked(pos)) mask = kBlockedAll;
      break;
    default:
      break;
  }
  return mask;
}

}  // namespace

// Uses the plain box test, so even a step the thing could climb blocks an axis.
int get_thing_blocked_flags_at(const Thing& thing, const Coord3d& pos) {
  return blocked_flags(thing, pos,
                       [&](const Coord3d& p) { return thing_collides_with_map_at(thing, p); });
}

// Every probe, at the old height or the new, is a straight move from where the thing
// stands: a step it can climb blocks no axis, whether or not its height changes too.
int get_thing_blocked_flags_at_moving(Thing& thing, const Coord3d& pos) {
  return blocked_flags(thing, pos, [&](const Coord3d& p) { return thing_path_blocked(thing, p); });
}

uint16_t thing_fix_z_against_ceiling(const Thing& thing, const Coord3d& pos) {
  const int32_t height = thing.solid_height;
  const int32_t ceiling = int32_t(get_ceiling_height_above_thing_at(thing, pos));
  const int32_t z = pos.z;
  // The top is kept one unit under the ceiling: with a ceiling of 1280 and a height of 200, z 1100
  // becomes 1079.
  if (z + height >= ceiling - 1) return uint16_t(std::max(ceiling - height - 1, 0));
  if (pos.z == thing.pos.z) return pos.z;
  // Rising, the top drops to just under the cube border it crossed: z 1000 with height 200 gives
  // 1024 - 200 - 1 = 823. Falling, the base goes up to the next cube border, so 500 becomes 512.
  if (pos.z > thing.pos.z) return uint16_t(std::max(((z + height) & ~255) - height - 1, 0));
  return uint16_t(std::min((z & ~255) + 256, 65535));
}

void slide_thing_against_wall(const Thing& thing, Coord3d& pos, int mask) {
  const int32_t half = creature_footprint_table[std::min<uint32_t>(thing.solid_width, 768)] / 2;
  auto slide = [half](uint16_t old, uint16_t c) -> uint16_t {
    // Puts the leading edge against the cell border. With half 100 and c 600, moving up gives 512
    // - 100 - 1 = 411, its edge at 511; moving down gives 256 + 100 + 256 = 612, its edge at 512.
    if (c > old) return uint16_t(std::clamp(((int32_t(c) + half) & ~255) - half - 1, 0, 65535));
    if (c < old) return uint16_t(std::clamp(((int32_t(c) - half) & ~255) + half + 256, 0, 65535));
    return c;
  };
  if (mask & kBlockedX) pos.x = slide(thing.pos.x, pos.x);
  if (mask & kBlockedY) pos.y = slide(thing.pos.y, pos.y);
  // Comes last because the ceiling is looked up at the x and y already corrected above.
  if (mask & kBlockedZ) pos.z = thing_fix_z_against_ceiling(thing, pos);
}

void clear_blocked_velocity(Thing& thing, const Coord3d&, int mask) {
  if (mask & kBlockedX) thing.velocity.x = 0;
  if (mask & kBlockedY) thing.velocity.y = 0;
  if (mask & kBlockedZ) thing.velocity.z = 0;
}

void bounce_thing_velocity(Thing& thing, Coord3d& pos, int mask) {
  // A bounce of 128 returns the full speed and 64 half of it: 100 becomes -50. Friction takes its
  // share out of 256: at 32, a speed of 80 falls to 70.
  auto bounce = [&](int16_t v) { return int16_t(-(int32_t(v) * thing.bounce) / 128); };
  auto damp = [&](int16_t v) { return int16_t(int32_t(v) * (256 - thing.ground_friction) / 256); };
  if (mask & kBlockedX) pos.x = thing.pos.x;
  if (mask & kBlockedY) pos.y = thing.pos.y;
  if (mask & kBlockedZ) pos.z = thing.pos.z;
  Velocity3& v = thing.velocity;
  // With a single axis blocked, that one rebounds and the other two are slowed, as by rubbing
  // along the surface.
  switch (mask & kBlockedAll) {
    case kBlockedX: v.x = bounce(v.x); v.y = damp(v.y); v.z = damp(v.z); break;
    case kBlockedY: v.y = bounce(v.y); v.x = damp(v.x); v.z = damp(v.z); break;
    case kBlockedZ: v.z = bounce(v.z); v.x = damp(v.x); v.y = damp(v.y); break;
    case kBlockedX | kBlockedY: v.x = bounce(v.x); v.y = bounce(v.y); break;
    case kBlockedX | kBlockedZ: v.x = bounce(v.x); v.z = bounce(v.z); break;
    case kBlockedY | kBlockedZ: v.y = bounce(v.y); v.z = bounce(v.z); v.x = damp(v.x); break;
    case kBlockedAll: v.x = bounce(v.x); v.y = bounce(v.y); v.z = bounce(v.z); break;
    default: break;
  }
}

// ---- things against things ----

bool things_boxes_overlap(const Thing& thing, const Coord3d& pos, const Thing& other) {
  if (thing.index == other.index) return false;
  // Widths 100 and 60 give a reach of 80; a distance of exactly 80 is not an overlap. Heights are
  // compared between the boxes' centres, since pos.z is the base.
  const int32_t reach = (int32_t(thing.second_width) + other.second_width) / 2;
  if (std::abs(int32_t(pos.x) - int32_t(other.pos.x)) >= reach) return false;
  if (std::abs(int32_t(pos.y) - int32_t(other.pos.y)) >= reach) return false;
  const int32_t c1 = int32_t(pos.z) + thing.second_height / 2;
  const int32_t c2 = int32_t(other.pos.z) + other.second_height / 2;
  return std::abs(c1 - c2) < (int32_t(thing.second_height) + other.second_height) / 2;
}

bool filter_class_model(const Thing& candidate, const Thing*, int32_t a, int32_t b) {
  return (a == -1 || candidate.thing_class == a) && (b == -1 || candidate.model == b);
}

Thing* find_thing_overlapping(const Thing& thing, const Coord3d& pos, ThingFilter filter, int32_t a,
                              int32_t b) {
  Thing* found = nullptr;
  // 384 is a cell and a half. It only chooses the cells whose lists are read; the box test decides
  // the overlap.
  overlap_cells_filter(thing, pos, 384, filter, a, b, found);
  return found;
}

Thing* find_thing_overlapping_filtered(const Thing& thing, const Coord3d& pos, uint32_t solid_width,
                                       ThingFilter filter, int32_t a, int32_t b) {
  Thing* found = nullptr;
  // The given width widens or narrows the cells searched, while the box test keeps using the
  // thing's own second_width.
  overlap_cells_filter(thing, pos, int32_t(solid_width / 2), filter, a, b, found);
  return found;
}

Thing* find_thing_overlapping_thing(const Thing& thing, const Coord3d& pos) {
  return find_thing_overlapping(thing, pos, filter_same_class_model, thing.thing_class, thing.model);
}

Thing* find_nearest_thing_of_class_model(int32_t x, int32_t y, int thing_class, int model) {
  Thing* best = nullptr;
  int64_t best_distance = INT64_MAX;
  auto consider = [&](Thing& t) {
    if (t.flags & kThingInLimbo) return;
    const int64_t d = std::llabs(int64_t(x) - t.pos.x) + std::llabs(int64_t(y) - t.pos.y);
    // The strict comparison keeps the first of equally near things, in list order for the creature
    // walk below and in slot order for the scan.
    if (d < best_distance) {
      best_distance = d;
      best = &t;
    }
  };
  // Any creature will do, so the creatures' list is walked instead of every slot.
  if (thing_class == kThingCreature && model == -1) {
    uint32_t index = uint32_t(game.thing_lists[kListCreatures].head);
    for (int guard = 0; index != 0 && index < kThingSlots && guard < kThingSlots; ++guard) {
      Thing& t = game.things[index];
      index = t.class_next;
      consider(t);
    }
    return best;
  }
  // Slot 0 is skipped, as index 0 stands for no thing.
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    if (thing_class != -1 && t.thing_class != thing_class) continue;
    if (model != -1 && t.model != model) continue;
    consider(t);
  }
  return best;
}
