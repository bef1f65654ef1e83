#pragma once
// The game turn: the fixed order in which every machine advances the world, the walk
// over the thing lists that forms the turn's checksum byte, and the generic physics
// and animation of a thing.
#include <cstdint>

#include "core/thing.h"

struct Player;

void update_game_turn();
void update_all_things();
int update_thing(Thing& thing);  // 1, or 0 when the thing was deleted
void animate_thing(Thing& thing);
uint32_t update_thing_list(int list);  // the sum of its things' checksums
void check_thing_list();
void update_player_camera(Player& player);

// The level's texture animation: 48 rows of 8 block numbers (loaded with the level),
// and the block that each animated texture entry shows this turn.
extern uint16_t texture_animation_table[48][8];
extern uint16_t animated_texture_blocks[48];
