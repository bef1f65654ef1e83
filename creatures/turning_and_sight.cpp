/*
 * Turns creatures, sets their speed and tests what they see or reach, with limits from their
 * kind's stats. The turn functions all end in creature_turn_to_angle, which makes one bounded
 * step, so callers repeat the call until it gives 0. Sight is tried to the target's position first
 * and to its top only if that is blocked.
 */
#include "creatures/turning_and_sight.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/line_of_sight.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map.h"

namespace {

const CreatureStats& stats_of(const Thing& creature) {
  // A model past the table falls back to row 0, which keeps the index in range.
  return game.creature_stats[creature.model < kCreatureKinds ? creature.model : 0];
}

Coord3d raised(const Coord3d& pos, int32_t height) {
  return Coord3d{pos.x, pos.y, uint16_t(pos.z + height)};
}

Coord3d eye_point(const Thing& creature) { return raised(creature.pos, stats_of(creature).eye_height); }

// The plain test, used by creatures that may cross hazards or stand on one.
int plain_sight(const Coord3d& eye, const Coord3d& at, const Thing& target) {
  if (target.thing_class == kThingDoor) return line_of_sight_3d_to_door(eye, at, &target) ? 1 : 0;
  return line_of_sight_3d(eye, at) ? 1 : 0;
}

// The hazard-aware test: 2 when the line reaches hazard floor before the target.
int hazard_sight(const Coord3d& eye, const Coord3d& at, const Thing& target, int owner) {
  if (target.thing_class == kThingDoor) return line_of_sight_3d_nav_to_door(eye, at, &target);
  return line_of_sight_3d_for_player(eye, at, owner);
}

}  // namespace

int32_t creature_turn_to_angle(Thing& creature, int32_t angle) {
  const int32_t difference = get_angle_difference(creature.heading, angle);
  const int32_t direction = get_turn_direction(creature.heading, angle);
  // Taking the smaller value prevents overshoot. With heading 2000, angle 100, rate 64 and
  // direction 1, the difference is 148, the heading becomes 2064 & 2047 = 16, and 84 remains.
  const int32_t step = std::min<int32_t>(stats_of(creature).max_turn_rate, difference);
  creature.heading = uint16_t((creature.heading + step * direction) & 2047);
  return get_angle_difference(creature.heading, angle);
}

int32_t creature_turn_to_pos(Thing& creature, const Coord3d& pos) {
  return creature_turn_to_angle(creature, get_angle_xy(creature.pos, pos));
}

int32_t creature_turn_away_from(Thing& creature, const Coord3d& pos) {
  // 1024 is half of the 2048-step circle: 1500 becomes 2524 & 2047 = 476.
  return creature_turn_to_angle(creature, (get_angle_xy(creature.pos, pos) + 1024) & 2047);
}

void creature_set_speed(Thing& creature, int32_t speed) {
  Person* person = person_of(creature);
  // Without a Person there is nowhere to keep a speed, so the call has no effect.
  if (person == nullptr) return;
  person->move_speed = int16_t(std::clamp<int32_t>(int16_t(speed), -256, 256));
  person->person_state_flags |= kPersonSpeedSet;
}

// Unlike creature_can_see, this takes no account of doors or hazard floor.
int creature_sees_thing(const Thing& creature, const Thing& target) {
  const Coord3d eye = eye_point(creature);
  if (line_of_sight_3d(eye, target.pos)) return 1;
  return line_of_sight_3d(eye, raised(target.pos, target.solid_height)) ? 1 : 0;
}

int creature_can_see(const Thing& creature, const Thing& target) {
  const Coord3d eye = eye_point(creature);
  const Coord3d feet = target.pos;
  const Coord3d top = raised(target.pos, target.solid_height);
  if (creature_can_cross_hazard_floor(creature) || position_has_hazard_floor(creature.pos)) {
    if (plain_sight(eye, feet, target)) return 1;
    return plain_sight(eye, top, target);
  }
  const int at_feet = hazard_sight(eye, feet, target, creature.owner);
  // A 2 at the feet is already an answer, so the top is not tried for a 1.
  if (at_feet > 0) return at_feet;
  return hazard_sight(eye, top, target, creature.owner);
}

int creature_stat_reaches(const Thing& creature, int32_t distance) {
  // The division drops the remainder: a reach of 3 covers distances up to 1023.
  return distance / 256 <= stats_of(creature).melee_reach ? 1 : 0;
}
