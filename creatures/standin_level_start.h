#pragma once
// STAND-INS for the creature services that the level start calls, until the creature
// Parts are built. Each does the least the level start relies on; replace each with
// the real operation.
#include <cstdint>

#include "kernel/thing.h"

// Frees the attack-swipe graphics (Part 4.102): nothing is loaded yet.
void free_swipe_graphics();
// Builds a player's wander list (Part 4.115): the lists stay empty.
void build_wander_list(int player, int list);
// Anger of a reason on a creature that is not annoyed (Part 4.113): nothing changes.
void set_creature_anger_if_not_annoyed(Thing& creature, int reason);
// Applies the level's creature kind swaps again after the creature data is re-read
// (Part 4.108): nothing is swapped yet.
void reapply_creature_swaps();
