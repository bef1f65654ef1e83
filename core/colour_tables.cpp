/*
 * Builds the palette lookup tables by working out a wanted colour for each slot and storing the
 * index of the nearest palette entry. The compute functions write only to the buffer they are
 * given; load_or_compute picks between a file on disk and one of them, and the setup functions
 * apply that to the shared arrays. The fade tables are then adjusted in memory, after any saving,
 * and handed to the drawing window.
 */
#include "core/colour_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/install_config.h"
#include "platform/Kyfile.h"
#include "platform/Kypal.h"
#include "platform/Sddsdk.h"

uint8_t colour_cube[kColourCubeBytes];
uint8_t red_remap[kRemapBytes];
uint8_t white_remap[kRemapBytes];
uint8_t tables_dat[kTablesDatBytes];
uint8_t alpha_tables[kAlphaBytes];
uint8_t* texture_blocks[kTextureBlocks];

namespace {

int channel(const uint8_t* palette, int entry, int c) { return palette[entry * 3 + c]; }

// The component number is passed along with the value so that a rule can treat red differently
// from green and blue.
void remap_each(const uint8_t* palette, uint8_t* out, int (*f)(int value, int c)) {
  for (int e = 0; e < 256; ++e)
    out[e] = static_cast<uint8_t>(KyPaletteFindNearest(palette, f(channel(palette, e, 0), 0),
                                                        f(channel(palette, e, 1), 1),
                                                        f(channel(palette, e, 2), 2)));
}

// The tint tables come in five groups of eight; k steps within a group.
struct TintStep {
  int r, g, b;
};
constexpr TintStep kTintSteps[5] = {{4, 4, 4}, {7, 4, 0}, {6, 1, 1}, {2, 2, 6}, {2, 6, 2}};

}  // namespace

// Each 4-bit step stands for four 6-bit values and uses the highest of them, so 15 reaches the
// full 63. Cell (1, 2, 3) is index 291 and wants colour (7, 11, 15).
void compute_colour_cube(const uint8_t* palette, uint8_t* out) {
  for (int r = 0; r < 16; ++r)
    for (int g = 0; g < 16; ++g)
      for (int b = 0; b < 16; ++b)
        out[r * 256 + g * 16 + b] =
            static_cast<uint8_t>(KyPaletteFindNearest(palette, 4 * r + 3, 4 * g + 3, 4 * b + 3));
}

void compute_red_remap(const uint8_t* palette, uint8_t* out) {
  remap_each(palette, out, [](int v, int c) { return c == 0 ? std::min(v + 20, 63) : std::max(v - 10, 0); });
}

void compute_white_remap(const uint8_t* palette, uint8_t* out) {
  remap_each(palette, out, [](int v, int) { return std::min(v + 48, 63); });
}

void compute_tables_dat(const uint8_t* palette, uint8_t* out) {
  std::memset(out, 0, kTablesDatBytes);
  // Level 0 is black, 16 halves the colour and 32 leaves it unchanged; level 63 gives f = 125,
  // almost four times as bright.
  for (int level = 0; level < kFadeLevels; ++level) {
    // Levels above 32 brighten; their channels are not clamped.
    int f = level < 32 ? level : 32 + 3 * (level - 32);
    for (int e = 0; e < 256; ++e)
      out[level * 256 + e] = static_cast<uint8_t>(
          KyPaletteFindNearest(palette, f * channel(palette, e, 0) / 32,
                                f * channel(palette, e, 1) / 32, f * channel(palette, e, 2) / 32));
  }
  uint8_t* blend = out + kFadeBytes;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      // The column colour b weighs twice as much as the row colour a, so swapping them changes the
      // result: 63 over 0 gives 21, 0 over 63 gives 42.
      int rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = (channel(palette, a, c) + 2 * channel(palette, b, c)) / 3;
      blend[a * 256 + b] = static_cast<uint8_t>(KyPaletteFindNearest(palette, rgb[0], rgb[1], rgb[2]));
    }
}

void compute_alpha_tables(const uint8_t* palette, uint8_t* out) {
  std::memset(out, 0, 256);
  // Table 0 stays all zero, which leaves 40 tables for the five groups. Table 12 is group 1 with k
  // = 3 and adds (21, 12, 0); the first table of a group has k = 0 and adds nothing.
  for (int t = 1; t < kTintTables; ++t) {
    const TintStep& s = kTintSteps[(t - 1) / 8];
    int k = (t - 1) % 8;
    for (int e = 0; e < 256; ++e)
      out[t * 256 + e] = static_cast<uint8_t>(KyPaletteFindNearest(
          palette, std::min(channel(palette, e, 0) + s.r * k, 63),
          std::min(channel(palette, e, 1) + s.g * k, 63), std::min(channel(palette, e, 2) + s.b * k, 63)));
  }
}

namespace {

// Loads DATA\name from the program directory when it holds exactly size bytes;
// otherwise computes the table and writes it, so the next start loads it.
void load_or_compute(const char* file, uint8_t* table, int32_t size, const uint8_t* palette,
                     void (*compute)(const uint8_t*, uint8_t*)) {
  char name[kProgramDirectoryChars + 32];
  char rel[32];
  std::snprintf(rel, sizeof rel, "DATA\\%s", file);
  bool named = program_file_name(name, sizeof name, rel);
  // The unpacked length is the only test, and the file does not record its palette, so tables for
  // a different palette need the old files removed first.
  if (named && KyFileUnpackedLength(name) == size) {
    // Loading goes through a larger buffer because the table has no room for the leeway; a failed
    // load also leaves the table untouched.
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 512);  // a packed file's leeway
    if (KyFileLoad(name, buffer.data(), static_cast<int32_t>(buffer.size())) == size) {
      std::memcpy(table, buffer.data(), static_cast<size_t>(size));
      return;
    }
  }
  compute(palette, table);
  if (named) KyFileSave(name, table, size);  // a failed write keeps the table in memory only
}

}  // namespace

void setup_palette_remaps(const uint8_t* palette) {
  load_or_compute("colours.col", colour_cube, kColourCubeBytes, palette, compute_colour_cube);
  load_or_compute("redpal.col", red_remap, kRemapBytes, palette, compute_red_remap);
  load_or_compute("whitepal.col", white_remap, kRemapBytes, palette, compute_white_remap);
}

void setup_colour_tables(const uint8_t* palette, uint8_t* texture_page) {
  // The page is 256 bytes wide, so a row of eight blocks takes 32 lines, or 8192 bytes; block 9
  // starts at 8192 + 32. The pointers refer into the caller's page, which must outlive them.
  if (texture_page)
    for (int k = 0; k < kTextureBlocks; ++k) texture_blocks[k] = texture_page + (k / 8) * 8192 + (k % 8) * 32;
  // Has to finish before the zeros are replaced below, since it may save the table.
  load_or_compute("tables.dat", tables_dat, kTablesDatBytes, palette, compute_tables_dat);
  // Darkening must never give colour 0; the file keeps the plain values.
  for (int i = 0; i < 32 * 256; ++i)
    if (tables_dat[i] == 0) tables_dat[i] = 144;
  graphics_window.fade_tables = tables_dat;  // the drawing's shade tables
  setup_alpha_tables(palette);
}

void setup_alpha_tables(const uint8_t* palette) {
  load_or_compute("alpha.col", alpha_tables, kAlphaBytes, palette, compute_alpha_tables);
}
