#pragma once
// Test doubles for thing creation and freeing while the kernel's own are not built.
#include <cstdint>

#include "kernel/GameStructure.h"

namespace fakes {
// Slab-change rule and liquid flag per object model.
extern uint8_t slab_change_rule[256];
extern uint8_t liquid_flag[256];
extern int effects_created;
extern int last_effect_kind;
// Clears the whole game structure and the fakes' tables.
void reset_world();
int things_in_use();
}  // namespace fakes
