/*
 * Steers a creature along a path of waypoints: a call works out the next point to make for and
 * leaves the moving to its caller. move_record makes the route anew when the target or speed
 * changes, takes up the next waypoint once the creature stands on the subgoal, and then runs one
 * of three states: 1 walks straight, 2 follows a wall, 3 makes for a flush point. Progress is kept
 * in the creature's route record between calls, and it is judged by comparing the creature's
 * position with points given earlier. A blocked straight step typically leads through state 3 to
 * state 2, and coming nearer the subgoal than before leads back to 1.
 */
#include "core/map_coords.h"
#include "world/ariadne.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/distance.h"
#include "core/report_error.h"
#include "rooms/doors.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_path.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "ariadne";
// How far the distance to the subgoal may rise above the best one reached before the route is
// remade: with a best of 3000, 4024 still passes and 4025 does not.
constexpr int32_t kDriftAllowance = 1024;

// Shared working space for the path search. Each new route overwrites it, so init_ariadne_record
// copies the waypoints it keeps into the creature's record.
NavPath ariadne_path;

// The route record where it lies in the control record. The follower works on it in
// place: copying the whole record out and back cost about as much as a step that
// meets no wall. The record's bytes are an array of unsigned char, which may hold an
// object of the packed record type.
AriadneRoute& ariadne_record_in(Person& person) {
  return std::launder(reinterpret_cast<CreatureRoute*>(person.route))->ariadne;
}


// The unnamed last parameter is ignored; it is there to fit the probe type that the shared route
// helpers take.
bool probe_blocked(Thing& creature, const Coord3d& point, uint8_t) {
  return ariadne_path_blocked(creature, point);
}

// The best distance only falls during a leg, so it serves both as the base of the drift test and
// as the mark to beat for leaving a wall.
void keep_best(AriadneRoute& a, int32_t d) {
  if (d < a.best_distance) a.best_distance = d;
}

// Heights are left out and the match is exact, so a step that ends a leg must land on the very
// point and not merely near it.
bool on_xy(const Coord3d& a, const Coord3d& b) { return a.x == b.x && a.y == b.y; }

int32_t approx(const Coord3d& a, const Coord3d& b) { return int32_t(approx_distance_2d(a, b)); }

// A point the creature may step onto, at the height it would stand at there (as
// route_step gives it), and whether ariadne_path_blocked holds for it. A step
// within one row or column of cells, as most are, takes both from one walk of the
// footprint at the point (kept for the move step, which mostly puts the creature
// there), and the floor under the creature only when the point is in its way.
struct Step {
  Coord3d point;
  bool blocked;
};

Step probe_step(Thing& creature, const Coord3d& xy) {
  Step s{Coord3d{xy.x, xy.y, 0}, false};
  if (!path_within_row_or_column(creature.pos, s.point)) {
    // The height goes in before the test, because the step is judged at the height the creature
    // would stand at there.
    s.point.z = uint16_t(get_thing_height_at(creature, s.point));
    s.blocked = ariadne_path_blocked(creature, s.point);
    return s;
  }
  const FootprintCells cells = kept_footprint_cells_at(creature, s.point);
  s.point.z = footprint_height(creature, cells, 0);
  s.blocked = footprint_collides(creature, cells, s.point.z) &&
              footprint_blocks_step(creature, cells, kept_footprint_cells_at(creature, creature.pos).floor);
  return s;
}

Coord3d step_xy_towards(const Thing& creature, const Coord3d& to, int32_t length) {
  return route_step_xy(creature.pos, get_angle_xy(creature.pos, to), length);
}

// The result is a set of bits: 1 where x is blocked, 2 where y is, and 4 for a corner, where
// flushing moves both axes.
int ariadne_blocked_axes(Thing& creature, const Coord3d& p) {
  return route_blocked_axes(creature, p, probe_blocked, 0);
}

// P with each blocked axis (4: both) moved flush against the creature's cell boundary.
Coord3d ariadne_flush_position(const Thing& creature, const Coord3d& p, int axes) {
  return route_flush_position(creature, p, axes);
}

// Makes the route anew towards the stored target: 0, or 3 when that fails.
int remake(Thing& creature, AriadneRoute& a) {
  // A copy is needed: init_ariadne_record clears the record before it reads its target argument,
  // so a reference to a.target would arrive as zero.
  const Coord3d target = a.target;
  return init_ariadne_record(creature, a, target, a.speed, a.ignore_doors) == 0 ? kAriadneMoving
                                                                                : kAriadneFailed;
}

// Sends the creature to the flush point first. at_flush says what happens on arrival: 1 chooses a
// wall side, 2 carries on along the wall already being followed. Callers may pass a.next itself as
// `blocked`, so it must be read for both the flush point and blocked_step before a.next is
// overwritten.
void go_flush(Thing& creature, AriadneRoute& a, const Coord3d& blocked, uint8_t at_flush) {
  a.flush_point = ariadne_flush_position(creature, blocked, ariadne_blocked_axes(creature, blocked));
  a.blocked_step = blocked;
  a.next = a.flush_point;
  a.state = 3;
  a.at_flush = at_flush;
}

// Callers take a negative heading as the end of wall following.
int32_t ariadne_next_wall_direction(Thing& creature, const AriadneRoute& a) {
  return route_next_wall_direction(creature, a.speed, a.wall_side, probe_blocked, 0);
}

// `point` goes in as the step along the wall; on true the callers use what it then holds as the
// place to stop at.
bool ariadne_wall_ends(Thing& creature, const AriadneRoute& a, int32_t heading, Coord3d& point) {
  return route_wall_ends(creature, point, heading, a.speed, a.wall_side, probe_blocked, 0);
}

// Walks along the wall both ways from the creature and counts the steps until the way
// towards `a_dir` opens; the side that opens sooner wins, the first on a tie.
HeadingSide ariadne_pick_side_by_trial(Thing& creature, AriadneRoute& a, int32_t a_dir) {
  static const int16_t kLeftOf[4] = {1536, 0, 512, 1024};
  static const int16_t kRightOf[4] = {512, 1024, 1536, 0};
  // Headings run to 2048 for a full turn, so this is the quarter: a_dir 512 gives 1, and the
  // trials start at 0 with side 2 and at 1024 with side 1.
  const int q = (a_dir >> 9) & 3;
  const HeadingSide trials[2] = {{kLeftOf[q], 2}, {kRightOf[q], 1}};
  // A wider creature gets a longer trial: a table value of 1024 allows 4 steps. The width is
  // capped at 768 before it indexes the table.
  const int max_steps = int(creature_footprint_table[std::min<uint32_t>(creature.solid_width, 768)]) / 512 + 2;
  // The trial walks the real creature and borrows the record's speed and side, since the wall
  // helpers read them there. All four values must be put back before returning.
  const Coord3d saved_pos = creature.pos;
  const uint16_t saved_heading = creature.heading;
  const int16_t saved_speed = a.speed;
  const uint8_t saved_side = a.wall_side;
  int steps[2] = {max_steps, max_steps};
  // Both trials step one cell at a time whatever the creature's real speed, so their counts can be
  // compared.
  a.speed = 256;
  for (int i = 0; i < 2; ++i) {
    creature.pos = saved_pos;
    creature.heading = uint16_t(trials[i].heading);
    a.wall_side = trials[i].side;
    for (int s = 1; s <= max_steps; ++s) {
      const int32_t heading = ariadne_next_wall_direction(creature, a);
      if (heading == a_dir || heading < 0) {
        steps[i] = s;
        break;
      }
      creature.heading = uint16_t(heading);
      Coord3d p = route_step(creature, creature.pos, heading, 256);
      const bool ends = ariadne_wall_ends(creature, a, heading, p);
      // The creature keeps its own height during the trial; only x and y follow the wall.
      creature.pos = Coord3d{p.x, p.y, creature.pos.z};
      if (ends) {
        steps[i] = s;
        break;
      }
    }
  }
  creature.pos = saved_pos;
  creature.heading = saved_heading;
  a.speed = saved_speed;
  a.wall_side = saved_side;
  return steps[1] < steps[0] ? trials[1] : trials[0];
}

// Turns a blocked step into a wall to follow. a.blocked_step must be set beforehand, as it tells
// which way the creature was heading when it was stopped.
void ariadne_choose_wall_side(Thing& creature, AriadneRoute& a) {
  if (a.speed == 0) report_error(kModule, __LINE__, "Ariadne Speed == 0");
  const Coord3d& c = creature.pos;
  const Coord3d b = a.blocked_step;
  const int xb = c.x <= b.x, yb = c.y <= b.y;
  const int xs = c.x <= a.subgoal.x, ys = c.y <= a.subgoal.y;
  const int dd = std::abs(int32_t(a.subgoal.x) - int32_t(c.x)) < std::abs(int32_t(a.subgoal.y) - int32_t(c.y));
  // The record holds ten waypoints, so the index is kept to 9 at most.
  const int k = std::min<int>(a.current, 9);
  const int32_t wx = a.waypoints[k][0], wy = a.waypoints[k][1];
  const int32_t h = creature_half_footprint(creature);
  const int axes = ariadne_blocked_axes(creature, b);
  HeadingSide pick;
  if (axes & 1) {
    // A waypoint level with the creature, within half its footprint, favours neither way along the
    // wall, so both are tried out. With y 5000 and a half footprint of 128 that means waypoint y
    // from 4872 to 5128. Farther off, the table decides: xb 1 and ys 0 pick entry 2.
    if (wy >= int32_t(c.y) - h && wy <= int32_t(c.y) + h) pick = ariadne_pick_side_by_trial(creature, a, xs ? 512 : 1536);
    else pick = vertical_wall_table[xb * 2 + ys];
  } else if (axes & 2) {
    if (wx >= int32_t(c.x) - h && wx <= int32_t(c.x) + h) pick = ariadne_pick_side_by_trial(creature, a, ys ? 1024 : 0);
    else pick = horizontal_wall_table[yb * 2 + xs];
  } else if (axes & 4) {
    // At a corner the longer of the two distances to the subgoal breaks the choice: yb 1, xb 0 and
    // dd 1 pick entry 5.
    pick = corner_table[(yb * 2 + xb) * 2 + dd];
  } else {
    // Nothing is blocked after all, so the creature stands for this step and goes straight from
    // the next.
    a.state = 1;
    a.next = creature.pos;
    return;
  }
  a.state = 2;
  a.wall_side = pick.side;
  a.wall_heading = uint16_t(pick.heading);
  a.next = route_step(creature, creature.pos, pick.heading, a.speed);
  // Remembered so that ariadne_step_wall can tell when following the wall has led back to where it
  // began.
  a.manoeuvre_start = creature.pos;
  a.manoeuvre_heading = uint16_t(pick.heading);
  Coord3d cut = a.next;
  // The wall may end within the very first step. The creature then stops at the cut point, and
  // at_flush 2 makes it look for the next wall heading there.
  if (ariadne_wall_ends(creature, a, pick.heading, cut)) {
    a.flush_point = cut;
    a.next = cut;
    a.state = 3;
    a.at_flush = 2;
  } else if (ariadne_path_blocked(creature, a.next)) {
    // The creature keeps facing along the wall while it makes for the flush point.
    const Coord3d along = a.next;
    go_flush(creature, a, along, 1);
    a.next = along;
  }
}

// Decides the state for a new leg. When the way is open it sets state 1 and leaves a.next alone;
// ariadne_step_straight works out the step itself.
void ariadne_start_straight(Thing& creature, AriadneRoute& a) {
  // Standing on the subgoal there is no direction to step in; the next call moves on.
  if (on_xy(creature.pos, a.subgoal)) {
    a.state = 1;
    return;
  }
  const Step step = probe_step(creature, step_xy_towards(creature, a.subgoal, a.speed));
  const Coord3d& st = step.point;
  if (step.blocked) {
    const int axes = ariadne_blocked_axes(creature, st);
    // A door is not walked round: the state becomes 1 and the creature keeps heading for it.
    if (!creature_touches_door(creature, st, axes & 3)) {
      const Coord3d f = ariadne_flush_position(creature, st, axes);
      // If flushing would not move the creature along a blocked axis, it already stands against
      // the wall and can choose a side at once. Otherwise it closes the gap first and chooses on
      // arrival.
      if (((axes & 1) && f.x == creature.pos.x) || ((axes & 2) && f.y == creature.pos.y)) {
        a.blocked_step = st;
        ariadne_choose_wall_side(creature, a);
        a.chose_at_start = 1;
      } else {
        a.flush_point = f;
        a.blocked_step = st;
        a.next = f;
        a.state = 3;
        a.at_flush = 1;
      }
      return;
    }
  }
  a.state = 1;
}

int ariadne_step_straight(Thing& creature, AriadneRoute& a) {
  const int32_t d = approx(creature.pos, a.subgoal);
  // The sum is taken in 64 bits so that a large best distance cannot overflow.
  if (int64_t(d) > int64_t(a.best_distance) + kDriftAllowance) {
    a.next = creature.pos;
    // The new route keeps its own best distance: folding in this distance to the old
    // subgoal would make a first waypoint farther off than it a drift on every call,
    // and the creature would stand still remaking its route.
    return remake(creature, a);
  }
  // Within one step the subgoal itself is the next point, so that the exact arrival test can
  // succeed: at speed 256, a distance of 200 goes to the subgoal and 300 takes a full step towards
  // it.
  const Step step = probe_step(creature, d <= a.speed ? a.subgoal : step_xy_towards(creature, a.subgoal, a.speed));
  a.next = step.point;
  keep_best(a, d);
  if (!step.blocked) return kAriadneMoving;
  // After a change in navigation a blocked step may mean that the path is out of date, so a new
  // route is made before any wall is followed.
  if (a.replan) return remake(creature, a);
  if (!creature_touches_door(creature, a.next, ariadne_blocked_axes(creature, a.next) & 3))
    go_flush(creature, a, a.next, 1);
  return kAriadneMoving;
}

int step_to_flush_point(Thing& creature, AriadneRoute& a) {
  // The flush point is tested again on each call, since the map may have changed since it was
  // chosen.
  if (ariadne_path_blocked(creature, a.flush_point)) return remake(creature, a);
  keep_best(a, approx(creature.pos, a.subgoal));
  if (!on_xy(creature.pos, a.flush_point)) {
    a.next = a.flush_point;
    return kAriadneMoving;
  }
  if (a.at_flush == 1) {
    ariadne_choose_wall_side(creature, a);
  } else if (a.at_flush == 2) {
    const int32_t heading = ariadne_next_wall_direction(creature, a);
    if (heading < 0) {
      ariadne_start_straight(creature, a);
      return kAriadneMoving;
    }
    a.wall_heading = uint16_t(heading);
    a.next = route_step(creature, creature.pos, heading, a.speed);
    a.state = 2;
  } else {
    report_error(kModule, __LINE__, "Unknown Manoeuvre state");
  }
  return kAriadneMoving;
}

bool between(int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Whether the step from the creature to the next point passes the manoeuvre's start.
bool passes_manoeuvre_start(const Thing& creature, const AriadneRoute& a) {
  const Coord3d& c = creature.pos;
  const Coord3d& n = a.next;
  const Coord3d& s = a.manoeuvre_start;
  if (c.x == n.x && c.x == s.x && between(s.y, c.y, n.y)) return true;
  return c.y == n.y && c.y == s.y && between(s.x, c.x, n.x);
}

// The wall step to a.next, which is blocked or not as `blocked` says.
int judge_wall_step(Thing& creature, AriadneRoute& a, bool blocked, uint8_t at_flush) {
  if (!blocked) return kAriadneMoving;
  if (a.replan) return remake(creature, a);
  go_flush(creature, a, a.next, at_flush);
  return kAriadneMoving;
}

int ariadne_step_wall(Thing& creature, AriadneRoute& a) {
  const int32_t d = approx(creature.pos, a.subgoal);
  if (int64_t(d) > int64_t(a.best_distance) + kDriftAllowance) {
    a.next = creature.pos;
    return remake(creature, a);
  }
  // Close enough to finish the leg, the creature leaves the wall for the subgoal. If that is
  // blocked, at_flush 1 has a side chosen afresh.
  if (d <= a.speed) {
    const Step step = probe_step(creature, a.subgoal);
    a.next = step.point;
    return judge_wall_step(creature, a, step.blocked, 1);
  }
  // Until the creature has turned to face along the wall, the point from the earlier call stands.
  if (get_angle_difference(creature.heading, a.wall_heading) != 0) return kAriadneMoving;
  // The creature is not where the last wall step should have put it, so the wall state no longer
  // fits its position and the leg starts again.
  if (!on_xy(creature.pos, a.next)) {
    ariadne_start_straight(creature, a);
    return kAriadneMoving;
  }
  // The wall is left only when the creature is nearer the subgoal than its best so far; leaving
  // sooner could send it back to the same wall. It tries x alone, then y alone, then the direct
  // step, each at most one speed long: a dx of -700 at speed 256 becomes -256, while 40 stays 40.
  if (d < a.best_distance) {
    const int32_t dx = int32_t(a.subgoal.x) - creature.pos.x, dy = int32_t(a.subgoal.y) - creature.pos.y;
    const int32_t sx = std::clamp<int32_t>(dx, -a.speed, a.speed), sy = std::clamp<int32_t>(dy, -a.speed, a.speed);
    const Coord3d tries[3] = {Coord3d{clamp_coord(creature.pos.x + sx), creature.pos.y, 0},
                              Coord3d{creature.pos.x, clamp_coord(creature.pos.y + sy), 0},
                              step_xy_towards(creature, a.subgoal, a.speed)};
    for (const Coord3d& t : tries) {
      // With no distance left on an axis that try would be no move at all, and would pass as an
      // open step.
      if (t.x == creature.pos.x && t.y == creature.pos.y) continue;
      const Step step = probe_step(creature, t);
      if (step.blocked) continue;
      a.best_distance = d;
      a.next = step.point;
      a.state = 1;
      return kAriadneMoving;
    }
    ariadne_start_straight(creature, a);
    return kAriadneMoving;
  }
  const int32_t heading = ariadne_next_wall_direction(creature, a);
  if (heading < 0) {
    ariadne_start_straight(creature, a);
    return kAriadneMoving;
  }
  const Step step = probe_step(creature, route_step_xy(creature.pos, heading, a.speed));
  a.next = step.point;
  // The end of the wall is looked for in a copy, so a.next stays the probed step that step.blocked
  // describes if the wall goes on.
  Coord3d cut = a.next;
  if (heading == creature.heading && ariadne_wall_ends(creature, a, heading, cut)) {
    a.next = cut;
    a.flush_point = cut;
    a.state = 3;
    a.at_flush = 2;
    return kAriadneMoving;
  }
  a.wall_heading = uint16_t(heading);
  // Back at the start without getting nearer, the creature would circle for good, so it stands and
  // makes a new route.
  if (passes_manoeuvre_start(creature, a)) {
    a.next = creature.pos;
    return remake(creature, a);
  }
  return judge_wall_step(creature, a, step.blocked, 2);
}

int move_record(Thing& creature, AriadneRoute& a, const Coord3d& target, int32_t speed,
                Coord3d& next, int ignore_doors) {
  // Cleared here so that, after the call to init_ariadne_record below, it tells of a wall chosen
  // in this call.
  a.chose_at_start = 0;
  if (target.x != a.target.x || target.y != a.target.y || speed != a.speed) {
    if (init_ariadne_record(creature, a, target, speed, ignore_doors) != 0) return kAriadneNoRoute;
    // A wall chosen while making the route already gives the next point. Running the wall state
    // now would find the creature not yet on that point and could drop the wall.
    if (a.chose_at_start) {
      next = a.next;
      return kAriadneMoving;
    }
  }
  if (on_xy(creature.pos, a.subgoal)) {
    bool remade = false, remade_ok = true, index_ok = a.current < a.held;
    if (index_ok) {
      a.current = uint8_t(a.current + 1);
      if (a.current == a.held) {
        // The path was longer than the record. With 14 waypoints, 10 are held, and on reaching the
        // tenth the rest is found by a new route to the same target.
        if (a.total > a.held) {
          remade = true;
          remade_ok = remake(creature, a) == kAriadneMoving;
        } else {
          // Clearing the target makes a later call for the same place, unless that is (0, 0),
          // build a new route.
          a.target = Coord3d{0, 0, 0};
          a.next = creature.pos;
          next = a.next;
          return kAriadneArrived;
        }
      } else {
        a.subgoal = ariadne_waypoint_subgoal(creature, a, a.current);
        // The best distance belongs to one subgoal, so it starts again with each leg; the old one
        // would soon read as drift.
        a.best_distance = approx(creature.pos, a.subgoal);
      }
    }
    if ((remade && !remade_ok) || !index_ok) {
      if (init_ariadne_record(creature, a, target, speed, ignore_doors) != 0) return kAriadneFailed;
    } else {
      ariadne_start_straight(creature, a);
    }
  }
  int result;
  switch (a.state) {
    case 1: result = ariadne_step_straight(creature, a); break;
    case 2: result = ariadne_step_wall(creature, a); break;
    case 3: result = step_to_flush_point(creature, a); break;
    // A record without a usable state, such as one just cleared, fails here.
    default: result = kAriadneFailed; break;
  }
  next = a.next;
  return result;
}

}  // namespace

bool ariadne_path_blocked(Thing& creature, const Coord3d& point) {
  const uint16_t z = creature.pos.z;
  // The step is judged from the floor under the creature and not from its present height, which is
  // put back afterwards.
  creature.pos.z = uint16_t(get_floor_height_under_thing_at(creature, creature.pos));
  const bool blocked = thing_path_blocked(creature, point);
  creature.pos.z = z;
  return blocked;
}

Coord3d ariadne_waypoint_subgoal(const Thing& creature, const AriadneRoute& a, int k) {
  Coord3d p{a.waypoints[k][0], a.waypoints[k][1], 0};
  // The path's last waypoint is the true goal and stays exact; earlier ones are moved clear of the
  // cell line they hug. When a path is longer than the record, the last one held is still moved.
  if (k != a.total - 1) {
    const int32_t h = creature_half_footprint(creature);
    auto clear = [h](int32_t v) -> uint16_t {
      // Finds a line one unit away on either side. With a half footprint of 128, 1023 becomes 895
      // and 1025 becomes 1152, while 1024 stays.
      const int32_t line = (v + 1) & ~255;
      switch (v - line) {
        case -1: return clamp_coord(line - (h + 1));
        case 1: return clamp_coord(line + h);
        default: return uint16_t(v);
      }
    };
    p.x = clear(p.x);
    p.y = clear(p.y);
  }
  p.z = uint16_t(get_thing_height_at(creature, p));
  return p;
}

int init_ariadne_record(Thing& creature, AriadneRoute& a, const Coord3d& target, int32_t speed,
                        int ignore_doors) {
  std::memset(&a, 0, sizeof a);
  a.start = creature.pos;
  a.target = target;
  // Already there, the record gets a single waypoint under the creature, so move_record reports
  // arrival in the same call.
  if (on_xy(creature.pos, target)) {
    a.waypoints[0][0] = creature.pos.x;
    a.waypoints[0][1] = creature.pos.y;
    a.held = 1;
    a.total = 1;
    a.subgoal = creature.pos;
    a.next = creature.pos;
  } else {
    set_creature_route_filters(creature, ignore_doors);
    path_init8(ariadne_path, creature.pos.x, creature.pos.y, target.x, target.y, -2,
               creature_size_class(creature));
    // Reset before the early return below, so that the setting does not carry over into a later
    // search even when this one fails.
    nav_may_cross_hazard = 0;
    // The speed in the record is still 0 here, so the next move at a nonzero speed tries to make
    // the route again.
    if (ariadne_path.count <= 0) return kAriadneNoRoute;
    const int count = std::min(ariadne_path.count, NAV_WAYPOINTS_MAX);
    a.held = uint8_t(std::min(count, 10));
    a.total = uint8_t(std::min(count, 255));
    for (int i = 0; i < a.held; ++i) {
      a.waypoints[i][0] = uint16_t(ariadne_path.waypoints[i].x);
      a.waypoints[i][1] = uint16_t(ariadne_path.waypoints[i].y);
    }
    a.ignore_doors = uint8_t(ignore_doors ? 1 : 0);
    a.next = creature.pos;
    a.speed = int16_t(speed);
    // Needs the waypoints and a.total filled in, as the total tells whether the first waypoint is
    // also the last.
    a.subgoal = ariadne_waypoint_subgoal(creature, a, 0);
    a.best_distance = approx(creature.pos, a.subgoal);
  }
  ariadne_start_straight(creature, a);
  return 0;
}

int init_ariadne_route(Thing& creature, const Coord3d& target, int32_t speed, int ignore_doors) {
  Person* person = person_of(creature);
  if (!person) return kAriadneNoRoute;
  return init_ariadne_record(creature, ariadne_record_in(*person), target, speed, ignore_doors);
}

int ariadne_move(Thing& creature, const Coord3d& target, int32_t speed, Coord3d& next,
                 int ignore_doors) {
  Person* person = person_of(creature);
  if (!person) return kAriadneFailed;
  return move_record(creature, ariadne_record_in(*person), target, speed, next, ignore_doors);
}

int follow_route(Thing& creature, const Coord3d& target, Coord3d& next, int32_t speed,
                 int ignore_doors) {
  // The flag does not drop the route at once: the creature keeps walking it and remakes it when a
  // step is blocked. Making a route clears the flag along with the rest of the record.
  if (game.level_values.routes_changed) {
    if (Person* person = person_of(creature)) ariadne_record_in(*person).replan = 1;
  }
  return ariadne_move(creature, target, speed, next, ignore_doors);
}
