#pragma once
// Stand-in for the room look-up that the line tests use, until the rooms are built.
#include "kernel/GameStructure.h"

// The room on the slab under the position's map cell, or none.
Room* room_at_coord(const Coord3d& pos);
