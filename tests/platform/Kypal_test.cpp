/*
 * Checks the nearest-colour search, setting and reading the palette through the screen, and fades,
 * both blocking and one step per call. Palettes are 256 entries of three 6-bit components; the
 * display receives them shifted up to 8 bits, and shown() shifts them back for comparison. The
 * in-memory display remembers earlier palettes, so a blocking fade can be examined step by step
 * afterwards. A stepwise fade keeps its state between calls, so the order of calls matters.
 */
#include <array>

#include "platform_fixture.h"

namespace {

using Palette = std::array<uint8_t, 768>;

Palette filled(uint8_t v) {
  Palette p;
  p.fill(v);
  return p;
}

// The last palette the display got, back in 6-bit values.
Palette shown(int back = 0) {
  // Stays all zero when the display has no palette that far back, which looks the same as black.
  Palette p{};
  const auto* hw = host::null::display_palette(back);
  if (hw)
    for (int i = 0; i < 768; ++i) p[i] = uint8_t((*hw)[i] >> 2);
  return p;
}

TEST(PaletteNearest, TieBreaks) {
  Palette p = filled(63);
  p[7 * 3] = 10;  // (10, 0, 0) at 7
  p[7 * 3 + 1] = p[7 * 3 + 2] = 0;
  p[9 * 3] = p[9 * 3 + 1] = 0;  // (0, 0, 10) at 9
  p[9 * 3 + 2] = 10;
  // Both entries are 5 off in red and 5 in blue. The one with the blue wins, although its index is
  // higher.
  EXPECT_EQ(KyPaletteFindNearest(p.data(), 5, 0, 5), 9);
  std::swap_ranges(p.begin() + 21, p.begin() + 24, p.begin() + 27);
  EXPECT_EQ(KyPaletteFindNearest(p.data(), 5, 0, 5), 7);  // whatever its index

  Palette twice = filled(0);
  for (int i : {40, 90}) {
    twice[i * 3] = 20;
    twice[i * 3 + 1] = 30;
    twice[i * 3 + 2] = 40;
  }
  // Of two equal colours the lower index is found.
  EXPECT_EQ(KyPaletteFindNearest(twice.data(), 20, 30, 40), 40);
  EXPECT_EQ(KyPaletteFindNearest(twice.data(), 21, 30, 40), 40);
  // only the low 8 bits of each component count
  EXPECT_EQ(KyPaletteFindNearest(twice.data(), 20 + 256, 30, 40 - 512), 40);
}

using PaletteTest = PlatformTest;

TEST_F(PaletteTest, SetAndGetThroughTheScreen) {
  Palette mine = test_palette();
  Palette back{};
  EXPECT_EQ(KyPaletteSet(mine.data()), 1);  // no screen object: nothing to do
  EXPECT_EQ(KyPaletteGet(back.data()), 1);
  EXPECT_EQ(back, Palette{});               // left as it was
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  EXPECT_EQ(KyPaletteGet(back.data()), -1);  // no palette yet
  ASSERT_EQ(KyPaletteSet(mine.data()), 1);
  ASSERT_EQ(KyPaletteGet(back.data()), 1);
  EXPECT_EQ(back, mine);
  // 6-bit values are shifted without filling the low bits: 63 becomes 252, not 255.
  EXPECT_EQ((*host::null::display_palette())[3 * 63], 63 << 2);
  // an inactive application cannot set the palette
  current_screen()->active.store(0);
  EXPECT_EQ(KyPaletteSet(filled(0).data()), -1);
  current_screen()->active.store(1);
  EXPECT_EQ(shown(), mine);
}

TEST_F(PaletteTest, BlockingFadeSetsStepsPlusOnePalettes) {
  Palette from = filled(0), to = filled(63);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, from.data(), 1, 0), 1);
  // Counted after the mode is set up, as that call is given a palette too.
  uint32_t before = host::null::display_palettes_set();
  EXPECT_EQ(KyPaletteFade(to.data(), 8, 1), 9);
  EXPECT_EQ(host::null::display_palettes_set(), before + 9);
  EXPECT_EQ(shown(8), from);
  // Nine palettes are steps 0 to 8, so four back is step 4: 63 * 4 / 8 = 31.
  EXPECT_EQ(shown(4)[0], 63 * 4 / 8);
  EXPECT_EQ(shown(0), to);
}

TEST_F(PaletteTest, FadeDownwardsTruncatesTowardsZero) {
  Palette from = filled(63);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, from.data(), 1, 0), 1);
  EXPECT_EQ(KyPaletteFade(nullptr, 8, 1), 9);  // null fades to black
  // Step 1 changes by -63 / 8 = -7.875, cut to -7, giving 56. Rounding down would give 55.
  EXPECT_EQ(shown(7)[0], 63 - 63 / 8);
  EXPECT_EQ(shown(0), filled(0));
}

TEST_F(PaletteTest, StepwiseFadeOfOneStep) {
  Palette from = filled(10), to = filled(50);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, from.data(), 1, 0), 1);
  // The return value is the step just shown; step 0 is the starting palette itself.
  EXPECT_EQ(KyPaletteFade(to.data(), 1, 0), 0);
  EXPECT_EQ(shown(), from);
  EXPECT_EQ(KyPaletteFade(to.data(), 1, 0), 1);
  EXPECT_EQ(shown(), to);
  // the fade has ended: the next call starts a new one from what is shown
  EXPECT_EQ(KyPaletteFade(from.data(), 1, 0), 0);
  EXPECT_EQ(shown(), to);
}

TEST_F(PaletteTest, StepwiseFadeCanBeStopped) {
  Palette from = filled(0), to = filled(60);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, from.data(), 1, 0), 1);
  EXPECT_EQ(KyPaletteFade(to.data(), 4, 0), 0);
  EXPECT_EQ(KyPaletteFade(to.data(), 4, 0), 1);
  EXPECT_EQ(shown()[0], 15);
  EXPECT_EQ(KyPaletteFadeStop(), 1);
  EXPECT_EQ(KyPaletteFade(to.data(), 4, 0), 0);  // starts again from 15
  EXPECT_EQ(KyPaletteFade(to.data(), 4, 0), 1);
  // The new fade covers 60 - 15 = 45, so its step 1 adds 45 / 4 = 11 and shows 26.
  EXPECT_EQ(shown()[0], 15 + 45 / 4);
}

TEST_F(PaletteTest, ZeroStepsSetsTheTargetAtOnce) {
  Palette from = filled(0), to = filled(33);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, from.data(), 1, 0), 1);
  // With no steps the target goes out in one call, blocking or not, and 0 is returned.
  EXPECT_EQ(KyPaletteFade(to.data(), 0, 1), 0);
  EXPECT_EQ(shown(), to);
  EXPECT_EQ(KyPaletteFade(from.data(), 256, 0), 0);  // 256 is 0 as a byte
  EXPECT_EQ(shown(), from);
}

}  // namespace
