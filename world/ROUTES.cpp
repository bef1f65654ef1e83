/*
 * Steers a digging creature toward a target one short subgoal at a time, and wraps the mesh search
 * for routes and route lengths. Each call to resolve_route_step copies a record out of the person,
 * runs one step of a state machine on it and copies it back; init_route must have set the target
 * first. State 1 heads straight for the target, 2 follows a wall, 3 and 5 walk to a slab and wait
 * until it is dug, and 4, 6 and 7 do the same from a wall and then resume following it. Headings
 * run 0 to 2047 clockwise from negative y, 512 per quarter turn.
 */
#include "core/map_coords.h"
#include "world/ROUTES.h"

#include <algorithm>
#include <cstring>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/distance.h"
#include "core/report_error.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/NAVIGATE_path.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "ROUTES";
// Arrival tolerance in coordinate units, where a cell is 256 wide. Subgoals at this Chebyshev
// distance or closer count as reached.
constexpr int32_t kNear = 16;
// Starting value for the best distance in a trial, so a trial that cannot move at all scores this
// and loses to a success.
constexpr int64_t kNoScore = 2147483647;

// Scratch path shared by all calls to get_creature_route_length, so its contents last only until
// the next call and two calls must not overlap.
NavPath route_length_path;


int32_t cheb(const Coord3d& a, const Coord3d& b) { return chebyshev_distance_2d(a, b); }

// Adds the owner's bit to the flags, so owner 3 adds 8. Owners outside 0 to 7 have no bit in a
// byte and leave the flags as they were.
uint8_t owner_mask_for(const Thing& creature, uint8_t flags) {
  const int owner = creature.owner;
  return owner >= 0 && owner < 8 ? uint8_t(flags | (1u << owner)) : flags;
}

int tunnel_probe(Thing& creature, const Coord3d& point, uint8_t flags) {
  return thing_path_check(creature, point, 0x21, owner_mask_for(creature, flags));
}

// Only the masked-cell answer counts as a wall to walk around. A plain kPathBlocked is not a wall
// here: the states answer it by digging.
bool tunnel_probe_wall(Thing& creature, const Coord3d& point, uint8_t flags) {
  return tunnel_probe(creature, point, flags) == kPathBlockedAtMaskedCell;
}

// Anything that is not a person gets a step of 0, which makes a stepped position equal to the
// starting one.
int32_t step_length(const Thing& creature) {
  const Person* person = person_of(creature);
  return person ? person->base_speed : 0;
}

// A cell packs x in the low byte and y in the high byte, and a slab is 3 by 3 cells. Cell x 8
// gives 8 / 3 * 3 + 1 = 7, the middle cell, whose centre is 7 * 256 + 128 = 1920. The height is
// left at 0.
Coord3d slab_centre_of_cell(uint16_t cell) {
  const int32_t cx = (cell & 255) / 3 * 3 + 1, cy = (cell >> 8) / 3 * 3 + 1;
  return Coord3d{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), 0};
}

bool cell_solid(uint16_t cell) { return map_element_at(cell & 255, cell >> 8).flags & kCellSolid; }

// Returns to state 1 with the push counter at zero, which makes the next step plan afresh. Target,
// heading, wall side and subgoal are kept.
void reset(TunnelRoute& t) {
  t.state = 1;
  t.turn_count = 0;
  t.turn_sense = 0;
  t.push_counter = 0;
}

// Flush against the blocked axes; a point blocked only diagonally is pulled flush
// across the axis the heading runs along.
Coord3d flush_for_heading(Thing& creature, const Coord3d& point, int32_t heading, uint8_t flags) {
  int axes = tunnel_blocked_axes(creature, point, flags);
  if (axes == 4) {
    // Headings 0 and 1024 run along y, so only x is pulled flush and y stays at the creature's
    // own; for the other headings it is the reverse. Moving both axes would carry the creature
    // forward into the corner.
    const bool vertical = (heading & 1023) == 0;
    Coord3d f = route_flush_position(creature, point, vertical ? 1 : 2);
    if (vertical) f.y = creature.pos.y;
    else f.x = creature.pos.x;
    f.z = uint16_t(get_thing_height_at(creature, f));
    return f;
  }
  return route_flush_position(creature, point, axes);
}

// Picks the side of the slab to dig from and makes it the subgoal.
void dig_approach(Thing& creature, TunnelRoute& t, const Coord3d& blocked_point) {
  const int32_t cell =
      find_blocking_cell_on_line(creature, creature.pos, blocked_point, 0x28, 0);
  const int32_t cx = (cell & 255) / 3 * 3 + 1, cy = ((cell >> 8) & 255) / 3 * 3 + 1;
  t.dig_cell = uint16_t(cy * 256 + cx);
  const Coord3d s = slab_centre_of_cell(t.dig_cell);
  // Half a slab is 384 units, so half the body plus 385 puts the creature's near edge one unit
  // outside the slab.
  const int32_t reach = creature_half_footprint(creature) + 385;
  int32_t best = 65535;
  for (const auto& o : axis_offsets) {
    Coord3d p{clamp_coord(int64_t(s.x) + o[0] * reach), clamp_coord(int64_t(s.y) + o[1] * reach), 0};
    // A side whose standing point is itself in solid ground is no use. Of the open sides the
    // nearest wins, and the earlier one in axis_offsets on a tie; with none open the subgoal keeps
    // its earlier value.
    if (map_element_of(p).flags & kCellSolid) continue;
    const int32_t d = cheb(creature.pos, p);
    if (d < best) {
      best = d;
      p.z = uint16_t(get_thing_height_at(creature, p));
      t.subgoal = p;
    }
  }
  t.heading = get_angle_xy(creature.pos, t.subgoal);
}

// The step is shortened to the spot where the wall on the followed side stops, so the creature can
// turn there instead of overshooting. A cut within kNear is ignored, since it would count as
// reached at once and the creature would make no progress.
Coord3d step_cut_at_wall_end(Thing& creature, int32_t heading, int32_t step, int side,
                             uint8_t flags) {
  Coord3d sub = route_step(creature, creature.pos, heading, step);
  Coord3d cut = sub;
  if (tunnel_wall_ends(creature, cut, heading, step, side, flags) && cheb(creature.pos, cut) > kNear)
    sub = cut;
  return sub;
}

// One trial walk along the wall with a heading and side; the creature and the record
// are put back afterwards. Negative scores are successes: the nearer the end and the
// shorter the walk, the higher (less negative) the score.
int64_t wall_side_trial(Thing& creature, TunnelRoute& t, const Coord3d& blocked, int16_t heading,
                        uint8_t side, uint8_t flags) {
  // The probes read the live creature, so the trial moves it for real. Everything changed here has
  // to be put back before returning, and no exit may skip the restore at the end.
  const Coord3d saved_pos = creature.pos;
  const uint16_t saved_heading = creature.heading;
  const TunnelRoute saved = t;
  t.heading = heading;
  t.wall_side = side;
  creature.heading = uint16_t(heading & 2047);
  const int64_t start = distance_squared_2d(creature.pos, t.target);
  creature.pos = flush_for_heading(creature, blocked, heading, flags);
  int64_t best = kNoScore;
  int64_t score = 0;
  bool done = false;
  int passes = 0;
  for (int pass = 0; pass < 100 && !done; ++pass) {
    const int64_t d2 = distance_squared_2d(creature.pos, t.target);
    // Leaving the wall counts as success only when nearer the target than at the start; otherwise
    // a trial could succeed by stepping back the way it came.
    if (d2 < start && tunnel_straight_clear(creature, creature.pos, t.target, step_length(creature), flags)) {
      score = -d2;
      done = true;
      break;
    }
    int32_t next;
    if (pass == 0) {
      const uint16_t h = creature.heading;
      // The wall search tries the followed side first. Turning a quarter away beforehand makes
      // that first try the trial's own heading: heading 0 with side 1 becomes 512, whose left is 0
      // again.
      creature.heading = uint16_t((h + (side == 1 ? 512 : -512)) & 2047);
      next = tunnel_next_wall_direction(creature, 255, side, flags);
      creature.heading = h;
    } else {
      next = tunnel_next_wall_direction(creature, 255, side, flags);
    }
    bool pulled = false;
    // Before a turn, the creature is first drawn up flush to a wall ahead. That uses up the pass,
    // and the direction is searched again from the new position on the next one.
    if (pass == 0 || next != creature.heading) {
      const Coord3d ahead = route_step(creature, creature.pos, creature.heading, 255);
      if (tunnel_probe_wall(creature, ahead, flags)) {
        const Coord3d f = flush_for_heading(creature, ahead, creature.heading, flags);
        if (f.x != creature.pos.x || f.y != creature.pos.y) {
          creature.pos = f;
          pulled = true;
        }
      }
    }
    if (!pulled) {
      if (next < 0) break;
      creature.heading = uint16_t(next);
      creature.pos = step_cut_at_wall_end(creature, next, 255, side, flags);
    }
    passes = pass + 1;
    const int64_t now = distance_squared_2d(creature.pos, t.target);
    if (now < best) best = now;
    // 65536 is 256 squared, so ending less than one cell from the target is a success even without
    // a clear straight step.
    if (now < 65536) {
      score = -now;
      done = true;
    }
  }
  // Both outcomes are charged the squared walk. Success after 3 passes, 200 units short, scores
  // -40000 - 765 * 765 = -625225; a failure whose best squared distance was 90000 scores 90000 +
  // 585225 = 675225.
  const int64_t walked = int64_t(255) * passes;
  if (done) score -= walked * walked;
  else score = best + walked * walked;
  creature.pos = saved_pos;
  creature.heading = saved_heading;
  t = saved;
  return score;
}

// Builds two opposite ways along the obstacle, the first leading toward the target, and tries both
// with wall_side_trial. Side 1 keeps the wall on the left and side 2 on the right.
bool tunnel_choose_wall_side(Thing& creature, TunnelRoute& t, const Coord3d& p, uint8_t flags) {
  const int axes = tunnel_blocked_axes(creature, p, flags);
  const Coord3d& c = creature.pos;
  HeadingSide o1, o2;
  if (axes & 1) {
    const int xb = c.x <= p.x, ts = c.y <= t.target.y;
    o1 = vertical_wall_table[xb * 2 + ts];
    o2 = vertical_wall_table[xb * 2 + (1 - ts)];
  } else if (axes & 2) {
    const int yb = c.y <= p.y, tx = c.x <= t.target.x;
    o1 = horizontal_wall_table[yb * 2 + tx];
    o2 = horizontal_wall_table[yb * 2 + (1 - tx)];
  } else if (axes & 4) {
    const int xb = c.x <= p.x, yb = c.y <= p.y;
    const int64_t dx = std::abs(int32_t(t.target.x) - int32_t(c.x));
    const int64_t dy = std::abs(int32_t(t.target.y) - int32_t(c.y));
    // At a corner the first choice runs along the axis with more distance left. With the corner
    // toward positive x and y and dy the larger, index (1 * 2 + 1) * 2 + 1 = 7 gives heading 1024
    // with the wall on the left.
    const int dd = dx < dy;
    o1 = corner_table[(yb * 2 + xb) * 2 + dd];
    o2 = corner_table[(yb * 2 + xb) * 2 + (1 - dd)];
  } else {
    report_error(kModule, __LINE__, "Illegal block direction for lookahead");
    error_break_hook();
    return false;
  }
  const int64_t s1 = wall_side_trial(creature, t, p, o1.heading, o1.side, flags);
  const int64_t s2 = wall_side_trial(creature, t, p, o2.heading, o2.side, flags);
  // Any success beats any failure. Between two successes the higher score wins and a tie keeps the
  // first; between two failures the lower score wins and a tie takes the second.
  bool second;
  if (s1 < 0) second = s2 < 0 && s2 > s1;
  else second = s2 < 0 || s2 <= s1;
  const HeadingSide& pick = second ? o2 : o1;
  t.heading = pick.heading;
  t.wall_side = pick.side;
  return true;
}

int state_heading_for_target(Thing& creature, TunnelRoute& t, uint8_t flags) {
  const int32_t b = step_length(creature);
  if (cheb(creature.pos, t.subgoal) >= t.subgoal_distance) t.push_counter = 0;
  // A zero counter means there is no wall being approached, so the heading is planned again from
  // the current position. A nonzero one keeps the creature on its way to the flush spot beside the
  // chosen wall.
  if (t.push_counter == 0) {
    t.heading = get_angle_xy(creature.pos, t.target);
    Coord3d sub = route_step(creature, creature.pos, t.heading, b);
    // Both lie along the heading, so their Chebyshev distances order them as the walk does.
    if (cheb(creature.pos, t.target) < cheb(creature.pos, sub)) sub = t.target;
    t.subgoal = sub;
    switch (tunnel_probe(creature, sub, flags)) {
      case kPathBlockedAtMaskedCell:
        if (tunnel_choose_wall_side(creature, t, sub, flags)) {
          t.subgoal = flush_for_heading(creature, sub, t.heading, flags);
          t.push_counter = 1;
        } else {
          reset(t);
        }
        break;
      case kPathBlocked:
        dig_approach(creature, t, sub);
        t.state = 3;
        return 1;
      default:
        return 1;
    }
  }
  t.push_counter = uint8_t(t.push_counter + 1);
  if (t.push_counter > 32) report_error(kModule, __LINE__, "I've been pushing for a very long time now...");
  if (cheb(creature.pos, t.subgoal) <= kNear) {
    t.push_counter = 0;
    t.state = 2;
    t.subgoal = step_cut_at_wall_end(creature, t.heading, b, t.wall_side, flags);
    t.subgoal_distance = cheb(creature.pos, t.subgoal);
    const int probe = tunnel_probe(creature, t.subgoal, flags);
    // With the way along the wall blocked, the creature's own position becomes the subgoal. State
    // 2 then sees it as reached and looks for another direction.
    if (probe == kPathBlockedAtMaskedCell) {
      t.subgoal = creature.pos;
      t.subgoal_distance = 0;
    }
    // Fixed when wall following begins. State 2 may leave the wall only from somewhere closer than
    // this, which keeps the creature from returning to the same blocked spot.
    t.wall_target_distance = cheb(creature.pos, t.target);
    if (probe == kPathBlocked) {
      dig_approach(creature, t, t.subgoal);
      t.state = 3;
    }
  }
  return 1;
}

int state_following_wall(Thing& creature, TunnelRoute& t, uint8_t flags) {
  const int32_t b = step_length(creature);
  const int32_t d = cheb(creature.pos, t.subgoal);
  if (d > kNear) {
    // Still on the way to the subgoal. Drifting farther off than the leg was long, or finding the
    // way no longer free, drops the wall and plans afresh.
    if (d <= t.subgoal_distance && tunnel_probe(creature, t.subgoal, flags) == kPathFree) return 1;
    reset(t);
    return 1;
  }
  if (cheb(creature.pos, t.target) < t.wall_target_distance &&
      tunnel_straight_clear(creature, creature.pos, t.target, 1, flags)) {
    reset(t);
    return 1;
  }
  // The next leg is chosen from the creature's real heading, so it waits here until the turn is
  // finished.
  if (get_angle_difference(creature.heading, t.heading) != 0) return 1;
  const int32_t l = tunnel_next_wall_direction(creature, b, t.wall_side, flags);
  // A turn is coming, but if a wall lies ahead the creature first closes the gap to it, so that it
  // turns flush against the new wall.
  if (l != t.heading) {
    const Coord3d ahead = route_step(creature, creature.pos, t.heading, b);
    if (tunnel_probe_wall(creature, ahead, flags)) {
      const Coord3d f = flush_for_heading(creature, ahead, t.heading, flags);
      if (cheb(creature.pos, f) > kNear) {
        t.subgoal = f;
        t.subgoal_distance = cheb(creature.pos, f);
        return 1;
      }
    }
  }
  if (l < 0) {
    reset(t);
    return 1;
  }
  // Sense 1 is a left turn and 2 a right turn: from heading 0, a next direction of 1536 equals (0
  // - 512) & 2047 and counts as left. Going straight or back clears the count.
  int sense = 0;
  if (l == ((t.heading - 512) & 2047)) sense = 1;
  else if (l == ((t.heading + 512) & 2047)) sense = 2;
  if (sense == 0) {
    t.turn_count = 0;
    t.turn_sense = 0;
  } else if (sense == t.turn_sense) {
    t.turn_count = uint8_t(t.turn_count + 1);
  } else {
    t.turn_sense = uint8_t(sense);
    t.turn_count = 1;
  }
  // Four turns running in the same sense mean the creature has gone full circle, as around a lone
  // pillar, so it lets go of the wall.
  if (t.turn_count >= 4) {
    reset(t);
    return 1;
  }
  t.heading = l;
  t.subgoal = step_cut_at_wall_end(creature, l, b, t.wall_side, flags);
  t.subgoal_distance = cheb(creature.pos, t.subgoal);
  const int probe = tunnel_probe(creature, t.subgoal, flags);
  if (probe == kPathBlockedAtMaskedCell) {
    report_error(kModule, __LINE__, "I've been given a shite position");
    if (tunnel_probe_wall(creature, route_step(creature, creature.pos, t.heading, b), flags))
      report_error(kModule, __LINE__, "It's even more shit than I first thought");
    reset(t);
    t.subgoal = creature.pos;
  } else if (probe == kPathBlocked) {
    dig_approach(creature, t, t.subgoal);
    t.turn_count = 0;
    t.turn_sense = 0;
    t.subgoal_distance = cheb(creature.pos, t.subgoal);
    t.state = 4;
  }
  return 1;
}

// At the dig spot: face the slab centre, then answer 2.
int face_dig_slab(Thing& creature, TunnelRoute& t, uint8_t next_state) {
  t.heading = get_angle_xy(creature.pos, slab_centre_of_cell(t.dig_cell));
  if (get_angle_difference(creature.heading, t.heading) != 0) return 1;
  t.state = next_state;
  t.dig_cell_seen = t.dig_cell;
  return 2;
}

// Runs one step of the current state. The answer is 2 once the creature faces the slab and for as
// long as the slab stays solid, and 1 otherwise.
int resolve(Thing& creature, TunnelRoute& t, uint8_t flags) {
  switch (t.state) {
    case 1:
      return state_heading_for_target(creature, t, flags);
    case 2:
      return state_following_wall(creature, t, flags);
    case 3:
      if (cheb(creature.pos, t.subgoal) > kNear) {
        t.heading = get_angle_xy(creature.pos, t.subgoal);
        return 1;
      }
      return face_dig_slab(creature, t, 5);
    case 4:
      if (cheb(creature.pos, t.subgoal) > kNear) {
        if (cheb(creature.pos, t.subgoal) > t.subgoal_distance ||
            tunnel_probe(creature, t.subgoal, flags) != kPathFree) {
          t.turn_count = 0;
          t.turn_sense = 0;
          t.push_counter = 0;
        }
        return 1;
      }
      t.turn_count = 0;
      t.turn_sense = 0;
      t.subgoal_distance = 0;
      return face_dig_slab(creature, t, 6);
    case 5:
      t.dig_cell_seen = t.dig_cell;
      if (cell_solid(t.dig_cell)) return 2;
      t.state = 1;
      return 1;
    case 6: {
      t.dig_cell_seen = t.dig_cell;
      if (cell_solid(t.dig_cell)) return 2;
      // The subgoal is still the dig spot outside the slab. It moves half a cell forward and
      // sideways toward the followed wall until the body is flush with the slab's edge: with a
      // half footprint of 128 that is 384 - 128 = 256 sideways.
      const int q = get_angle_quadrant(creature.heading);
      const int side_q = (t.wall_side == 1 ? q + 3 : q + 1) & 3;
      const int32_t across = 384 - creature_half_footprint(creature);
      t.subgoal.x = clamp_coord(int64_t(t.subgoal.x) + axis_offsets[side_q][0] * across +
                                axis_offsets[q][0] * 128);
      t.subgoal.y = clamp_coord(int64_t(t.subgoal.y) + axis_offsets[side_q][1] * across +
                                axis_offsets[q][1] * 128);
      t.state = 7;
      return 1;
    }
    case 7:
      if (cheb(creature.pos, t.subgoal) <= kNear) {
        // Turns a quarter away from the followed side, then hands back to wall following with the
        // side unchanged.
        t.heading = (creature.heading + (t.wall_side == 1 ? 512 : -512)) & 2047;
        t.state = 2;
      }
      return 1;
    default:
      return 1;
  }
}

}  // namespace

// Indexed by wall toward positive x times 2, plus target toward positive y. A wall at positive x
// with the target at positive y gives entry 3: heading 1024, wall on the left.
const HeadingSide vertical_wall_table[4] = {{0, 1}, {1024, 2}, {0, 2}, {1024, 1}};
const HeadingSide horizontal_wall_table[4] = {{1536, 2}, {512, 1}, {1536, 1}, {512, 2}};
const HeadingSide corner_table[8] = {{1536, 2}, {0, 1},    {512, 1},  {0, 2},
                                     {1536, 1}, {1024, 2}, {512, 2}, {1024, 1}};
// Unit steps by quadrant, in heading order 0, 512, 1024, 1536; code that turns a quadrant into a
// direction depends on this order.
const int8_t axis_offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The record lives as raw bytes inside the person, so it is copied out with memcpy rather than
// reached through a cast pointer. Changes to the copy are lost unless store_creature_route writes
// them back.
CreatureRoute load_creature_route(const Person& person) {
  CreatureRoute r;
  std::memcpy(&r, person.route, sizeof r);
  return r;
}

void store_creature_route(Person& person, const CreatureRoute& route) {
  std::memcpy(person.route, &route, sizeof route);
}

// Widths above 768 are read as 768 to stay within the table. The table counts cells, and
// subtracting one makes the class start from zero.
int creature_size_class(const Thing& creature) {
  return footprint_cells_table[std::min<uint32_t>(creature.solid_width, 768)] - 1;
}

int32_t creature_half_footprint(const Thing& creature) {
  return creature_footprint_table[std::min<uint32_t>(creature.solid_width, 768)] / 2;
}

// Sets globals that the mesh search reads, so it must run before the search. Both callers clear
// nav_may_cross_hazard afterwards, so the permission does not leak into another creature's search;
// nav_route_player stays set.
void set_creature_route_filters(const Thing& creature, int ignore_doors) {
  nav_may_cross_hazard = creature_can_cross_hazard_floor(creature);
  nav_route_player = ignore_doors ? -1 : creature.owner;
}

int can_navigate_between(const Coord3d& a, const Coord3d& b) {
  return nav_same_component(a.x, a.y, b.x, b.y) ? 1 : 0;
}

void plan_route(Thing& creature, const Coord3d& target, Coord3d& out, int ignore_doors) {
  set_creature_route_filters(creature, ignore_doors);
  int32_t x = target.x, y = target.y;
  nearest_search(creature_size_class(creature), creature.pos.x, creature.pos.y, target.x, target.y,
                 x, y);
  out = Coord3d{clamp_coord(x), clamp_coord(y), 0};
  out.z = uint16_t(get_thing_height_at(creature, out));
  // The point found on the mesh may still overlap solid map for a body of this size, so it is
  // moved to a valid place nearby.
  if (thing_collides_with_map_at(creature, out)) find_valid_position_near(creature, out);
  nav_may_cross_hazard = 0;
}

// Adds up approximate leg lengths from the creature through the waypoints. Standing on the target
// gives 0 and no route gives INT32_MAX.
int32_t get_creature_route_length(Thing& creature, const Coord3d& target, int ignore_doors) {
  if (creature.pos.x == target.x && creature.pos.y == target.y) return 0;
  set_creature_route_filters(creature, ignore_doors);
  NavPath& path = route_length_path;
  path_init8(path, creature.pos.x, creature.pos.y, target.x, target.y, -2,
             creature_size_class(creature));
  nav_may_cross_hazard = 0;
  if (path.count <= 0) return INT32_MAX;
  int64_t total = 0;
  Coord3d from = creature.pos;
  for (int i = 0; i < path.count && i < NAV_WAYPOINTS_MAX; ++i) {
    const Coord3d w{uint16_t(path.waypoints[i].x), uint16_t(path.waypoints[i].y), 0};
    total += approx_distance_2d(from, w);
    from = w;
  }
  // Capped one below INT32_MAX, so a very long route is never mistaken for no route.
  return int32_t(std::min<int64_t>(total, INT32_MAX - 1));
}

int init_route(TunnelRoute& route, const Coord3d& target) {
  route.state = 1;
  route.target = target;
  route.turn_count = 0;
  route.turn_sense = 0;
  route.push_counter = 0;
  return 0;
}

// The position argument is ignored, because the target comes from the stored record. Since the
// whole record is written back, a change made to the person's route during the step would be
// overwritten.
int resolve_route_step(Thing& creature, const Coord3d&, uint8_t flags) {
  Person* person = person_of(creature);
  if (!person) return 1;
  CreatureRoute r = load_creature_route(*person);
  const int result = resolve(creature, r.tunnel, flags);
  store_creature_route(*person, r);
  return result;
}

// ---- shared geometry ----

Coord3d route_step_xy(const Coord3d& from, int32_t heading, int32_t length) {
  // Sine and cosine are scaled by 65536, and the product is widened to 64 bits before dividing.
  // The y part is negated so that heading 0 points to negative y.
  const int64_t dx = int64_t(length) * angle_sin(heading) / 65536;
  const int64_t dy = -int64_t(length) * angle_cos(heading) / 65536;
  return Coord3d{clamp_coord(from.x + dx), clamp_coord(from.y + dy), 0};
}

Coord3d route_step(const Thing& creature, const Coord3d& from, int32_t heading, int32_t length) {
  Coord3d p = route_step_xy(from, heading, length);
  p.z = uint16_t(get_thing_height_at(creature, p));
  return p;
}

// Tries the move along x alone, then y alone, giving 1, 2 or 3 for both. The full move is probed
// only if neither is blocked, so 4 means that just the diagonal is.
int route_blocked_axes(Thing& creature, const Coord3d& point, RouteProbe probe, uint8_t flags) {
  const Coord3d& c = creature.pos;
  int axes = 0;
  if (probe(creature, Coord3d{point.x, c.y, point.z}, flags)) axes |= 1;
  if (probe(creature, Coord3d{c.x, point.y, point.z}, flags)) axes |= 2;
  if (axes == 0 && probe(creature, point, flags)) axes = 4;
  return axes;
}

Coord3d route_flush_position(const Thing& creature, const Coord3d& point, int axes) {
  const int32_t h = creature_half_footprint(creature);
  // Puts the body's leading edge on the last unit of the cell it is already in. From 1000 toward a
  // larger value with half width 100, the edge at 1100 goes to 1279 and the centre to 1179; toward
  // a smaller value the centre goes to 868.
  auto flush = [h](int32_t c, int32_t p) -> uint16_t {
    if (p < c) return clamp_coord(((c - h) & ~255) + h);
    if (p > c) return clamp_coord(((c + h) | 255) - h);
    return uint16_t(c);
  };
  Coord3d f = point;
  // The masks 5 and 6 both include the diagonal bit 4, so a corner block pulls x and y flush
  // together.
  if (axes & 5) f.x = flush(creature.pos.x, point.x);
  if (axes & 6) f.y = flush(creature.pos.y, point.y);
  f.z = uint16_t(get_thing_height_at(creature, f));
  return f;
}

int32_t route_next_wall_direction(Thing& creature, int32_t step, int side, RouteProbe probe,
                                  uint8_t flags) {
  const int q = get_angle_quadrant(creature.heading);
  // Tries the followed side first, then ahead, then the other side, and back only as a last
  // resort, which keeps the creature hugging its wall. Facing 0 with side 1 the order is 1536, 0,
  // 512, 1024; -1 means all four are blocked.
  const int order[3] = {side == 1 ? q - 1 : q + 1, q, side == 1 ? q + 1 : q - 1};
  for (int k : order) {
    const int32_t heading = (k & 3) * 512;
    if (!probe(creature, route_step(creature, creature.pos, heading, step), flags)) return heading;
  }
  const int32_t back = ((q + 2) & 3) * 512;
  if (!probe(creature, route_step(creature, creature.pos, back, step), flags)) return back;
  return -1;
}

bool route_wall_ends(Thing& creature, Coord3d& point, int32_t heading, int32_t step, int side,
                     RouteProbe probe, uint8_t flags) {
  const int q = get_angle_quadrant(heading);
  const int32_t h = creature_half_footprint(creature);
  const int dx = axis_offsets[q][0], dy = axis_offsets[q][1];
  Coord3d cut = creature.pos;
  if (dx != 0) {
    const int32_t c = creature.pos.x, lead = c + dx * h, lead_p = int32_t(point.x) + dx * h;
    // If the leading edge stays in its cell during the step, no cell border is crossed and there
    // is nothing to cut at.
    if ((lead >> 8) == (lead_p >> 8)) return false;
    cut.x = clamp_coord(dx > 0 ? (lead | 255) - h : (lead & ~255) + h);
  } else {
    const int32_t c = creature.pos.y, lead = c + dy * h, lead_p = int32_t(point.y) + dy * h;
    if ((lead >> 8) == (lead_p >> 8)) return false;
    cut.y = clamp_coord(dy > 0 ? (lead | 255) - h : (lead & ~255) + h);
  }
  const int32_t side_heading = ((q + (side == 1 ? 3 : 1)) & 3) * 512;
  // The wall ends here only if the followed side is blocked from the current position and open
  // from the cut.
  if (!probe(creature, route_step(creature, creature.pos, side_heading, step), flags)) return false;
  const Coord3d saved = creature.pos;
  // The probe works from the creature's own position, so the creature is moved to the cut for this
  // one test and put back straight after.
  creature.pos = cut;
  const bool blocked_from_cut = probe(creature, route_step(creature, cut, side_heading, step), flags);
  creature.pos = saved;
  if (blocked_from_cut) return false;
  point = cut;
  // The height is left at 0 for the caller to fill in, as tunnel_wall_ends does; on a false answer
  // the point is untouched.
  point.z = 0;
  return true;
}

int tunnel_blocked_axes(Thing& creature, const Coord3d& point, uint8_t flags) {
  return route_blocked_axes(creature, point, tunnel_probe_wall, flags);
}

// Tests a single step toward the end point, not the whole line. The x and y parts are probed
// separately as well, so a step that would clip a corner is refused.
bool tunnel_straight_clear(Thing& creature, const Coord3d& from, const Coord3d& to, int32_t step,
                           uint8_t flags) {
  const Coord3d one = route_step(creature, from, get_angle_xy(from, to), step);
  if (tunnel_probe_wall(creature, one, flags)) return false;
  if (tunnel_probe_wall(creature, Coord3d{one.x, from.y, one.z}, flags)) return false;
  return !tunnel_probe_wall(creature, Coord3d{from.x, one.y, one.z}, flags);
}

int32_t tunnel_next_wall_direction(Thing& creature, int32_t step, int side, uint8_t flags) {
  return route_next_wall_direction(creature, step, side, tunnel_probe_wall, flags);
}

bool tunnel_wall_ends(Thing& creature, Coord3d& point, int32_t heading, int32_t step, int side,
                      uint8_t flags) {
  const bool ends = route_wall_ends(creature, point, heading, step, side, tunnel_probe_wall, flags);
  if (ends) point.z = uint16_t(get_thing_height_at(creature, point));
  return ends;
}
