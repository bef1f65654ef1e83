#pragma once
// A small painter for the kit's legible sprites: the game palette's hue ramps and a
// picture drawn in boxes, discs and an outline.
#include <algorithm>

#include "tools/datakit/sprite_encoder.h"

namespace datakit {

// The game palette's hue ramps (texture_art): colour = ramp * 16 + shade 1..15.
enum Ramp { kGrey, kRock, kEarth, kGold, kGem, kWater, kLava, kRed, kBlue, kGreen, kYellow, kPale, kPurple, kStone, kWood, kGlow };
inline int16_t shade(int ramp, int s) { return int16_t(ramp * 16 + std::clamp(s, 1, 15)); }

struct Canvas {
  Bitmap b;
  Canvas(int width, int height) {
    b.width = width;
    b.height = height;
    b.pixels.assign(size_t(width * height), -1);
  }
  void dot(int x, int y, int16_t c) {
    if (x >= 0 && y >= 0 && x < b.width && y < b.height) b.pixels[size_t(y * b.width + x)] = c;
  }
  void box(int x0, int y0, int x1, int y1, int16_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) dot(x, y, c);
  }
  void disc(int cx, int cy, int rx, int ry, int16_t c) {
    for (int y = -ry; y <= ry; ++y)
      for (int x = -rx; x <= rx; ++x)
        if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) dot(cx + x, cy + y, c);
  }
  // A dark rim round every drawn pixel, so the figure stands out from any floor.
  void outline(int16_t c) {
    const std::vector<int16_t> p = b.pixels;
    auto solid = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < b.width && y < b.height && p[size_t(y * b.width + x)] >= 0;
    };
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (!solid(x, y) && (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))) dot(x, y, c);
  }
};

}  // namespace datakit
