#pragma once
// Helpers for the map tests: a cleared world and a count of the things in use.
#include <cstdint>

#include "kernel/GameStructure.h"

namespace fakes {
// Clears the whole game structure and sets up an empty thing pool.
void reset_world();
int things_in_use();
}  // namespace fakes
