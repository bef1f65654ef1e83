#pragma once
// Helpers for the map tests: a cleared world, a count of the things in use and doors.
#include <cstdint>

#include "core/GameStructure.h"

namespace fakes {
// Clears the whole game structure and sets up an empty thing pool.
void reset_world();
int things_in_use();
// A door thing on cell (cx, cy), linked into the map so the slab look-up finds it.
Thing& place_door(int cx, int cy, int owner, uint8_t locked);
}  // namespace fakes
