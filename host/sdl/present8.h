#pragma once
// Turns an 8-bit frame into 32-bit pixels through a palette: the step every shown
// frame of the SDL back end takes (the benchmark measures it too).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host::sdl {

// 8-bit red, green, blue entries into 0xAARRGGBB words.
inline void palette_to_argb(const uint8_t rgb[768], uint32_t out[256]) {
  for (int i = 0; i < 256; ++i)
    out[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 |
             uint32_t(rgb[i * 3 + 2]);
}

// Eight source pixels are read as one word and taken apart with shifts. A byte load per
// pixel left the compiler free to turn the look-ups into vector shuffles, which it did
// where it could see or guess the sizes, at half the speed or less (128 to 180 µs a
// 640 x 480 frame against 66 to 77 µs for this loop, however it is compiled).
inline void convert_8bit_frame(const uint8_t* src, ptrdiff_t src_pitch, int width, int height,
                               const uint32_t lut[256], uint32_t* dst, ptrdiff_t dst_pitch_words) {
  static_assert(std::endian::native == std::endian::little, "the word's low byte is the leftmost pixel");
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + y * src_pitch;
    uint32_t* d = dst + y * dst_pitch_words;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t v;
      std::memcpy(&v, s + x, sizeof v);
      d[x] = lut[v & 255];
      d[x + 1] = lut[(v >> 8) & 255];
      d[x + 2] = lut[(v >> 16) & 255];
      d[x + 3] = lut[(v >> 24) & 255];
      d[x + 4] = lut[(v >> 32) & 255];
      d[x + 5] = lut[(v >> 40) & 255];
      d[x + 6] = lut[(v >> 48) & 255];
      d[x + 7] = lut[v >> 56];
    }
    for (; x < width; ++x) d[x] = lut[s[x]];
  }
}

}  // namespace host::sdl
