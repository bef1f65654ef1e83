#pragma once
// Sight of evil: the record in the dungeon, the cast and close, the mask and its
// lending to the map while a frame is drawn.
#include <cstdint>

// The height the eye of the sight and of the heart's recast look from.
inline constexpr int32_t kSightHeight = 1408;

// Sight of evil.
int cast_sight(int player, int x, int y, int level);
void close_sight(int player);
// Moves the sight into its closing phase at the point matching how far it had opened.
void start_sight_close(int player);
int get_heart_area_value(int x, int y, int player);
void fill_sight_area_mask(int player);
void reveal_sight_area_for_drawing(int player);
void restore_sight_area_after_drawing(int player);
int has_unrevealed_open_neighbour(int x, int y, int player);
// The closing steps by level.
int sight_close_steps(int level);
