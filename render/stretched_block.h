#pragma once
// One 32 × 32 texture block of the map textures stretched into any rectangle of the
// polygon target, in one of eight orientations (the four turns and their mirror
// images), optionally through one row of the shade table, clipped to the target.
#include <cstdint>

inline constexpr int32_t kStretchedTextures = 592;  // 544 blocks and 48 animated entries

// A texture of 544 or more is an animated entry: the block it shows this turn.
const uint8_t* texture_block_address(int32_t texture);

// In pixels relative to the polygon target's buffer. Orientation 0, 16, …, 112; a shade
// of 0 or more draws through that shade-table row (above 63 counts as 63), a negative
// shade draws the texels' own colours.
void draw_sprite_stretched(int32_t texture, int32_t orientation, int32_t shade, int32_t x, int32_t y,
                           int32_t width, int32_t height);
// The same rectangle in screen units: each value divided by the units per pixel.
void draw_sprite_stretched_screen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t texture,
                                  int32_t orientation, int32_t shade);
