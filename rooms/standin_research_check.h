#pragma once
// STAND-INS for the research questions that sending creatures to a research room asks,
// until research is built.
#include "kernel/thing.h"

// The creature's kind has research skill (its CREATURE research value is non-zero).
int creature_research_skill(const Thing& creature);
// Whether the creature can research now: its kind has skill and its owner has a
// current research item.
int creature_can_research(const Thing& creature);
