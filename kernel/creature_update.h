#pragma once
// A creature's turn, in its fixed order: death on a door cell, armageddon, instance and
// statistics, the state machine, velocity and the move step, the floor under it, lava,
// disease and the per-turn counters.
#include "core/thing.h"

int update_creature(Thing& creature);

// The creature steps of update_creature.
// Needs, combat, the group, the legal-state check, pick-ups around it, then its state's
// own process: 1 when that process gives -1, else 0.
int process_creature_state(Thing& creature);
void process_creature_disease(Thing& creature);
void count_creature_statistics(Thing& creature);
void leave_creature_footprints(Thing& creature);
void creature_steps_on_corpse(Thing& creature);
