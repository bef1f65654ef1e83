#pragma once
// STAND-IN for the renderer's scaling sprite routine (the render issue replaces it):
// nearest-pixel scaling with the draw flags, enough for the platform library's
// KyDrawSpriteScaled.
#include <cstdint>

struct Sprite;

// The 256-byte remap used with draw flag 0x0800.
extern const uint8_t* sprite_remap_table;

void draw_scaled_sprite_setup(int32_t x, int32_t y, int32_t sprite_width, int32_t sprite_height,
                              int32_t target_width, int32_t target_height);
void draw_scaled_sprite(const Sprite* sprite);
