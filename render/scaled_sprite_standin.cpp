// STAND-IN for the renderer's scaling sprite routine; see the header.
#include "render/scaled_sprite_standin.h"

#include <vector>

#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

const uint8_t* sprite_remap_table = nullptr;

namespace {

struct ScaleSetup {
  int32_t x, y, sprite_width, sprite_height, width, height;
};
// Starts zeroed, so drawing before any setup call returns early at the size checks. Each setup
// stays in force for later draws.
ScaleSetup scale{};

}  // namespace

void draw_scaled_sprite_setup(int32_t x, int32_t y, int32_t sprite_width, int32_t sprite_height,
                              int32_t target_width, int32_t target_height) {
  scale = {x, y, sprite_width, sprite_height, target_width, target_height};
}

void draw_scaled_sprite(const Sprite* sprite) {
  const uint8_t* p = sprite_rows(sprite);
  if (!p || scale.width < 1 || scale.height < 1 || scale.sprite_width < 1 ||
      scale.sprite_height < 1)
    return;
  int w = sprite->width, h = sprite->height;
  // Opacity is kept apart from colour because index 0 can be a drawn pixel as well as a gap.
  std::vector<uint8_t> pixels(size_t(w) * size_t(h)), opaque(size_t(w) * size_t(h));
  for (int r = 0; r < h; ++r) {
    int c = 0;
    for (;;) {
      // Each row is a series of signed counts ended by 0: a positive count precedes that many
      // colour bytes, a negative one skips transparent pixels. Byte 0xFD reads as -3 and moves c
      // right by 3.
      int n = int8_t(*p++);
      if (n == 0) break;
      if (n < 0) {
        c -= n;
        continue;
      }
      for (int i = 0; i < n; ++i, ++c) {
        pixels[size_t(r) * w + c] = *p++;
        opaque[size_t(r) * w + c] = 1;
      }
    }
  }
  uint16_t flags = draw_state.draw_flags;
  const GraphicsWindow& gw = graphics_window;
  for (int ty = 0; ty < scale.height; ++ty) {
    // Widened to 64 bits so the product cannot overflow. With h = 10 and a target height of 25, ty
    // = 24 gives row 9, so sy stays below h.
    int sy = int(int64_t(ty) * h / scale.height);
    if (flags & kDrawUpsideDown) sy = h - 1 - sy;
    for (int tx = 0; tx < scale.width; ++tx) {
      int sx = int(int64_t(tx) * w / scale.width);
      if (flags & kDrawMirror) sx = w - 1 - sx;
      if (!opaque[size_t(sy) * w + sx]) continue;
      uint8_t colour = pixels[size_t(sy) * w + sx];
      // Without a table the flag has no effect and the colour stays as it is.
      if ((flags & kDrawRemapScaled) && sprite_remap_table) colour = sprite_remap_table[colour];
      int64_t px = int64_t(scale.x) + tx, py = int64_t(scale.y) + ty;
      if (px >= 0 && py >= 0 && px < gw.window_width && py < gw.window_height)
        draw_clipped_pixel(int32_t(px), int32_t(py), colour);
    }
  }
}
