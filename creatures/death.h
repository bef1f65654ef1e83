#pragma once
// Death: the accounting of a kill, knocking out instead of killing, resurrection at the
// lair, and the remains (a corpse, effect columns, spilt gold) or none. The dead list
// is a 64-entry ring per dungeon.
#include "core/thing.h"

// Always 1. A killer player of -1 means none.
int kill_creature(Thing& victim, Thing* killer, int killer_player, int no_remains, int credited,
                  int never_imprison);
void make_creature_remains(Thing& victim, int no_remains);
Thing* creature_to_corpse(Thing& creature, int corpse_mode);
void dungeon_dead_list_remove(int dungeon, int kind, int level);
