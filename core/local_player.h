#pragma once
// Who this machine plays, who the neutral player is and whether the game is played over
// a network: the questions about players that nearly every folder asks. Inline only.
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"

inline bool is_local(int player) { return player == local_player_number; }
// None when the local player number names no player.
inline Player* local_player() { return player_get(local_player_number); }
inline bool network_game() { return (game.header.network_flags & kNetworkGame) != 0; }

// The neutral player's number as initialisation gives it. The game keeps its own copy in
// game.player_numbers, which a structure not set up by initialisation leaves at 0: code
// that must follow the game's copy asks is_neutral, code that means this fixed number asks
// is_neutral_number.
inline int neutral_player() { return kNeutralPlayer; }
inline bool is_neutral_number(int player) { return player == kNeutralPlayer; }
inline bool is_neutral(int player) { return player == game.player_numbers.neutral_player_number; }
