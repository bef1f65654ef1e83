#pragma once
// Kind swaps: a level script may replace a creature kind's static rows by those of one
// of two new creatures. Swaps are process memory, replayed at every level start and
// undone when the game leaves the level.
#include <cstdint>

// new_creature 1..2, kind 1..31. 1 swapped; 0 refused with a report.
int swap_creature_model(int new_creature, int kind);
void apply_creature_swap(int new_creature, int kind);
void reapply_creature_swaps();
void reset_creature_swaps();
// The swap value of a kind: 0 not swapped, else the new creature.
int32_t creature_swap_value(int kind);
