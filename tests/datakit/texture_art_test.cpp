#include "tools/datakit/texture_art.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/colour_tables.h"

namespace datakit {
namespace {

TEST(TextureArt, PagesMaterialsAndAnimationRows) {
  const std::vector<uint8_t> page = texture_page(0);
  ASSERT_EQ(page.size(), size_t{kTexturePageBytes});
  EXPECT_NE(page, texture_page(1));
  int covered = 0;
  for (const Material& m : material_table()) {
    EXPECT_GE(m.first_block, covered) << m.name;
    covered = m.first_block + m.blocks;
  }
  EXPECT_EQ(covered, kPageBlocks);
  const std::vector<uint16_t> anim = art_texture_animation();
  for (int row : {0, 1, 34, 35})  // water, lava, highlights 578 and 579
    for (int f = 1; f < 8; ++f) EXPECT_EQ(anim[size_t(row) * 8 + size_t(f)], anim[size_t(row) * 8] + f) << row;
  const std::vector<uint8_t> coded = coded_texture_page();
  EXPECT_EQ(coded[size_t(67) * 8192 + 7 * 32 + 31 * 256 + 31], 1 + 543 % 255);  // block 543's last texel
}

// Gold and the yellow owner, water and the blue owner share a hue.
bool same_hue(int a, int b) {
  auto pair = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
  return a == b || pair(3, 10) || pair(5, 8);
}

// A colour of a strongly hued ramp (gold, gems, water, lava, the owners) darkened to
// half keeps its ramp, so a fade row never turns one of them into another material.
// The greyish ramps (rock, stone, pale) and the whitened tops may meet one another.
TEST(TextureArt, FadeRowsStayWithinTheirRamp) {
  for (int variant : {0, 2, 4}) {
    const std::vector<uint8_t> palette = art_palette(variant);
    for (uint8_t c : palette) ASSERT_LE(c, 63);
    static uint8_t tables[kTablesDatBytes];
    compute_tables_dat(palette.data(), tables);
    for (int colour = 16; colour < 256; ++colour) {
      const int ramp = colour / 16;
      if (colour % 16 < 6 || colour % 16 > 12 || ramp < 3 || ramp == 10 || ramp == 11 || ramp > 12) continue;
      const int faded = tables[16 * 256 + colour];
      EXPECT_TRUE(same_hue(ramp, faded / 16) || faded % 16 == 0 || faded < 16)
          << "variant " << variant << " colour " << colour << " fades to " << faded;
    }
  }
}

}  // namespace
}  // namespace datakit
