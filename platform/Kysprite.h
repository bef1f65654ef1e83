#pragma once
// Run-length sprites and the drawing primitives. Everything draws 8-bit colour
// indices into the locked screen buffer through the graphics window: coordinates are
// relative to the window's corner and drawing is clipped to the window.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One record of a sprite table (.TAB): the offset of the sprite's rows in the set's
// pixel data (.DAT), its width and height.
struct Sprite {
  uint32_t data;
  uint8_t width;
  uint8_t height;
};
#pragma pack(pop)
static_assert(sizeof(Sprite) == 6);

enum DrawFlags : uint16_t {
  kDrawMirror = 0x0001,
  kDrawUpsideDown = 0x0002,
  kDrawBlendNewOld = 0x0004,  // ghost[new * 256 + old]
  kDrawBlendOldNew = 0x0008,  // ghost[old * 256 + new]
  kDrawOutline = 0x0010,
  kDrawRemapScaled = 0x0800,
};

// Registers the sprite table [first, end) with its pixel data of `data_size` bytes.
// Every sprite is checked once here; one whose rows do not fit its size or its data
// draws nothing. Setting up the same table again changes nothing. Returns 1.
int KySpriteSetup(const Sprite* first, const Sprite* end, const uint8_t* data, size_t data_size);

// One entry of a set-up list: the variables that hold the table's start and end and
// the data's start and end, as the data-file lists fill them.
struct SpriteSetupEntry {
  uint8_t* const* table;
  uint8_t* const* table_end;
  uint8_t* const* data;
  uint8_t* const* data_end;
};
// Sets up each entry up to the one whose `table` is null. Returns 1.
int KySpriteSetupAll(const SpriteSetupEntry* list);

// The check a sprite set or font file passes before the game takes it: the table is a
// whole number of records and every sprite's rows lie within its width and the data.
bool KySpriteSetWhole(const uint8_t* table, size_t table_bytes, const uint8_t* data, size_t data_size);

// Forgets every registered table (for tests and for freed sets).
void sprite_forget_all();

// The sprite's run-length rows, or null when it is empty, its table is not set up
// or it failed the checks.
const uint8_t* sprite_rows(const Sprite* sprite);
// The same, with the bytes of the set's data from the rows to its end.
const uint8_t* sprite_frame(const Sprite* sprite, size_t* length);

int KyDrawSprite(int32_t x, int32_t y, const Sprite* sprite);
int KyDrawSpriteOneColour(int32_t x, int32_t y, const Sprite* sprite, uint8_t colour);
// `remap` is a table of 256 colours.
int KyDrawSpriteRemapped(int32_t x, int32_t y, const Sprite* sprite, const uint8_t* remap);
// KyDrawSpriteScaled draws through the renderer's scaled sprite routine and is declared
// beside it, in render/SSPRITE.h.

int KyDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
int KyDrawBox(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour);
int KyDrawCircle(int32_t x, int32_t y, int32_t radius, uint8_t colour);
// Screen coordinates, no clipping to the window, no blending; outside the screen
// buffer nothing is drawn.
int KyDrawPixel(int32_t x, int32_t y, uint8_t colour);
// Window coordinates, clipped, blended by the draw flags.
void draw_clipped_pixel(int32_t x, int32_t y, uint8_t colour);

// Draws rows of a one-bit glyph mask; a colour of 256 or more is transparent.
int KyDrawBitmask(uint8_t* destination, int32_t destination_pitch, const uint8_t* bits,
                  int32_t width_in_bits, int32_t skipped_columns, int32_t first_row,
                  int32_t columns, int32_t rows, int32_t foreground, int32_t background);

// Japanese line-break tests: the code when it may not start (end) a line, else 0.
uint16_t KyDbcNoLineStart(uint16_t code);
uint16_t KyDbcNoLineEnd(uint16_t code);

// Block copiers for 640-pixel-wide buffers.
void KyCopy640x480From1280(uint8_t* destination, const uint8_t* source);
void KyCopyBlockSkip255(uint8_t* destination, const uint8_t* source, int32_t width,
                        int32_t height);
void KyCopy320Doubled(uint8_t* destination, const uint8_t* source, int32_t rows);

// Lets the sprite drawers use wider vector instructions where the dispatch of
// host/instruction_sets.h allows them (the default), or keeps them to the path every
// processor takes (for tests).
void sprite_use_wide_vectors(bool use);

// Draws the sprite at (0, 0) of a plain buffer, clipped to width x height, with no
// flags (the pointer's sprite surface).
void sprite_draw_into(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                      const Sprite* sprite);
