#pragma once
// The front view's block drawer: one 32 × 32 map texture sampled whole-texel into a
// 16 or 32 pixel wide, 8, 16 or 32 pixel high block, lit bilinearly between its four
// corner shade levels, in one of four orientations, clipped to the block target.
#include <cstdint>

struct BlockTarget {
  uint8_t* buffer;  // the window's first pixel
  int32_t width;
  int32_t height;
  int32_t pitch;
};
extern BlockTarget block_target;
void set_block_target(uint8_t* buffer, int32_t width, int32_t height, int32_t pitch);

struct LitBlock {
  const uint8_t* texture;  // top-left texel, rows 256 bytes apart
  int32_t x, y;            // window pixels
  int32_t light_top_left, light_top_right, light_bottom_left, light_bottom_right;  // shade levels
  bool reverse_across, reverse_down, swap;
  int32_t width_code;   // 0: 16, 1: 32 pixels
  int32_t height_code;  // 0: 8, 1: 16, 2: 32 pixels
};
void draw_lit_block(const LitBlock& block);
