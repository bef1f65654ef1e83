#pragma once
// STAND-INS for kernel services of other parts that loading a game calls (level start,
// level and player initialisation, level files, start-up), until they are built.
#include <cstdint>

// Starts the level that game.level_campaign.current_level names as a new game.
void network_start_game();
void reset_texture_animation();
void clear_map_flags();
// Loads "TMAPA%03d.dat" for the level's texture set.
void load_texture_set_file();
// The moon phase computed at start-up (-1 new moon, 0 full moon).
extern float moon_phase;
// One-player game (2) or network game (5).
extern uint8_t game_kind;

extern int standin_level_starts;
