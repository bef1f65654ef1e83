// STAND-INS until kind swaps are built: nothing is swapped.
#include "creatures/kind_swaps.h"

int swap_creature_model(int, int) { return 0; }
void apply_creature_swap(int, int) {}
void reapply_creature_swaps() {}
void reset_creature_swaps() {}
int32_t creature_swap_value(int) { return 0; }
