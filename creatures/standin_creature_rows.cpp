/*
 * Answers from constants and its arguments, without reading a table; only lava damage looks at the
 * kind.
 */
#include "creatures/standin_creature_rows.h"

// A negative odd kind leaves remainder -1, so it takes 0, as an even one does.
int creature_lava_damage(int kind) { return kind % 2 == 1 ? 4 : 0; }
int creature_bleeds(int) { return 1; }
int creature_foot_type(int) { return 0; }
int creature_corpse_anger(int, int) { return 0; }
int shot_flight_sample(int) { return 0; }
int shot_life_counts_down(int) { return 1; }
