#pragma once
// A player's work states, each a tool the pointer can be: the hand, a room to build, a
// trap or door to place, the sell tool, a power to cast, the creature query. A work
// state's turn reads only the player's packet (pointer, target kind, button bits, the two
// binding bits), never the packet action, and runs on every machine alike; a step that
// used a button bit clears it in the packet so later steps of the turn do not see it.
#include <cstdint>

void process_player_work_state(int player);

// The power level a cast is given for a charge: charge / 4, at most 8.
int power_level_of_charge(int32_t charge);
