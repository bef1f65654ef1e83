/*
 * Draws run-length encoded sprites through the scaling tables into a small window and compares the
 * pixels. The usual path is to encode a bitmap, set the draw flags, build the column and row
 * tables with setup_scaled_sprite, then let the row drawer expand the runs through those tables.
 * The window sits inside a larger buffer whose margin holds a marker value, so writing past an
 * edge is detected. Flags, tables, remap pointer and window are globals shared by the tests, so
 * the fixture sets up the window and blend table and drops the remap pointer afterwards. Mask
 * filling and drawing from a sprite set are checked on the same encoded rows.
 */
#include "render/SSPRITE.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/colour_tables.h"
#include "platform/Kysprite.h"
#include "platform/platform_fixture.h"
#include "support/error_capture.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

using datakit::Bitmap;

// A window of w × h at (8, 4) of a larger screen buffer filled with `fill`.
class ScaledSprites : public PlatformTest {
 protected:
  // Larger than the 64 by 48 window at (8, 4) on each side, which leaves a margin to catch stray
  // writes.
  static constexpr int kPitch = 96, kRows = 80;
  std::vector<uint8_t> screen = std::vector<uint8_t>(kPitch * kRows, 0);
  std::vector<uint8_t> blend = std::vector<uint8_t>(65536);

  void SetUp() override {
    PlatformTest::SetUp();
    window(64, 48);
    // The formula weighs the two indices differently, so swapping them shows: 20 over 5 gives 65,
    // but 5 over 20 gives 35.
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) blend[a * 256 + b] = uint8_t(a * 3 + b);
  }
  void TearDown() override {
    // Tests point this global at arrays on their own stack, which are gone by the time the next
    // test runs.
    sprite_remap_table = nullptr;
    PlatformTest::TearDown();
  }
  // Besides setting the window, this repaints the margin with 0xEE and the inside with fill, so
  // tests call it again to wipe earlier drawing. The origin is the byte offset of the window's
  // first pixel, 4 * 96 + 8 = 392.
  void window(int w, int h, uint8_t fill = 0) {
    std::fill(screen.begin(), screen.end(), 0xEE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) screen[(y + 4) * kPitch + 8 + x] = fill;
    GraphicsWindow& gw = graphics_window;
    gw.screen_buffer = screen.data();
    gw.pitch = kPitch;
    gw.physical_height = kRows;
    gw.window_origin = 4 * kPitch + 8;
    gw.window_x = 8;
    gw.window_y = 4;
    gw.window_width = w;
    gw.window_height = h;
    gw.ghost_table = blend.data();
  }
  uint8_t at(int x, int y) const { return screen[(y + 4) * kPitch + 8 + x]; }
  bool outside_untouched(int w, int h) const {
    // The loops use window coordinates, so -4 and -8 are the buffer's first row and column, and
    // the whole margin is covered.
    for (int y = -4; y < kRows - 4; ++y)
      for (int x = -8; x < kPitch - 8; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) && screen[(y + 4) * kPitch + 8 + x] != 0xEE) return false;
    return true;
  }
  void draw(const Bitmap& b, int x, int y, int w, int h, uint16_t flags = 0) {
    const std::vector<uint8_t> rows = datakit::encode_sprite_rows(b);
    draw_state.draw_flags = flags;
    // The tables carry position and size, and the drawing call below is given neither, so setup
    // has to come first for each placement.
    setup_scaled_sprite(x, y, b.width, b.height, w, h);
    draw_scaled_sprite_rows(0, 0, rows.data(), rows.size(), b.width, b.height);
  }
  // The window's pixels as a picture.
  std::vector<uint8_t> picture(int w, int h) const {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(at(x, y));
    return out;
  }
};

// Takes a plain function pointer, so the lambdas passed in cannot capture. A value of -1 makes a
// transparent pixel.
Bitmap bitmap(int w, int h, int16_t (*f)(int x, int y)) {
  Bitmap b{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.pixels.push_back(f(x, y));
  return b;
}

TEST_F(ScaledSprites, TablesForHalvingIdentityAndClipping) {
  setup_scaled_sprite(0, 0, 10, 4, 5, 4);
  // Halving gives each pair of source columns one screen column, and the half-step start hands it
  // to the odd one. Columns 2 and 3 both start at 1, but only column 3 has count 1.
  const int starts[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(scaled_sprite_tables.columns[i].first, starts[i]) << i;
    EXPECT_EQ(scaled_sprite_tables.columns[i].count, i % 2) << i;
  }
  EXPECT_EQ(scaled_sprite_tables.enlarge, 0);

  setup_scaled_sprite(3, 2, 7, 5, 7, 5);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(scaled_sprite_tables.columns[i].first, 3 + i);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scaled_sprite_tables.rows[i].count, 1);

  // At double size a column is two pixels wide, and the half-step start shifts the sprite one
  // pixel right. Column 0 would cover -2 and -1 and is clipped to nothing, column 1 covers 0 and
  // 1, and column 2 starts at 2.
  setup_scaled_sprite(-3, 0, 10, 4, 20, 8);  // doubled, three pixels off the left edge
  EXPECT_EQ(scaled_sprite_tables.enlarge, 1);
  EXPECT_EQ(scaled_sprite_tables.columns[0].count, 0);
  EXPECT_EQ(scaled_sprite_tables.columns[0].first, 0);  // it covered -2 and -1
  EXPECT_EQ(scaled_sprite_tables.columns[1].first, 0);
  EXPECT_EQ(scaled_sprite_tables.columns[1].count, 2);
  EXPECT_EQ(scaled_sprite_tables.columns[2].first, 2);
}

TEST_F(ScaledSprites, IdentitySizeReproducesTheSprite) {
  const Bitmap b = datakit::id_sprite(7, 9, 6);
  draw(b, 2, 3, 9, 6);
  // Transparent pixels are negative in the bitmap and must leave the window's fill of 0.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(at(2 + x, 3 + y), b.at(x, y) < 0 ? 0 : b.at(x, y)) << x << "," << y;
  EXPECT_TRUE(outside_untouched(64, 48));
}

TEST_F(ScaledSprites, LeftClipLosesOnlyTheColumnsBelowZero) {
  const Bitmap b = bitmap(8, 2, [](int x, int) { return int16_t(10 + x); });
  draw(b, -3, 0, 8, 2);
  // Three columns fall off the left, so the fourth, of value 13, lands at 0 and the last, 17, at
  // 4.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(at(x, 0), 13 + x);
  EXPECT_EQ(at(5, 0), 0);
  // These three lie wholly outside: the first ends before column 0, the others start exactly at
  // the window's width and height.
  draw(b, -20, 0, 8, 2);
  draw(b, 64, 0, 8, 2);
  draw(b, 0, 48, 8, 2);
  EXPECT_EQ(at(5, 0), 0);
  EXPECT_TRUE(outside_untouched(64, 48));
}

TEST_F(ScaledSprites, RemapOutranksBlendAndBlendTakesBothOrders) {
  const Bitmap b = bitmap(2, 1, [](int x, int) { return int16_t(20 + x); });
  uint8_t remap[256];
  for (int i = 0; i < 256; ++i) remap[i] = uint8_t(255 - i);
  sprite_remap_table = remap;
  // A background of 5 makes the blend result depend on what lies beneath.
  window(64, 48, 5);
  draw(b, 0, 0, 2, 1, kDrawRemapScaled | kDrawBlendNewOld);
  // With both flags set the pixel is 255 - 20 = 235, the remapped value with no blending.
  EXPECT_EQ(at(0, 0), 235);
  draw(b, 0, 1, 2, 1, kDrawBlendNewOld);
  EXPECT_EQ(at(0, 1), blend[20 * 256 + 5]);
  draw(b, 0, 2, 2, 1, kDrawBlendOldNew);
  EXPECT_EQ(at(1, 2), blend[5 * 256 + 21]);
}

TEST_F(ScaledSprites, MirrorAndFlipOfASymmetricSpriteDrawTheSame) {
  // Values depend only on the distance from the centre (3, 2), and the middle column and row are
  // transparent. Reversing either axis therefore gives the same bitmap, even at the uneven scale
  // of 7 to 17.
  const Bitmap b = bitmap(7, 5, [](int x, int y) {
    return int16_t((x == 3 || y == 2) ? -1 : 30 + std::abs(x - 3) + 4 * std::abs(y - 2));
  });
  std::vector<uint8_t> pictures[4];
  for (uint16_t flags = 0; flags < 4; ++flags) {
    window(64, 48);
    draw(b, 5, 4, 17, 11, flags);
    pictures[flags] = picture(64, 48);
  }
  for (int f = 1; f < 4; ++f) EXPECT_EQ(pictures[f], pictures[0]) << "flags " << f;
  // An asymmetric sprite mirrored is the plain drawing turned about the middle of its
  // spans, which the half-step start puts at columns 1 .. 12.
  const Bitmap a = datakit::id_sprite(3, 6, 4);
  window(64, 48);
  draw(a, 0, 0, 12, 8, kDrawMirror);
  const std::vector<uint8_t> mirrored = picture(14, 8);
  window(64, 48);
  draw(a, 0, 0, 12, 8);
  const std::vector<uint8_t> plain = picture(14, 8);
  // The drawn columns 1 to 12 sit in a picture 14 wide, so x pairs with 13 - x: column 1 with 12,
  // and the empty 0 with 13.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 14; ++x) EXPECT_EQ(mirrored[y * 14 + x], plain[y * 14 + 13 - x]) << x << "," << y;
}

// Every opaque sprite pixel fills the rectangle its column and row entries give, whatever
// the size (halved, enlarged past eight, clipped on any side), flags and pen.
TEST_F(ScaledSprites, EachPixelFillsTheRectangleOfItsEntries) {
  // The fixed seed repeats the same 300 cases on each run, so a reported round number can be
  // reproduced.
  std::mt19937 rng(11);
  uint8_t remap[256];
  for (int i = 0; i < 256; ++i) remap[i] = uint8_t(i * 7 + 3);
  sprite_remap_table = remap;
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + int(rng() % 20), h = 1 + int(rng() % 6);
    Bitmap b{w, h, {}};
    for (int i = 0; i < w * h; ++i) b.pixels.push_back(rng() % 3 ? int16_t(1 + rng() % 250) : int16_t(-1));
    const int dw = 1 + int(rng() % 120), dh = 1 + int(rng() % 20);
    // Positions run from -50 to 49 across and -20 to 39 down. With sizes up to 120 by 20, sprites
    // get clipped at the edges or miss the window altogether.
    const int x = int(rng() % 100) - 50, y = int(rng() % 60) - 20;
    const uint16_t flags = uint16_t((rng() % 4) | (rng() % 2 ? kDrawRemapScaled : 0));
    window(64, 48);
    draw(b, x, y, dw, dh, flags);
    std::vector<uint8_t> expected(64 * 48, 0);
    // Expected pixels come from the tables the draw has just used, so this checks how runs are
    // expanded, not the table values. Those have their own test above.
    const ScaleTables& t = scaled_sprite_tables;
    for (int sy = 0; sy < h; ++sy)
      for (int sx = 0; sx < w; ++sx) {
        if (b.at(sx, sy) < 0) continue;
        // Mirroring reads the entries from the far end: in a sprite 6 wide, pixel 0 uses entry 5.
        const ScaleEntry c = t.columns[(flags & kDrawMirror) ? w - 1 - sx : sx];
        const ScaleEntry r = t.rows[(flags & kDrawUpsideDown) ? h - 1 - sy : sy];
        const uint8_t pixel = uint8_t(b.at(sx, sy));
        for (int py = r.first; py < r.first + r.count; ++py)
          for (int px = c.first; px < c.first + c.count; ++px)
            expected[py * 64 + px] = (flags & kDrawRemapScaled) ? remap[pixel] : pixel;
      }
    ASSERT_EQ(picture(64, 48), expected) << "round " << round;
    ASSERT_TRUE(outside_untouched(64, 48)) << "round " << round;
  }
}

TEST_F(ScaledSprites, AnEnlargedBlendedRowCopiesItsFirstRow) {
  const Bitmap b = bitmap(2, 1, [](int, int) { return int16_t(40); });
  window(64, 48);
  // Blending 40 over the fill of 0 gives 120, but over this 9 it would give 129. Finding 120 in
  // row 2 shows that the first drawn row was copied down and not blended afresh.
  for (int x = 0; x < 64; ++x) screen[(2 + 4) * kPitch + 8 + x] = 9;  // the second row's background differs
  draw(b, 0, 0, 4, 3, kDrawBlendNewOld);  // the half-step start: rows 1 .. 3, columns 1 .. 4
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 5; ++x) EXPECT_EQ(at(x, y), blend[40 * 256 + 0]) << x << "," << y;
  // The copy must stop at the span's ends, so the background beside columns 1 to 4 stays 9.
  EXPECT_EQ(at(5, 2), 9);
  EXPECT_EQ(at(0, 2), 9);
}

TEST_F(ScaledSprites, AlphaRowsAndTheIdentityAboveThem) {
  // Here a sprite pixel picks the table and the background the entry, so 7 over 50 gives 57. Pixel
  // 200 leaves the 50 as it was.
  for (int t = 0; t < kTintTables; ++t)
    for (int c = 0; c < 256; ++c) alpha_tables[t * 256 + c] = uint8_t(t + c);
  const Bitmap b = bitmap(2, 1, [](int x, int) { return int16_t(x ? 200 : 7); });
  window(64, 48, 50);
  setup_scaled_alpha_sprite(0, 0, 2, 1, 2, 1);
  const std::vector<uint8_t> rows = datakit::encode_sprite_rows(b);
  draw_scaled_alpha_sprite_rows(0, 0, rows.data(), rows.size(), 2, 1);
  EXPECT_EQ(at(0, 0), 57);
  EXPECT_EQ(at(1, 0), 50);
}

TEST_F(ScaledSprites, MalformedRunsAreReportedAndWhatCameBeforeIsDrawn) {
  // In the rows a positive byte announces that many pixels, a negative one skips that many, and 0
  // ends the row. Each case begins with two good pixels of value 9 and then breaks, so two drawn
  // pixels are expected.
  struct Row {
    const char* name;
    std::vector<uint8_t> rows;
    int drawn;
  } rows[] = {
      {"a literal past the width", {2, 9, 9, 0, 5, 1, 2, 3, 4, 5, 0}, 2},
      {"a skip past the width", {2, 9, 9, 0, uint8_t(-5), 0}, 2},
      {"a literal past the frame", {2, 9, 9, 0, 3, 1}, 2},
      {"no end of row", {2, 9, 9}, 2},
  };
  for (const Row& r : rows) {
    window(64, 48);
    ErrorCapture errors;
    setup_scaled_sprite(0, 0, 4, 2, 4, 2);
    draw_scaled_sprite_rows(0, 0, r.rows.data(), r.rows.size(), 4, 2);
    // Exactly one report per draw is expected, and it is counted before fill_sprite_mask gets the
    // same bad rows.
    EXPECT_EQ(errors.all().size(), 1u) << r.name;
    int drawn = 0;
    for (uint8_t p : picture(64, 48)) drawn += p != 0;
    EXPECT_EQ(drawn, r.drawn) << r.name;
    std::vector<uint8_t> mask(16, 0);
    fill_sprite_mask(r.rows.data(), r.rows.size(), 4, mask.data(), 2, 4);
    EXPECT_TRUE(outside_untouched(64, 48)) << r.name;
  }
}

TEST_F(ScaledSprites, SizesBelowOneDrawNothing) {
  const Bitmap b = datakit::id_sprite(2, 4, 4);
  // Either dimension at zero, or a negative width, must leave the window blank.
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}}) {
    window(64, 48);
    draw(b, 0, 0, w, h);
    EXPECT_EQ(picture(64, 48), std::vector<uint8_t>(64 * 48, 0));
  }
}

TEST_F(ScaledSprites, MaskFillInBothDirections) {
  // row 0: two opaque, skip one, one opaque; row 1: skip two, one opaque
  const std::vector<uint8_t> rows = {2, 1, 2, uint8_t(-1), 1, 3, 0, uint8_t(-2), 1, 4, 0};
  // The mask starts at 7, so skipped pixels can be told from opaque ones, which become 255. Rows
  // are 6 bytes apart though the sprite is only 4 wide, so bytes 4 and 5 must stay 7.
  std::vector<uint8_t> mask(12, 7);
  fill_sprite_mask(rows.data(), rows.size(), 4, mask.data(), 2, 6);
  EXPECT_EQ(mask, (std::vector<uint8_t>{255, 255, 7, 255, 7, 7, 7, 7, 255, 7, 7, 7}));
  std::vector<uint8_t> mirrored(12, 7);
  // The mirrored fill is given the row's last column, 3, and works leftwards: source columns 0, 1
  // and 3 land on 3, 2 and 0.
  fill_sprite_mask_mirrored(rows.data(), rows.size(), 4, mirrored.data() + 3, 2, 6);
  EXPECT_EQ(mirrored, (std::vector<uint8_t>{255, 7, 255, 255, 7, 7, 7, 255, 7, 7, 7, 7}));
  std::vector<uint8_t> one_row(12, 7);
  // With a height of 1 the second row's opaque pixel, at index 6 + 2 = 8, is not written.
  fill_sprite_mask(rows.data(), rows.size(), 4, one_row.data(), 1, 6);
  EXPECT_EQ(one_row[8], 7);
}

TEST_F(ScaledSprites, KyDrawSpriteScaledDrawsThroughTheTablesAndTheFadeRow) {
  const std::vector<Bitmap> sprites = {datakit::id_sprite(4, 6, 6)};
  const datakit::SpriteSetFiles set = datakit::encode_sprite_set(sprites);
  // The set is passed as the first and one-past-last table entries plus the pixel data. The
  // vectors in set stay alive through the draws below.
  KySpriteSetup(reinterpret_cast<const Sprite*>(set.tab.data()),
                reinterpret_cast<const Sprite*>(set.tab.data() + set.tab.size()), set.dat.data(), set.dat.size());
  const Sprite* s = reinterpret_cast<const Sprite*>(set.tab.data());
  draw_state.draw_flags = 0;
  KyDrawSpriteScaled(1, 1, s, 0, 12);
  EXPECT_EQ(picture(64, 48), std::vector<uint8_t>(64 * 48, 0));  // no size, nothing drawn
  KyDrawSpriteScaled(1, 1, s, 12, 12);
  std::vector<uint8_t> direct = picture(64, 48);
  window(64, 48);
  draw(sprites[0], 1, 1, 12, 12);
  EXPECT_EQ(direct, picture(64, 48));
  // Without this, two blank pictures would also compare equal.
  EXPECT_NE(at(12, 12), 0);

  std::vector<uint8_t> fades(64 * 256);
  // Each fade row holds one value throughout, so the result shows which row was chosen whatever
  // the sprite's pixel.
  for (int t = 0; t < 64; ++t)
    for (int i = 0; i < 256; ++i) fades[t * 256 + i] = uint8_t(t + 100);
  graphics_window.fade_tables = fades.data();
  draw_state.draw_flags = kDrawRemapScaled;
  draw_state.line_colour = 64 + 5;  // fade row 5
  KyDrawSpriteScaled(1, 1, s, 12, 12);
  // A line colour of 69 selects row 5, as rows repeat every 64, and that row holds 105.
  EXPECT_EQ(at(12, 12), 105);
}

}  // namespace
