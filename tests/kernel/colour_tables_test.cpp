/*
 * Checks the palette lookup tables twice over: first as pure computations from a made-up palette,
 * then through the setup functions that keep them in files under DATA. Entries are palette indices
 * found by a nearest-colour search, so the expected values come from the same search fed with each
 * table's formula. The file tests show that a file of the right length is loaded as it stands and
 * one of the wrong length is replaced.
 */
#include "core/colour_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "platform/Kypal.h"
#include "platform/Sddsdk.h"
#include "program_directory_fixture.h"

namespace {

using Palette = std::array<uint8_t, 768>;

// A spread of colours with black at 0 and entry 200 a copy of entry 100.
Palette test_palette() {
  Palette p{};
  for (int i = 1; i < 256; ++i) {
    // The products repeat every 64 entries, so entry 77 has the colour of entry 13 and entry 64 is
    // black too. Tests must therefore compare with the first entry of a colour, not with the entry
    // itself.
    p[i * 3] = static_cast<uint8_t>((i * 7) % 64);
    p[i * 3 + 1] = static_cast<uint8_t>((i * 13) % 64);
    p[i * 3 + 2] = static_cast<uint8_t>((i * 29) % 64);
  }
  for (int c = 0; c < 3; ++c) p[200 * 3 + c] = p[100 * 3 + c];
  return p;
}

// The first entry of the same colour as e.
int first_of_colour(const Palette& p, int e) {
  for (int i = 0; i <= e; ++i)
    if (p[i * 3] == p[e * 3] && p[i * 3 + 1] == p[e * 3 + 1] && p[i * 3 + 2] == p[e * 3 + 2]) return i;
  return e;
}

TEST(ColourTableRules, IdentityLevelsAndTables) {
  Palette p = test_palette();
  static uint8_t tables[kTablesDatBytes];
  static uint8_t alpha[kAlphaBytes];
  compute_tables_dat(p.data(), tables);
  compute_alpha_tables(p.data(), alpha);
  int black = KyPaletteFindNearest(p.data(), 0, 0, 0);
  for (int e = 0; e < 256; ++e) {
    int self = first_of_colour(p, e);
    EXPECT_EQ(tables[32 * 256 + e], self) << e;             // fade level 32
    EXPECT_EQ(tables[e], black) << e;                       // fade level 0
    EXPECT_EQ(tables[kFadeBytes + e * 256 + e], self) << e;  // blend with itself
    // Each of these is the first table of a tint group and adds nothing yet, so it maps a colour
    // to itself; table 0 is all zeros instead.
    for (int t : {1, 9, 17, 25, 33}) EXPECT_EQ(alpha[t * 256 + e], self) << t << " " << e;
    EXPECT_EQ(alpha[e], 0);
  }
  for (int i = kFadeBytes + kBlendBytes; i < kTablesDatBytes; ++i) ASSERT_EQ(tables[i], 0);
}

TEST(ColourTableRules, ComputedEntriesFollowTheirFormulas) {
  Palette p = test_palette();
  uint8_t cube[kColourCubeBytes], red[256], white[256];
  static uint8_t tables[kTablesDatBytes];
  static uint8_t alpha[kAlphaBytes];
  compute_colour_cube(p.data(), cube);
  compute_red_remap(p.data(), red);
  compute_white_remap(p.data(), white);
  compute_tables_dat(p.data(), tables);
  compute_alpha_tables(p.data(), alpha);
  auto n = [&](int r, int g, int b) { return KyPaletteFindNearest(p.data(), r, g, b); };
  const int e = 77;  // (27, 41, 57)
  const int r = p[e * 3], g = p[e * 3 + 1], b = p[e * 3 + 2];
  // Above level 32 the brightness climbs three times as fast: level 50 gives 86, and red 27
  // becomes 86 * 27 / 32 = 72, beyond the palette's top of 63.
  const int f = 32 + 3 * (50 - 32);
  // The cube index packs four bits each of red, green and blue, and a step v stands for 4 * v + 3:
  // 15, 2 and 9 give 63, 11 and 39.
  EXPECT_EQ(cube[15 * 256 + 2 * 16 + 9], n(63, 11, 39));
  EXPECT_EQ(red[e], n(std::min(r + 20, 63), g - 10, b - 10));
  EXPECT_EQ(white[e], n(63, 63, 63));
  EXPECT_EQ(tables[50 * 256 + e], n(f * r / 32, f * g / 32, f * b / 32));  // not clamped
  // Blending is not symmetric: the row's colour counts once and the column's twice.
  EXPECT_EQ(tables[kFadeBytes + 3 * 256 + e], n((p[9] + 2 * r) / 3, (p[10] + 2 * g) / 3, (p[11] + 2 * b) / 3));
  // Tints grow with the step inside the group: step 5 adds 5 * 7 = 35 to red and 5 * 4 = 20 to
  // green.
  EXPECT_EQ(alpha[(9 + 5) * 256 + e], n(std::min(r + 35, 63), std::min(g + 20, 63), b));
  EXPECT_EQ(alpha[(33 + 7) * 256 + e], n(std::min(r + 14, 63), std::min(g + 42, 63), std::min(b + 14, 63)));
}

using ColourTableFiles = ProgramDirectoryTest;

TEST_F(ColourTableFiles, ComputedWrittenThenLoaded) {
  Palette p = test_palette();
  static uint8_t page[kTexturePageBytes];
  setup_palette_remaps(p.data());
  setup_colour_tables(p.data(), page);
  EXPECT_EQ(read("DATA/colours.col").size(), 4096u);
  EXPECT_EQ(read("DATA/redpal.col").size(), 256u);
  EXPECT_EQ(read("DATA/whitepal.col").size(), 256u);
  EXPECT_EQ(read("DATA/alpha.col").size(), 10496u);
  std::string file = read("DATA/tables.dat");
  ASSERT_EQ(file.size(), 84424u);
  // The file keeps colour 0 in the dark fades; memory has 144 there.
  EXPECT_EQ(static_cast<uint8_t>(file[0]), 0);
  EXPECT_EQ(fade_table(0)[0], 144);
  EXPECT_EQ(graphics_window.fade_tables, tables_dat);
  EXPECT_EQ(texture_blocks[0], page);
  // Blocks are 32 bytes wide, eight to a row, and a row takes 8192 bytes: block 9 is row 1, column
  // 1, and block 543 is 67 * 8 + 7.
  EXPECT_EQ(texture_blocks[9], page + 8192 + 32);
  EXPECT_EQ(texture_blocks[543], page + 67 * 8192 + 7 * 32);

  // The next start loads the files: changed bytes come back as they are.
  file[33 * 256 + 5] = 42;
  write("DATA/tables.dat", file);
  std::string red(256, '\x07');
  write("DATA/redpal.col", red);
  setup_palette_remaps(p.data());
  setup_colour_tables(p.data(), page);
  EXPECT_EQ(fade_table(33)[5], 42);
  EXPECT_EQ(red_remap[100], 7);
}

TEST_F(ColourTableFiles, WrongLengthIsComputedAndWrittenAgain) {
  Palette p = test_palette();
  // One byte short here and one byte long below: both lengths must be refused.
  write("DATA/alpha.col", std::string(10495, '\x09'));
  write("DATA/whitepal.col", std::string(257, '\x09'));
  setup_alpha_tables(p.data());
  setup_palette_remaps(p.data());
  EXPECT_EQ(read("DATA/alpha.col").size(), 10496u);
  EXPECT_EQ(tint_table(1)[77], first_of_colour(p, 77));
  EXPECT_EQ(read("DATA/whitepal.col").size(), 256u);
  EXPECT_NE(white_remap[0], 9);
}

}  // namespace
