#pragma once
// STAND-INS for the door services that collision and movement call, until doors are
// built (the least those callers rely on).
#include <cstdint>

#include "kernel/thing.h"

// 1 when the door is unlocked, the thing is a creature and the owners are the same.
int door_passable_by(const Thing& door, const Thing& thing);
// 1 when the creature's box at the position reaches a door cell on its leading edge
// along a flagged axis (1 x, 2 y).
int creature_touches_door(const Thing& creature, const Coord3d& pos, int axes);
// Looks along the leading edge of the box for a door cell in the blocked axes and
// records it as the creature's door cell; gives the cell number + 1, or 0.
int creature_blocked_by_door(Thing& creature, const Coord3d& pos, int mask);
