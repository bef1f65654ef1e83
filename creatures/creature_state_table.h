#pragma once
// The static columns of the creature state table (creatures/creature_states.h).
#include "creatures/creature_states.h"

extern const CreatureStateInfo creature_state_table[kCreatureStateRows];
