/*
 * Keeps no state: set_player_instance reports 1 and leaves the player unchanged.
 */
#include "creatures/standin_startup_creatures.h"

void reset_creature_swaps() {}
int set_player_instance(Player&, int, int) { return 1; }
