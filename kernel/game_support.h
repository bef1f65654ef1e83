#pragma once
// Small services many parts call: the end of a level for one player, the local
// player's quit and leave, alliances, the hand's drop test, creature sprites, the
// pointer's y in game units, path joining and the things checksum of recordings.
#include <cstdint>

#include "core/thing.h"

struct Player;

void set_player_as_won(Player& player);
void set_player_as_lost(Player& player);
void local_player_quits(Player& player);
void local_player_leaves(Player& player);

// Flips the other player's bit in the player's alliance byte and gives the mask;
// players outside 0..4 change nothing and give 0.
int toggle_alliance_bit(int player, int other);

bool can_drop_thing_at_cell(int x, int y, int player, bool allow_neutral_path);

int creature_anim_sprite(const Thing& creature, int slot);
int32_t graphic_width_scaled(int graphic, int divisor);

// The pointer's y in game units: pixel y × units per pixel, less 40 (not below 0) in
// screen mode 13 unless the minimal file set is loaded.
int32_t pointer_y_in_game_units(int32_t pixel_y, int32_t units_per_pixel, int screen_mode, bool minimal);
int32_t get_pointer_y();

// The two strings joined in one static buffer that the next call overwrites; a result
// longer than the buffer is cut short.
const char* concat_two_strings(const char* a, const char* b);

int32_t things_checksum();
