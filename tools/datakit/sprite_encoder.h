#pragma once
// Sprites for the data kit: bitmaps to run-length rows, sprite sets as .TAB/.DAT
// pairs, palettes, and sprites whose colour encodes their number.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// A picture of colour indices; -1 is transparent.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<int16_t> pixels;  // row-major
  int16_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// One sprite's rows: n > 0 and n pixels, n < 0 skips -n pixels, 0 ends a row.
std::vector<uint8_t> encode_sprite_rows(const Bitmap& b);

// A sprite set: .TAB holds 6-byte records {data offset, width, height}, .DAT the rows.
struct SpriteSetFiles {
  std::vector<uint8_t> tab, dat;
};
SpriteSetFiles encode_sprite_set(const std::vector<Bitmap>& sprites);

// The colour that encodes a sprite number (never 0 or 255).
uint8_t id_colour(int number);
// A sprite in its number's colour with its top-left corner cut away, so that
// mirrored, upside-down and clipped drawings can be told apart.
Bitmap id_sprite(int number, int width, int height);
// Sprites numbered first, first + 1, ... of the given sizes.
std::vector<Bitmap> id_sprites(int first, const std::vector<std::pair<int, int>>& sizes);

// The kit's palette number n (0 to 4): 768 bytes of 6-bit components. Palette 0 is a
// 6 x 6 x 6 colour cube followed by a grey ramp; the others are tinted versions.
std::vector<uint8_t> make_palette(int n);

// Writes bytes to a file; an empty string on success, else what failed.
std::string write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The display's files of the demo directory: the palettes and the pointer sprite sets
// under DATA/.
std::string write_display_files(const std::string& dir);

}  // namespace datakit
