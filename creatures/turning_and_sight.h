#pragma once
// A creature's body: turning by at most its kind's turn speed, its forward speed, its
// melee reach, and line-of-sight tests from its eyes to a target's feet and top.
#include <cstdint>

#include "core/thing.h"

// Each gives the angle still to turn, 0..1024.
int32_t creature_turn_to_pos(Thing& creature, const Coord3d& pos);
int32_t creature_turn_away_from(Thing& creature, const Coord3d& pos);
int32_t creature_turn_to_angle(Thing& creature, int32_t angle);
// move_speed := speed clamped to -256..256; flags the speed as set this turn.
void creature_set_speed(Thing& creature, int32_t speed);
int creature_sees_thing(const Thing& creature, const Thing& target);
// 0 blocked, 1 seen, 2 seen only across hazard floor.
int creature_can_see(const Thing& creature, const Thing& target);
int creature_stat_reaches(const Thing& creature, int32_t distance);
