/*
 * Draws small texture blocks stretched, mirrored, turned, shaded and clipped into a private
 * screen, and tells from the bytes which texel reached which pixel. The fixture fills the blocks
 * with bytes that name their own column or row, and row0 turns the first screen row back into
 * texel numbers. Texture blocks and screen scale are globals, so they are saved and put back
 * around each test.
 */
#include "render/stretched_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/SETUP.h"
#include "kernel/UPDATE.h"
#include "core/colour_tables.h"
#include "render/triangle_raster.h"

namespace {

// Lies outside the texel bytes 1 to 32, so a pixel that was never drawn cannot be mistaken for a
// drawn one.
constexpr uint8_t kUntouched = 0xEE;

// Block 0's texel (column, row) is its column + 1; block 1's is its row + 1 (texture
// pages are 256 bytes wide).
class StretchedBlocks : public ::testing::Test {
 protected:
  std::vector<uint8_t> page = std::vector<uint8_t>(32 * 256 + 64, 0);
  std::vector<uint8_t> screen = std::vector<uint8_t>(48 * 40, kUntouched);
  // Saved by the member initialisers, which run before SetUp replaces the globals.
  uint8_t* saved[2] = {texture_blocks[0], texture_blocks[1]};
  ScreenMetrics saved_metrics = screen_metrics;

  void SetUp() override {
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 32; ++c) {
        page[r * 256 + c] = uint8_t(c + 1);
        page[r * 256 + 32 + c] = uint8_t(r + 1);
      }
    texture_blocks[0] = page.data();
    texture_blocks[1] = page.data() + 32;
    polygon_target = PolygonTarget{};
    // Rows are 48 bytes apart but drawing is limited to 40 × 40, which is why a block at 36 keeps
    // four columns.
    set_polygon_target(screen.data(), nullptr, 48, 40, 40);
    // Row r of the shade table adds r to a colour, so a shaded pixel shows which row was used.
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 256; ++c) tables_dat[r * 256 + c] = uint8_t(c + r);
  }
  void TearDown() override {
    texture_blocks[0] = saved[0];
    texture_blocks[1] = saved[1];
    screen_metrics = saved_metrics;
  }
  // Texel columns (block 0) along the first drawn row, or untouched bytes as -1.
  std::vector<int> row0(int count) const {
    std::vector<int> out;
    for (int x = 0; x < count; ++x) out.push_back(screen[x] == kUntouched ? -1 : screen[x] - 1);
    return out;
  }
  int drawn() const {
    int n = 0;
    for (uint8_t b : screen) n += b != kUntouched;
    return n;
  }
};

TEST_F(StretchedBlocks, CasesOfOneTable) {
  std::vector<int> own_size{0};
  for (int k = 0; k < 31; ++k) own_size.push_back(k);
  struct Case {
    const char* name;
    int32_t texture, orientation, x, width;
    // At 8 wide a pixel covers four texels and shows 4x - 1, with the first held at 0: pixel 1
    // gives 3, pixel 7 gives 27. Mirrored it is 32 - 4x, with the first held at 31.
    std::vector<int> columns;  // along row 0
  } cases[] = {
      {"32 × 32 shows the first column twice, the last not", 0, 0, 0, 32, own_size},
      {"8 × 8", 0, 0, 0, 8, {0, 3, 7, 11, 15, 19, 23, 27, -1}},
      {"mirrored 8 wide", 0, 16, 0, 8, {31, 28, 24, 20, 16, 12, 8, 4, -1}},
      {"half off the left edge shows the right half", 0, 0, -4, 8, {15, 19, 23, 27, -1}},
      {"orientation 17 draws nothing", 0, 17, 0, 8, {-1, -1}},
      {"texture 592 draws nothing", 592, 0, 0, 8, {-1, -1}},
      {"a negative width draws nothing", 0, 0, 0, -8, {-1, -1}},
      {"about the diagonal: block 1's rows run along x", 1, 64, 0, 8, {0, 3, 7, 11, 15, 19, 23, 27, -1}},
  };
  for (const Case& c : cases) {
    std::fill(screen.begin(), screen.end(), kUntouched);
    // For the negative width the height stays 8, so the width alone is what stops the drawing.
    draw_sprite_stretched(c.texture, c.orientation, -1, c.x, 0, c.width, c.width < 0 ? 8 : c.width);
    EXPECT_EQ(row0(int(c.columns.size())), c.columns) << c.name;
  }
}

TEST_F(StretchedBlocks, TurnsShadesClipsAndScreenUnits) {
  draw_sprite_stretched(1, 80, -1, 0, 0, 8, 8);  // a quarter turn: texel rows fall along x
  EXPECT_EQ(row0(8), (std::vector<int>{31, 28, 24, 20, 16, 12, 8, 4}));
  std::fill(screen.begin(), screen.end(), kUntouched);
  draw_sprite_stretched(0, 0, 70, 0, 0, 8, 8);  // a shade above 63 counts as 63
  EXPECT_EQ(screen[1], tables_dat[63 * 256 + 4]);
  std::fill(screen.begin(), screen.end(), kUntouched);
  draw_sprite_stretched(0, 0, -1, 36, 36, 8, 8);  // clipped at the right and the bottom
  EXPECT_EQ(drawn(), 4 * 4);
  std::fill(screen.begin(), screen.end(), kUntouched);
  // Eight units now cover four pixels of eight texels each, so pixel 3 shows column 8 * 3 - 1 =
  // 23.
  screen_metrics.scale = 2;
  draw_sprite_stretched_screen(0, 0, 8, 8, 0, 0, -1);
  EXPECT_EQ(drawn(), 4 * 4);
  EXPECT_EQ(screen[48 * 3 + 3], 24);  // column 23 of the block, plus one
  animated_texture_blocks[2] = 1;
  std::fill(screen.begin(), screen.end(), kUntouched);
  // This call takes pixels, not units, so the scale of 2 does not shrink it and row 7 is still
  // drawn.
  draw_sprite_stretched(kTextureBlocks + 2, 0, -1, 0, 0, 8, 8);
  EXPECT_EQ(screen[48 * 7], 28);  // block 1 through the animated entry: row 27
  // TearDown does not put this table back, so the test does it.
  animated_texture_blocks[2] = 0;
}

}  // namespace
