#pragma once
// What the round mini-map shows over its disc: call-to-arms circles, the local
// player's traps, creatures (and a tunneller's route), special boxes and spellbooks,
// the dotted line towards the dungeon heart, the first-person centre mark and the four
// compass letters around the disc. Drawing only.
#include <cstdint>

// The 116-unit square's map placement of a cell relative to the local camera, in
// pixels of the square; false when it lies outside the square.
bool minimap_place(int32_t cell_x, int32_t cell_y, int32_t scale, int32_t& px, int32_t& py);

void draw_minimap_things(int32_t scale);
void draw_minimap_circle(int player, int32_t scale, int32_t x, int32_t y);
void draw_minimap_heart_arrow(int32_t scale);
void draw_minimap_compass(int32_t x, int32_t y);
