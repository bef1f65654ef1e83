#pragma once
// Things as boxes against the map and against each other: box tests against solid
// cells, floors and ceilings; the straight move across cell borders with climbing;
// the per-axis blocking mask and the reactions of velocity to it; overlap searches
// over the map-who lists and the nearest-thing search.
#include <cstdint>

#include "core/thing.h"
#include "world/MAPWHO.h"

// Blocked-axes mask bits.
inline constexpr int kBlockedX = 1;
inline constexpr int kBlockedY = 2;
inline constexpr int kBlockedZ = 4;
inline constexpr int kBlockedAll = 7;

// Answers of thing_path_check.
inline constexpr int kPathFree = 0;
inline constexpr int kPathBlocked = 1;
inline constexpr int kPathBlockedAtMaskedCell = 4;

bool thing_collides_with_map_at(const Thing& thing, const Coord3d& pos);
bool thing_collides_with_map_at_radius(const Thing& thing, const Coord3d& pos, uint32_t half_size);
bool position_in_solid_map(const Coord3d& pos);
bool position_blocked_for_sight(const Coord3d& pos, const Thing* thing);
bool thing_on_floor(const Thing& thing);
// The first cell (number y × 256 + x) of the box that the masks name, or -1.
int32_t find_blocking_cell_in_box(const Thing& thing, const Coord3d& pos, uint8_t flag_mask,
                                  uint8_t owner_mask);

// Whether the x border of the cells comes first on the way from `from` to `to`.
bool axis_x_first(const Coord3d& from, const Coord3d& to);
bool axis_y_first(const Coord3d& from, const Coord3d& to);
bool thing_path_blocked(Thing& thing, const Coord3d& dest);
// Whether the straight move from `from` to `to` stays within one row or one column of
// cells: thing_path_blocked then tests the destination alone, as the two answers below
// give it from the destination's footprint cells.
inline bool path_within_row_or_column(const Coord3d& from, const Coord3d& to) {
  return (from.x >> 8) == (to.x >> 8) || (from.y >> 8) == (to.y >> 8);
}
// Whether a thing standing at height z cannot step onto a point its box meets there: the
// floor is below it or more than a cube above it, or leaves the thing no room.
bool footprint_blocks_step(const Thing& thing, const FootprintCells& cells, int32_t z);
int thing_path_check(Thing& thing, const Coord3d& dest, uint8_t flag_mask, uint8_t owner_mask);
int32_t find_blocking_cell_on_line(Thing& thing, const Coord3d& from, const Coord3d& to,
                                   uint8_t flag_mask, uint8_t owner_mask);

int get_thing_blocked_flags_at(const Thing& thing, const Coord3d& pos);
int get_thing_blocked_flags_at_moving(Thing& thing, const Coord3d& pos);
void slide_thing_against_wall(const Thing& thing, Coord3d& pos, int mask);
uint16_t thing_fix_z_against_ceiling(const Thing& thing, const Coord3d& pos);
void clear_blocked_velocity(Thing& thing, const Coord3d& pos, int mask);
void bounce_thing_velocity(Thing& thing, Coord3d& pos, int mask);

// Filters get the candidate, the searching thing's parent (or none) and two values.
using ThingFilter = bool (*)(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool things_boxes_overlap(const Thing& thing, const Coord3d& pos, const Thing& other);
// Any thing of a class and model (a, b; -1 any).
bool filter_class_model(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
Thing* find_thing_overlapping(const Thing& thing, const Coord3d& pos, ThingFilter filter, int32_t a,
                              int32_t b);
Thing* find_thing_overlapping_thing(const Thing& thing, const Coord3d& pos);
// As find_thing_overlapping, over the cells within half of `solid_width` of the position.
Thing* find_thing_overlapping_filtered(const Thing& thing, const Coord3d& pos, uint32_t solid_width,
                                       ThingFilter filter, int32_t a, int32_t b);
Thing* find_nearest_thing_of_class_model(int32_t x, int32_t y, int thing_class, int model);
