#pragma once
// STAND-IN for the point search of creatures in rooms, until it is built: the room's
// centre cell, for any room that has slabs.
#include "kernel/GameStructure.h"

int find_first_point_in_room_for_creature(const Thing& thing, const Room& room, Coord3d* point);
