// STAND-IN until the effect-element kinds carry their floor reactions: no element
// reacts to the floor.
#include "creatures/effects.h"

const FloorReaction* effect_element_floor_reaction(int, int) { return nullptr; }
