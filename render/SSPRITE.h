#pragma once
// Run-length sprites drawn at any size into the graphics window: a set-up call lays
// out, per source column and row, the destination pixels it covers (all division
// happens there), and the drawing call walks the runs through those tables. Two
// independent pairs: the scaled sprite (plain, remapped or blended pixels) and the
// scaled alpha sprite; and the mask fill that turns a sprite's shape into 255s.
#include <cstddef>
#include <cstdint>

struct Sprite;

struct ScaleEntry {
  int32_t first;  // first destination pixel (column or row of the window)
  int32_t count;  // destination pixels of this source column or row
};

struct ScaleTables {
  ScaleEntry columns[256];
  ScaleEntry rows[256];
  int32_t source_width;   // entries in use; 0 when the last set-up draws nothing
  int32_t source_height;
  uint8_t enlarge;
};

extern ScaleTables scaled_sprite_tables;
extern ScaleTables scaled_alpha_tables;
// The 256-byte remap of draw flag 0x0800, chosen by the caller.
extern const uint8_t* sprite_remap_table;

void setup_scaled_sprite(int32_t x, int32_t y, int32_t source_width, int32_t source_height,
                         int32_t width, int32_t height);
void draw_scaled_sprite(int32_t first_column, int32_t first_row, const Sprite* sprite);
void setup_scaled_alpha_sprite(int32_t x, int32_t y, int32_t source_width, int32_t source_height,
                               int32_t width, int32_t height);

// The same drawing over rows given directly: `length` bytes of runs for a sprite of
// width × height, its first pixel on table column first_column and row first_row (a
// sprite may lie inside larger tables, or stop short of their last rows). Runs that
// leave the sprite or the data are reported, and what came before them is drawn.
void draw_scaled_sprite_rows(int32_t first_column, int32_t first_row, const uint8_t* rows, size_t length,
                             int32_t width, int32_t height);
void draw_scaled_alpha_sprite_rows(int32_t first_column, int32_t first_row, const uint8_t* rows,
                                   size_t length, int32_t width, int32_t height);

// 255 for every opaque pixel of the first `row_count` rows, each row `pitch` bytes
// after the last; the mirrored form writes each row right to left from the
// destination. The sprite's runs are bounded by its length and width as above.
void fill_sprite_mask(const uint8_t* rows, size_t length, int32_t width, uint8_t* destination,
                      int32_t row_count, int32_t pitch);
void fill_sprite_mask_mirrored(const uint8_t* rows, size_t length, int32_t width, uint8_t* destination,
                               int32_t row_count, int32_t pitch);

// Two functions of the platform interface (platform/Kysprite.h, platform/Kyutil.h) that
// draw through the scaled sprite routine; they live beside it because the platform
// library sits below the renderer.
// The whole sprite drawn width × height at (x, y) of the graphics window, nothing for a
// size below 1; with draw flag kDrawRemapScaled and fade tables, through the fade row of
// the line colour. 1.
int KyDrawSpriteScaled(int32_t x, int32_t y, const Sprite* sprite, int32_t width, int32_t height);
// Draws the sprite at width x height with every pixel remapped through the 256-colour
// table (draw flag 0x800 set for the call); 1.
int KyDrawSpriteRemapFlag(int32_t x, int32_t y, const Sprite* sprite, const uint8_t* remap, int32_t width,
                          int32_t height);
