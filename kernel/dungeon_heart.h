#pragma once
// The dungeon heart's pulse and destruction, the decay of a fallen dungeon, and the
// sight-of-evil object.
#include "core/thing.h"

// Per-model and per-state updates: 1 to go on, 0 or −1 when the object was freed.
int update_dungeon_heart(Thing& heart);

int update_sight_object(Thing& object);

void update_heart_destruction(Thing& heart);
void dungeon_destruction_update();
void destroy_dungeon_slab(int slab_x, int slab_y, int owner);
