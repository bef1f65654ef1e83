/*
 * Draws the game's texture blocks, palettes and shade tables procedurally and writes them to disk.
 * Drawing works on one 32 x 32 block at a time, in palette indices made of a ramp and a shade, and
 * the blocks are then copied into a page eight across. The material table ties it together: it
 * decides which blocks a material fills, which pattern draws them and which animation row they
 * feed. The random generators are seeded with fixed or computed numbers, so a given set comes out
 * the same on repeated runs. write_texture_art drives it all and stops at the first write that
 * fails.
 */
#include "tools/datakit/texture_art.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include <zlib.h>

#include "core/colour_tables.h"
#include "platform/Kypal.h"
#include "tools/datakit/map_builder.h"
#include "tools/datakit/sprite_encoder.h"

namespace datakit {

namespace {

// Block side in texels. The patterns repeat every 4, 8, 16 or 32 texels, which all divide it, so
// neighbouring blocks join without a seam; a new pattern needs a period that does the same.
constexpr int kBlock = 32;

// The hue ramps: the colour at full light of each.
enum Ramp { kGrey, kRock, kEarth, kGold, kGem, kWater, kLava, kRed, kBlue, kGreen, kYellow, kPale, kPurple, kStone, kWood, kGlow };
// Rows follow the order of Ramp, since the enum value is the row index. Components run from 0 to
// 63.
constexpr int kRampColour[16][3] = {{63, 63, 63}, {44, 40, 36}, {46, 32, 18}, {63, 52, 10}, {20, 60, 58}, {16, 34, 63},
                                    {63, 30, 6},  {60, 12, 10}, {14, 22, 63}, {14, 52, 16}, {60, 58, 14}, {58, 58, 54},
                                    {46, 18, 58}, {36, 40, 48}, {50, 34, 20}, {40, 63, 30}};

// The ramp is the high four bits of the index and the shade the low four: colour(kGold, 15) is 3 *
// 16 + 15 = 63. Clamping to 1..15 lets callers overshoot without spilling into the next ramp, and
// keeps entry 0 of a ramp out of the art.
uint8_t colour(int ramp, int shade) { return static_cast<uint8_t>(ramp * 16 + std::clamp(shade, 1, 15)); }

// Seamless value noise over a 32-texel tile: lattice values wrap with the tile.
struct Noise {
  float lattice[4][8][8];
  explicit Noise(uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& octave : lattice)
      for (auto& row : octave)
        for (float& v : row) v = float(rng() % 1000) / 1000.0f;
  }
  // Adds three octaves of 2, 4 and 8 cells across the tile, at weights 1, 0.5 and 0.25, blending
  // the four lattice corners around the point. At x = 20 the first octave has 16-texel cells, so
  // the cell is 1, fx is 0.25 and the right-hand corner wraps to column 0. That wrap is what joins
  // the tile's edges. Coordinates must not be negative.
  float at(int x, int y) const {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0, cells = 2; o < 3; ++o, cells *= 2, amplitude *= 0.5f) {
      const int size = kBlock / cells;
      const int cx = (x / size) % cells, cy = (y / size) % cells;
      const float fx = float(x % size) / float(size), fy = float(y % size) / float(size);
      const auto& l = lattice[o];
      const float top = l[cy][cx] * (1 - fx) + l[cy][(cx + 1) % cells] * fx;
      const float bottom = l[(cy + 1) % cells][cx] * (1 - fx) + l[(cy + 1) % cells][(cx + 1) % cells] * fx;
      sum += amplitude * (top * (1 - fy) + bottom * fy);
      weight += amplitude;
    }
    // Dividing by the total weight, 1.75, keeps the result at 0 or above and below 1; the shade
    // sums in the callers count on that range.
    return sum / weight;
  }
};

using Block = uint8_t[kBlock][kBlock];

// Shades run from base - 3 to base + 5, as the noise stays below 1. With base 3, as for the
// ceilings, the lowest sum is 0 and colour lifts it to 1.
void rock(Block b, uint32_t seed, int ramp, int base) {
  const Noise n(seed);
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) b[y][x] = colour(ramp, base + int(n.at(x, y) * 9) - 3);
}

void sparkle(Block b, uint32_t seed, int ramp, int count) {
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const int x = int(rng() % kBlock), y = int(rng() % kBlock);
    b[y][x] = colour(ramp, 15);
    // The right and lower neighbours wrap round the block, so a sparkle on the last column or row
    // continues on the opposite side.
    b[y][(x + 1) % kBlock] = b[(y + 1) % kBlock][x] = colour(ramp, 12);
  }
}

void gold(Block b, uint32_t seed) {
  rock(b, seed, kEarth, 7);
  // The vein needs a seed unlike the rock's, or the gold would follow the light and dark of the
  // earth beneath. Above the 0.55 threshold the gold shades run from 11 to 15.
  const Noise vein(seed * 3 + 1);
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x)
      if (vein.at(x, y) > 0.55f) b[y][x] = colour(kGold, 6 + int(vein.at(x, y) * 10));
  // Must come last, or the vein would paint over the sparkles.
  sparkle(b, seed, kGold, 6);
}

void gems(Block b, uint32_t seed) {
  rock(b, seed, kRock, 5);
  std::mt19937 rng(seed);
  for (int i = 0; i < 5; ++i) {
    const int cx = int(rng() % kBlock), cy = int(rng() % kBlock), r = 2 + int(rng() % 3);
    // The test on |dx| + |dy| cuts a diamond out of the square. Shade falls by one per step from
    // the centre, from 14 to 10 at the rim of the largest, radius 4. Adding kBlock before the
    // remainder keeps the index from going negative at the top and left.
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (std::abs(dx) + std::abs(dy) <= r)
          b[(cy + dy + kBlock) % kBlock][(cx + dx + kBlock) % kBlock] = colour(i % 2 ? kGem : kPurple, 14 - std::abs(dx) - std::abs(dy));
  }
}

// Liquids move by whole texels per frame, so every frame stays seamless.
void liquid(Block b, uint32_t seed, int ramp, int frame) {
  const Noise n(seed), m(seed + 7);
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      // One noise field slides along x and the other along y, so the surface churns instead of
      // merely scrolling. Four texels a frame over eight frames makes 32, a whole block, so frame
      // 7 leads back into frame 0 without a jump. A different step or frame count must keep that
      // product a multiple of 32.
      const float v = n.at((x + frame * 4) % kBlock, y) * 0.6f + m.at(x, (y + frame * 4) % kBlock) * 0.4f;
      b[y][x] = colour(ramp, 4 + int(v * 12));
    }
}

void claimed_floor(Block b, int ramp) {
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      const bool edge = x % 16 == 0 || y % 16 == 0;
      const bool check = ((x / 8) + (y / 8)) % 2;
      b[y][x] = edge ? colour(kStone, 3) : colour(check ? ramp : kStone, check ? 8 : 7);
    }
}

void claimed_wall(Block b, int ramp, uint32_t seed) {
  const Noise n(seed);
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      // Courses are 8 texels high and bricks 16 wide, odd courses being shifted by half a brick.
      // Only the top course, y < 8, carries the owner's ramp.
      const int row = y / 8, shift = row % 2 ? 8 : 0;
      const bool mortar = y % 8 == 0 || (x + shift) % 16 == 0;
      b[y][x] = mortar ? colour(kGrey, 3) : colour(y < 8 ? ramp : kStone, 6 + int(n.at(x, y) * 5));
    }
}

// The top of a claimed wall: big dark capstones ringed by a band of the owner's colour,
// unlike the floor's small checks beside it and the earth's brown.
void wall_top(Block b, int ramp, uint32_t seed) {
  const Noise n(seed);
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      const bool band = x < 3 || y < 3 || x > 28 || y > 28;
      const bool joint = x == 16 || y == 16;
      b[y][x] = band ? colour(ramp, 10) : joint ? colour(kGrey, 2) : colour(kGrey, 4 + int(n.at(x, y) * 3));
    }
}

// Coins heaped on dark wood: the treasury.
void coins_floor(Block b) {
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) b[y][x] = colour(kWood, 3 + (x * 5 + y * 3) % 2);
  constexpr int kCoins[][3] = {{6, 6, 5}, {20, 5, 5}, {13, 15, 6}, {27, 17, 4}, {5, 23, 5}, {19, 26, 5}, {29, 29, 3}};
  for (const auto& c : kCoins)
    for (int dy = -c[2]; dy <= c[2]; ++dy)
      for (int dx = -c[2]; dx <= c[2]; ++dx) {
        const int r = dx * dx + dy * dy, rr = c[2] * c[2];
        if (r > rr) continue;
        // The rim is the outermost texel or so: for radius 5 it takes squared distances above 15.
        // Inside it, the upper left half is lighter, as if lit from that corner.
        const int shade = r > rr - 2 * c[2] ? 6 : (dx + dy < 0 ? 14 : 11);
        b[(c[1] + dy + kBlock) % kBlock][(c[0] + dx + kBlock) % kBlock] = colour(kGold, shade);
      }
}

// Straw strewn on planks: the lair.
void straw_floor(Block b) {
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) b[y][x] = colour(kWood, y % 8 == 0 ? 3 : 6 + (x * 3 + y) % 2);
  // The fixed seed gives the same straw in all texture sets. A stalk is 3 to 7 texels long and
  // runs level, or diagonally downwards when dir is 1.
  std::mt19937 rng(77);
  for (int i = 0; i < 40; ++i) {
    const int x = int(rng() % kBlock), y = int(rng() % kBlock), len = 3 + int(rng() % 5), dir = int(rng() % 2);
    for (int k = 0; k < len; ++k) b[(y + (dir ? k : 0)) % kBlock][(x + k) % kBlock] = colour(kYellow, 10 + k % 3);
  }
}

// Grass with bare earth between: the hatchery.
void grass_floor(Block b) {
  const Noise n(4242);
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      const float v = n.at(x, y);
      b[y][x] = v > 0.42f ? colour(kGreen, 5 + int(v * 8) + (x * 7 + y * 3) % 3) : colour(kEarth, 5 + int(v * 6));
    }
}

// Glowing runes in dark stone: the heart's room.
void rune_floor(Block b) {
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      const int dx = std::abs(x - 15), dy = std::abs(y - 15);
      // Two diamonds, at distances 12 and 6 from the texel (15, 15), with a small diagonal cross
      // in the middle.
      const bool rune = dx + dy == 12 || dx + dy == 6 || (dx == dy && dx < 5);
      b[y][x] = rune ? colour(kLava, 11) : colour(kPurple, 3 + ((x / 4 + y / 4) % 2));
    }
}

// Each room kind its own floor (i is the room's slab kind / 2): the rooms a new player
// builds first drawn as what they hold, the others a ramp and one of four patterns.
void room_floor(Block b, int kind) {
  switch (kind) {
    case 8: return coins_floor(b);
    case 13: return rune_floor(b);
    case 18: return grass_floor(b);
    case 19: return straw_floor(b);
    default: break;
  }
  constexpr int kRamps[] = {kWood, kStone, kGold, kGem, kWater, kLava, kPurple, kGreen, kRed, kBlue, kYellow, kPale};
  // Kind 5, for instance, takes ramp 5, kLava, and pattern 1, tiles.
  const int ramp = kRamps[kind % 12], pattern = kind % 4;
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      int shade = 8;
      // Butt joints shift by 11 texels from plank to plank: they fall at x = 0, 21, 10 and 31 in
      // the four rows.
      if (pattern == 0) shade = (y % 8 == 0 || (x + (y / 8) * 11) % 32 == 0) ? 4 : 8 + (x * 7 + y) % 3;  // planks
      if (pattern == 1) shade = (x % 8 == 0 || y % 8 == 0) ? 4 : 9;                                   // tiles
      // Adding 32 keeps x - y positive before the remainder, since x - y can be as low as -31.
      if (pattern == 2) shade = ((x + y) % 16 < 2) ? 4 : 9 - ((x - y + 32) % 16) / 6;                 // diagonals
      if (pattern == 3) shade = ((x % 8 - 4) * (x % 8 - 4) + (y % 8 - 4) * (y % 8 - 4) < 5) ? 13 : 7; // studs
      b[y][x] = colour(ramp, shade);
    }
}

void highlight(Block b, int which, int frame) {
  // Rises and falls over eight frames as 8, 10, 12, 14, 14, 12, 10, 8, so the pulse loops
  // smoothly.
  const int glow = 8 + (frame < 4 ? frame : 7 - frame) * 2;
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x) {
      const bool border = x < 2 || y < 2 || x > 29 || y > 29;
      const bool hatch = which == 1 && (x + y) % 8 < 2;
      b[y][x] = border || hatch ? colour(kGlow, glow) : colour(kGlow, 3);
    }
}

// Name, first block, block count and animation row, or -1 for a still material. The ranges follow
// one another without a gap, and the last runs to the end of the page. Names are keys: draw_block
// and material_texture compare them as text, so a renamed entry must be changed there and at the
// callers too. An animated material needs eight blocks, one per frame.
const std::vector<Material> kMaterials = {
    {"rock", 0, 8, -1},          {"earth", 8, 8, -1},         {"gold", 16, 8, -1},
    {"gems", 24, 8, -1},         {"water", 32, 8, 0},         {"lava", 40, 8, 1},
    {"claimed floor", 48, 6, -1}, {"claimed wall", 54, 6, -1}, {"room floors", 60, 24, -1},
    {"ceilings", 84, 8, -1},     {"highlight 578", 92, 8, 34}, {"highlight 579", 100, 8, 35},
    {"wall top", 108, 6, -1},     {"rock fill", 114, kPageBlocks - 114, -1},
};

// Indexed straight by the block number, so the three materials coloured by owner may have no more
// than six blocks.
constexpr int kOwnerRamps[6] = {kRed, kBlue, kGreen, kYellow, kPale, kPurple};

void draw_block(Block b, const Material& m, int i, int set) {
  // Mixes set, material and block so that the variants of a material differ: set 1, earth block 2
  // gives 100003 + 8 * 131 + 2 = 101053. Water and lava leave this seed aside and use one that
  // depends on the set alone, because their frames must move the same noise.
  const uint32_t seed = uint32_t(set * 100003 + m.first_block * 131 + i);
  const std::string name = m.name;
  if (name == "rock" || name == "rock fill") rock(b, seed, kRock, 6 + set);
  else if (name == "earth") rock(b, seed, kEarth, 7);
  else if (name == "gold") gold(b, seed);
  else if (name == "gems") gems(b, seed);
  else if (name == "water") liquid(b, uint32_t(set + 11), kWater, i);
  else if (name == "lava") liquid(b, uint32_t(set + 23), kLava, i);
  else if (name == "claimed floor") claimed_floor(b, kOwnerRamps[i]);
  else if (name == "claimed wall") claimed_wall(b, kOwnerRamps[i], seed);
  else if (name == "wall top") wall_top(b, kOwnerRamps[i], seed);
  else if (name == "room floors") room_floor(b, i);
  else if (name == "ceilings") rock(b, seed, kGrey, 3);
  else if (name == "highlight 578") highlight(b, 0, i);
  else highlight(b, 1, i);
}

void put_u32be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts the body alone, while the checksum covers the four type letters and the body,
// as PNG demands. That is why the two are joined before crc32 runs.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put_u32be(out, uint32_t(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32be(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A palettised PNG of 8-bit indices, the palette's 6-bit components widened.
std::vector<uint8_t> png_of(const std::vector<uint8_t>& pixels, int width, int height, const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_u32be(header, uint32_t(width));
  put_u32be(header, uint32_t(height));
  // Eight bits a pixel, colour type 3 (palette indices), then the standard compression and filter
  // methods and no interlacing.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  put_chunk(out, "IHDR", header);
  std::vector<uint8_t> plte(768);
  // Widens 0..63 to 0..255, so that 63 becomes 255 and 32 becomes 129. The palette must hold at
  // least 768 bytes.
  for (size_t i = 0; i < 768; ++i) plte[i] = uint8_t(palette[i] * 255 / 63);
  put_chunk(out, "PLTE", plte);
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    // PNG puts a filter byte before each row; 0 means the row is stored as it is.
    raw.push_back(0);
    raw.insert(raw.end(), pixels.begin() + long(y) * width, pixels.begin() + long(y + 1) * width);
  }
  // compressBound gives room for the worst case. compress2 then replaces packed_size with the real
  // length, and the buffer is cut to it before it becomes a chunk.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9);
  packed.resize(packed_size);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});
  return out;
}

void put_block(std::vector<uint8_t>& page, int k, const Block b) {
  // A row of eight blocks takes 256 * 32 = 8192 bytes. Block 10 is in the second row, third
  // across, so it starts at 8192 + 64 = 8256, and its rows lie 256 bytes apart.
  const size_t at = size_t(k / 8) * 8192 + size_t(k % 8) * kBlock;
  for (int y = 0; y < kBlock; ++y) std::copy(b[y], b[y] + kBlock, page.begin() + long(at + size_t(y) * 256));
}

}  // namespace

const std::vector<Material>& material_table() { return kMaterials; }

// For an animated material the result is its animation row counted on from the end of the page's
// blocks, whatever i is. For a still one, i wraps within its blocks: "claimed floor" with i = 7
// gives 48 + 1 = 49. An unknown name gives 0, which is also the first rock block.
uint16_t material_texture(const char* name, int i) {
  for (const Material& m : kMaterials)
    if (std::string(m.name) == name)
      return uint16_t(m.animation_row >= 0 ? kPageBlocks + m.animation_row : m.first_block + i % m.blocks);
  return 0;
}

// Variants 0 to 4 are brightness steps, 5 to 7 the blue, green and red tints. The ramps are built
// first and the variant is then applied to all 256 entries.
std::vector<uint8_t> art_palette(int variant) {
  std::vector<uint8_t> p(768, 0);
  for (int ramp = 0; ramp < 16; ++ramp)
    for (int shade = 1; shade < 16; ++shade)
      for (int c = 0; c < 3; ++c) {
        // dark to the full colour at shade 12, then towards white
        const int full = kRampColour[ramp][c];
        // Water's red, 16 at full, is 8 at shade 6 and 39 at shade 15, half of the way to 63.
        const int v = shade <= 12 ? full * shade / 12 : full + (63 - full) * (shade - 12) / 6;
        p[size_t(ramp * 16 + shade) * 3 + size_t(c)] = uint8_t(v);
      }
  for (int i = 0; i < 256; ++i) {
    uint8_t* rgb = &p[size_t(i) * 3];
    const int grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
    int r = rgb[0], g = rgb[1], b = rgb[2];
    // Brightness scales by 9/11 up to 13/11, and variant 2 leaves the colours as they are. The
    // brighter steps can pass 63, hence the clamp below. The tints work from the grey average and
    // add a constant, so even black entries take on colour: variant 5 turns them into (0, 0, 16).
    if (variant <= 4) r = r * (9 + variant) / 11, g = g * (9 + variant) / 11, b = b * (9 + variant) / 11;
    else if (variant == 5) r = grey / 3, g = grey / 2, b = std::min(63, grey + 16);
    else if (variant == 6) r = grey * 3 / 4, g = std::min(63, grey + 6), b = grey / 2;
    else r = std::min(63, grey + 20), g = grey / 3, b = grey / 3;
    rgb[0] = uint8_t(std::clamp(r, 0, 63));
    rgb[1] = uint8_t(std::clamp(g, 0, 63));
    rgb[2] = uint8_t(std::clamp(b, 0, 63));
  }
  return p;
}

// The shade tables with their dim half lifted: ground lit only by the ambient light (a
// tenth of a full light) keeps nearly half its brightness, so the realm away from its
// lights can be read; level 0, where nothing is revealed, stays black.
std::vector<uint8_t> art_shade_tables(const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> tables(kTablesDatBytes);
  // Has to run before the loop, which overwrites levels 1 to 31 and leaves the rest of what it
  // computed.
  compute_tables_dat(palette.data(), tables.data());
  for (int level = 1; level < 32; ++level) {
    // Brightness in 32nds: level 1 gives 8, a quarter, level 16 gives 20 and level 31 gives 31.
    // The scaled colour is then matched to the nearest entry of the same palette.
    const int f = 8 + level * 24 / 32;
    for (int e = 0; e < 256; ++e) {
      const uint8_t* rgb = &palette[size_t(e) * 3];
      tables[size_t(level) * 256 + size_t(e)] =
          uint8_t(KyPaletteFindNearest(palette.data(), f * rgb[0] / 32, f * rgb[1] / 32, f * rgb[2] / 32));
    }
  }
  return tables;
}

std::vector<uint8_t> texture_page(int set) {
  std::vector<uint8_t> page(kPageBytes, 0);
  // One block serves as scratch space throughout, which works because the patterns paint all of
  // its texels before put_block copies it.
  Block b;
  for (const Material& m : kMaterials)
    for (int i = 0; i < m.blocks; ++i) {
      draw_block(b, m, i, set);
      put_block(page, m.first_block + i, b);
    }
  return page;
}

std::vector<uint8_t> coded_texture_page() {
  std::vector<uint8_t> page(kPageBytes, 0);
  Block b;
  for (int k = 0; k < kPageBlocks; ++k) {
    // Fills block k with the single index 1 + k % 255, so a drawn texel tells its block: block 0
    // is 1, block 254 is 255 and block 255 starts again at 1. Index 0 is not used.
    for (auto& row : b) std::fill(row, row + kBlock, uint8_t(1 + k % 255));
    put_block(page, k, b);
  }
  return page;
}

// A table of 48 rows of eight frames, holding block numbers. Row 1, lava, reads 40 to 47; rows
// that no material claims stay 0.
std::vector<uint16_t> art_texture_animation() {
  std::vector<uint16_t> table(48 * 8, 0);
  for (const Material& m : kMaterials)
    if (m.animation_row >= 0)
      for (int f = 0; f < 8; ++f) table[size_t(m.animation_row) * 8 + size_t(f)] = uint16_t(m.first_block + f);
  return table;
}

// Returns the first error text that write_bytes reports, or an empty string once all is written.
// Files written before a failure stay in place.
std::string write_texture_art(const std::string& dir) {
  const std::string data = dir + "/DATA/";
  // The pictures and the shade tables use this palette, the same as palette.dat, because the
  // tables hold indices that only make sense with the palette they were matched against.
  const std::vector<uint8_t> main = art_palette(0);  // palette.dat: brightness level 0
  for (int set = 0; set < 3; ++set) {
    char name[32];
    std::snprintf(name, sizeof name, "TMAPA%03d", set);
    const std::vector<uint8_t> page = texture_page(set);
    if (auto e = write_bytes(data + name + ".dat", page); !e.empty()) return e;
    if (auto e = write_bytes(data + name + ".png", png_of(page, 256, kPageBytes / 256, main)); !e.empty()) return e;
  }
  for (int level = 0; level < 5; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "pal%05d.dat", level);
    if (auto e = write_bytes(data + name, art_palette(level)); !e.empty()) return e;
  }
  const std::pair<const char*, int> variants[] = {{"palette.dat", 0}, {"bluepal.dat", 5}, {"dogpal.pal", 6}, {"vampal.pal", 7}};
  for (auto [name, variant] : variants)
    if (auto e = write_bytes(data + name, art_palette(variant)); !e.empty()) return e;
  if (auto e = write_bytes(data + "tables.dat", art_shade_tables(main)); !e.empty()) return e;
  return write_bytes(data + "tmapanim.dat", texture_animation_file(art_texture_animation()));
}

}  // namespace datakit
