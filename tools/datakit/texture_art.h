#pragma once
// The kit's texture art: three seeded, seamless texture pages (TMAPA000-002.dat) laid
// out by one material table, the palette of hue ramps they are drawn in and its
// variants, the animation rows of water, lava and the two highlights, and the coded
// page TMAPA009.dat whose every texel names its block, for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

inline constexpr int kPageBlocks = 544;
inline constexpr int kPageBytes = 557056;  // 68 rows of 8 blocks, 256 bytes a line

// A run of blocks of one material. Animated materials have 8 frames per entry and
// give animation rows (texture 544 + row) in tmapanim.dat.
struct Material {
  const char* name;
  int first_block;
  int blocks;
  int animation_row;  // -1 when not animated
};
const std::vector<Material>& material_table();
// The texture that shows a material: its block `i` (counted within the material), or
// for an animated material its animation row's texture, 544 + row.
uint16_t material_texture(const char* name, int i = 0);

// 16 ramps of 16 shades, black first; `variant` 0-4 the brightness levels, 5 blue,
// 6 dog, 7 vampire.
std::vector<uint8_t> art_palette(int variant);
std::vector<uint8_t> texture_page(int set);   // 557,056 bytes
std::vector<uint8_t> coded_texture_page();    // block k's texels are 1 + k % 255
std::vector<uint16_t> art_texture_animation();  // 48 rows of 8 blocks
std::vector<uint8_t> art_shade_tables(const std::vector<uint8_t>& palette);  // tables.dat

// TMAPA000-002.dat with a PNG of each, the palettes, tables.dat and tmapanim.dat into dir.
std::string write_texture_art(const std::string& dir);

}  // namespace datakit
