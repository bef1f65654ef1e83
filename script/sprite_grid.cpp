/*
 * Draws a grid of sprites from left to right and top to bottom, advancing by the scaled size of
 * what it places. Numbers read from the record pass through one bounds check, which turns an
 * out-of-range number into an empty place. An empty place draws nothing but still takes up a
 * width, so the sprites after it in the row keep their distance.
 */
#include "script/sprite_grid.h"

#include <algorithm>

#include "gui/mouse_clicks.h"
#include "platform/Kysprite.h"

namespace {

uint16_t grid_number(const SpriteGrid& grid, int row, int column, int32_t count) {
  const uint16_t n = grid.numbers[row * kSpriteGridColumns + column];
  return n < count ? n : 0;
}

// An empty place is as wide as the nearest sprite above it in its column, or as
// sprite 0 when there is none.
int32_t empty_place_width(const SpriteGrid& grid, int row, int column, const Sprite* sprites, int32_t count) {
  for (int above = row - 1; above >= 0; --above) {
    const uint16_t n = grid_number(grid, above, column, count);
    if (n != 0) return sprites[n].width;
  }
  return sprites[0].width;
}

}  // namespace

void draw_sprite_grid(int32_t x, int32_t y, const SpriteGrid& grid, const Sprite* sprites, int32_t count) {
  if (sprites == nullptr || count <= 0 || grid.numbers == nullptr) return;
  const int32_t s = gui_units_per_pixel();
  // Rows are 10 entries apart in the record, so a larger column count would run into the next
  // row's numbers.
  const int columns = std::min<int>(grid.columns, kSpriteGridColumns);
  int32_t row_y = y;
  int32_t row_height = 0;
  for (int i = 0; i < grid.rows; ++i) {
    int32_t column_x = x;
    for (int j = 0; j < columns; ++j) {
      const uint16_t n = grid_number(grid, i, j, count);
      int32_t w = sprites[n].width * s;
      // Each column overwrites this, so the last one sets the row's height; an empty last place
      // gives the height of sprite 0.
      row_height = sprites[n].height * s;
      if (n != 0) KyDrawSprite(column_x / s, row_y / s, &sprites[n]);
      else w = empty_place_width(grid, i, j, sprites, count) * s;
      column_x += w;
    }
    row_y += row_height;
  }
}
