// Panels laid out as grids of sprites: where each sprite lands, and how empty places
// and rows advance.
#include "script/sprite_grid.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/SETUP.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

// Sprite n is a solid block of colour 10 + n: record 0 is 3 × 5, then 4 × 2, 6 × 3, 2 × 7.
const std::pair<int, int> kSizes[] = {{3, 5}, {4, 2}, {6, 3}, {2, 7}};

struct GridCase {
  const char* name;
  int32_t scale, x, y;
  uint8_t columns, rows;
  std::vector<uint16_t> first_columns;  // `columns` numbers a row, widened to 10
  std::vector<std::pair<int, int>> expected;  // top-left pixel of sprites 1, 2, 3; -1 not drawn
};

// Rows are searched from the top, so for a solid block the first hit is its top-left corner.
std::pair<int, int> top_left(const std::vector<uint8_t>& screen, uint8_t colour) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (screen[size_t(y) * kWidth + size_t(x)] == colour) return {x, y};
  return {-1, -1};
}

TEST(SpriteGrid, EmptyPlacesAndRowsAdvanceAsTheSpritesAboveAndTheLastColumnSay) {
  std::vector<datakit::Bitmap> bitmaps;
  for (int n = 0; n < 4; ++n) {
    const auto [w, h] = kSizes[n];
    bitmaps.push_back({w, h, std::vector<int16_t>(size_t(w * h), int16_t(10 + n))});
  }
  // The sprite table used below points into files.tab, so files must stay alive until the last
  // case is drawn.
  const datakit::SpriteSetFiles files = datakit::encode_sprite_set(bitmaps);
  const auto* sprites = reinterpret_cast<const Sprite*>(files.tab.data());
  KySpriteSetup(sprites, sprites + 4, files.dat.data(), files.dat.size());

  // In the first case sprite 1 is 4 wide, so sprite 2 starts at x 4. The empty place under sprite
  // 1 also takes 4, and the row advances by the last column's height of 3, which puts sprite 3 at
  // (4, 3). At scale 2 the origin (10, 20) becomes (5, 10), but the sprite keeps its 4 pixels, so
  // the next starts at 9.
  const GridCase cases[] = {
      {"an empty place under a sprite keeps the columns aligned", 1, 0, 0, 2, 2, {1, 2, 0, 3}, {{0, 0}, {4, 0}, {4, 3}}},
      {"an empty place in the first row is as wide as record 0", 1, 0, 0, 2, 1, {0, 1}, {{3, 0}, {-1, -1}, {-1, -1}}},
      {"a row ending empty advances by record 0's height", 1, 0, 0, 2, 2, {2, 0, 1, 0}, {{0, 5}, {0, 0}, {-1, -1}}},
      {"at two units a pixel sprites land at half the units", 2, 10, 20, 2, 1, {1, 2}, {{5, 10}, {9, 10}, {-1, -1}}},
      {"a number past the table is an empty place", 1, 0, 0, 3, 1, {9, 1, 3}, {{3, 0}, {-1, -1}, {7, 0}}},
      {"no rows draw nothing", 1, 0, 0, 2, 0, {}, {{-1, -1}, {-1, -1}, {-1, -1}}},
  };
  const ScreenMetrics saved = screen_metrics;
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> screen(kWidth * kHeight, 0);
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = screen.data();
    graphics_window.pitch = graphics_window.screen_width = kWidth;
    graphics_window.physical_height = graphics_window.screen_height = kHeight;
    KySetGraphicsWindow(0, 0, kWidth, kHeight);
    screen_metrics.scale = c.scale;
    // At least one row is allocated, so the case without rows still passes a valid pointer.
    std::vector<uint16_t> numbers(size_t(std::max<int>(c.rows, 1)) * kSpriteGridColumns, 0);
    // Spreads the compact list over the table's fixed row stride: with two columns, item 3 goes to
    // row 1, column 1, which is index 11 at ten columns a row.
    for (size_t i = 0; i < c.first_columns.size(); ++i)
      numbers[(i / c.columns) * kSpriteGridColumns + i % c.columns] = c.first_columns[i];
    draw_sprite_grid(c.x, c.y, SpriteGrid{c.columns, c.rows, numbers.data()}, sprites, 4);
    // Sprite 0 is left out because number 0 marks an empty place.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(top_left(screen, uint8_t(10 + n)), c.expected[size_t(n - 1)]) << "sprite " << n;
  }
  screen_metrics = saved;
  // The window still points at the last case's screen, which is already gone.
  graphics_window = GraphicsWindow{};
}

}  // namespace
