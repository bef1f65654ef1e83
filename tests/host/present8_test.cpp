// The 8-bit frame's conversion through the palette, for widths around its eight-pixel
// step and pitches wider than the rows: every pixel through the table, nothing written
// beyond a row's width.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/sdl/present8.h"

namespace {

TEST(Present8, EveryPixelGoesThroughThePaletteAndNothingPastTheRow) {
  uint8_t rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(i * 37 + 11);
  uint32_t lut[256];
  host::sdl::palette_to_argb(rgb, lut);
  EXPECT_EQ(lut[1], 0xFF000000u | uint32_t(rgb[3]) << 16 | uint32_t(rgb[4]) << 8 | rgb[5]);
  for (const int width : {1, 7, 8, 9, 15, 16, 17, 640}) {
    constexpr int kHeight = 3;
    const int src_pitch = width + 5, dst_pitch = width + 3;
    std::vector<uint8_t> src(size_t(src_pitch) * kHeight);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 101 + 7);
    std::vector<uint32_t> dst(size_t(dst_pitch) * kHeight, 0xDEADBEEFu);
    host::sdl::convert_8bit_frame(src.data(), src_pitch, width, kHeight, lut, dst.data(), dst_pitch);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < dst_pitch; ++x) {
        const uint32_t want = x < width ? lut[src[size_t(y) * src_pitch + x]] : 0xDEADBEEFu;
        ASSERT_EQ(dst[size_t(y) * dst_pitch + x], want) << "width " << width << " at " << x << "," << y;
      }
  }
}

}  // namespace
