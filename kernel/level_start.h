#pragma once
// Starting a level: the level's files are
// read and checked once before anything of the running game is changed, so that a
// level whose files are missing or malformed refuses to start and never half-starts.
#include <cstdint>

#include "kernel/level_files.h"

// The kind of the game being played.
extern uint8_t game_kind;
inline constexpr uint8_t kGameKindOnePlayer = 2;
inline constexpr uint8_t kGameKindReplay = 3;
inline constexpr uint8_t kGameKindNetwork = 5;
inline uint8_t current_game_kind() { return game_kind; }

// Reads and checks the level's files; true when the level can start.
bool prepare_level_files(int32_t level);
// The level map and script from the files prepared for the level (read again when
// another level was prepared).
bool load_level_map_prepared(int32_t level);
int load_level_script_prepared(int32_t level);
void prescan_prepared_script(int32_t level);
// Forgets the prepared files.
void release_level_files();
