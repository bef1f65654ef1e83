#pragma once
// STAND-INS for the creature services that the level start calls, until the creature
// code exists. Each does the least the level start relies on; replace each with
// the real operation.
#include <cstdint>

#include "kernel/thing.h"

// Frees the attack-swipe graphics: nothing is loaded yet.
void free_swipe_graphics();
// Builds a player's wander list: the lists stay empty.
void build_wander_list(int player, int list);
// Anger of a reason on a creature that is not annoyed: nothing changes.
void set_creature_anger_if_not_annoyed(Thing& creature, int reason);
// Applies the level's creature kind swaps again after the creature data is re-read:
// nothing is swapped yet.
void reapply_creature_swaps();
