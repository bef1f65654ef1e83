#pragma once
// Stand-ins for two map collision queries that the line tests use, until the collision
// module is built; it replaces this header and its source.
#include "kernel/thing.h"

// Whether the point lies below the floor or at or above the ceiling of its one cell
// (in cube levels; the solid flag is not consulted).
bool position_in_solid_map(const Coord3d& pos);
// A door on the cell's slab blocks sight unless it is the given thing; else the point
// blocks when it lies in solid map.
bool position_blocked_for_sight(const Coord3d& pos, const Thing* thing);
