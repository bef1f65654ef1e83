// STAND-INS for the creature services of the level start (see the header).
#include "creatures/standin_level_start.h"

void free_swipe_graphics() {}

void build_wander_list(int, int) {}

void set_creature_anger_if_not_annoyed(Thing&, int) {}

void reapply_creature_swaps() {}
