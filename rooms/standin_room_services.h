#pragma once
// STAND-INS for the services of rooms, dungeons and powers that thing storage, thing
// creation, the game turn and the win/lose code call, until that code exists.
// Each does the least its caller relies on; replace each with the real operation.
#include <cstdint>

#include "kernel/thing.h"

// Per-turn updates: nothing happens.
void process_player_research(int player);
void process_manufacture(int player);

// Level numbers 100 to 105 are the bonus levels.
bool is_bonus_level(uint32_t level);

void reveal_whole_map(int player);
