#pragma once
// Turns an 8-bit frame into 32-bit pixels through a palette: the step every shown
// frame of the SDL back end takes (the benchmark measures it too).
#include <cstddef>
#include <cstdint>

namespace host::sdl {

// 8-bit red, green, blue entries into 0xAARRGGBB words.
inline void palette_to_argb(const uint8_t rgb[768], uint32_t out[256]) {
  for (int i = 0; i < 256; ++i)
    out[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 |
             uint32_t(rgb[i * 3 + 2]);
}

inline void convert_8bit_frame(const uint8_t* src, ptrdiff_t src_pitch, int width, int height,
                               const uint32_t lut[256], uint32_t* dst, ptrdiff_t dst_pitch_words) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + y * src_pitch;
    uint32_t* d = dst + y * dst_pitch_words;
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      d[x] = lut[s[x]];
      d[x + 1] = lut[s[x + 1]];
      d[x + 2] = lut[s[x + 2]];
      d[x + 3] = lut[s[x + 3]];
    }
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}

}  // namespace host::sdl
