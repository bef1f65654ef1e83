#pragma once
// A panel made of several sprites, laid out row by row from a compact record.
#include <cstdint>

struct Sprite;

inline constexpr int kSpriteGridColumns = 10;  // entries a row occupies, whatever the columns used

struct SpriteGrid {
  uint8_t columns;
  uint8_t rows;
  const uint16_t* numbers;  // rows × 10 sprite numbers; 0 an empty place
};

// Draws the grid with its top-left corner at (x, y) in screen units. Sprite numbers
// at or past `count` count as empty places.
void draw_sprite_grid(int32_t x, int32_t y, const SpriteGrid& grid, const Sprite* sprites, int32_t count);
