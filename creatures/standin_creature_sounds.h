#pragma once
// STAND-INS for what the footsteps need of the creature code, until the creature
// record names its footstep byte and the walk animation is tracked.
#include <cstdint>

#include "kernel/thing.h"

// The creature's footstep state: the step counter in bits 0-4, the variant in
// bits 5-7. Machine-local: only the sound layer reads or writes it.
uint8_t creature_footstep_state(const Thing& creature);
void set_creature_footstep_state(Thing& creature, uint8_t state);

// 1 when the walk animation has just reached frame 1, 2 at frame 4, else 0.
int creature_walk_frame_reached(const Thing& creature);
