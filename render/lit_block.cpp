#include "render/lit_block.h"

#include <algorithm>

#include "core/colour_tables.h"

BlockTarget block_target{};

void set_block_target(uint8_t* buffer, int32_t width, int32_t height, int32_t pitch) {
  block_target = {buffer, width, height, pitch};
}

namespace {

// One axis of the block: its size and the texel it samples at step k. Reversed, the
// walk across starts at the texture's far end and the walk down at its last sampled row.
struct TexelWalk {
  int32_t size;
  bool reverse;
  int32_t last;  // the texel a reversed walk starts at
  int32_t texel(int32_t k) const {
    const int32_t step = 32 / size;
    return reverse ? last - k * step : k * step;
  }
};

// Light in 8.8 across the block: both edges step down, the span steps across. The
// increments are the corner differences over the power-of-two size.
struct LightSteps {
  int32_t left, right, left_step, right_step;
};
LightSteps light_steps(const LitBlock& b, int32_t height) {
  const int32_t tl = std::clamp(b.light_top_left, 0, 63) << 8, tr = std::clamp(b.light_top_right, 0, 63) << 8;
  const int32_t bl = std::clamp(b.light_bottom_left, 0, 63) << 8, br = std::clamp(b.light_bottom_right, 0, 63) << 8;
  return {tl, tr, (bl - tl) / height, (br - tr) / height};
}

}  // namespace

void draw_lit_block(const LitBlock& b) {
  if (block_target.buffer == nullptr || b.texture == nullptr) return;
  const int32_t width = b.width_code == 0 ? 16 : 32;
  const int32_t height = b.height_code == 0 ? 8 : (b.height_code == 1 ? 16 : 32);
  const int32_t x0 = std::max(0, -b.x), x1 = std::min(width, block_target.width - b.x);
  const int32_t y0 = std::max(0, -b.y), y1 = std::min(height, block_target.height - b.y);
  if (x0 >= x1 || y0 >= y1) return;
  const TexelWalk across{width, b.reverse_across, 31}, down{height, b.reverse_down, 32 - 32 / height};
  const LightSteps ls = light_steps(b, height);
  for (int32_t row = y0; row < y1; ++row) {
    const int32_t left = ls.left + ls.left_step * row, right = ls.right + ls.right_step * row;
    const int32_t span_step = (right - left) / width;
    uint8_t* out = block_target.buffer + static_cast<int64_t>(b.y + row) * block_target.pitch + b.x;
    const int32_t tv = down.texel(row);
    for (int32_t col = x0; col < x1; ++col) {
      const int32_t tu = across.texel(col);
      const int32_t u = b.swap ? tv : tu, v = b.swap ? tu : tv;
      const int32_t level = std::clamp((left + span_step * col) >> 8, 0, 63);
      out[col] = fade_table(level)[b.texture[v * 256 + u]];
    }
  }
}
