#pragma once
// STAND-INS for the rendering services that the game and level start call, until the
// renderer is built.
#include <cstdint>

struct Player;

// The engine's tables built at start: nothing is drawn yet.
void init_engine_tables();
// Closes and reopens the creature sprite file: nothing is open yet.
void reopen_creature_sprite_file();
// The player's 3D view window: the whole 640 x 480 logical screen.
void set_player_view_window(Player& player);
