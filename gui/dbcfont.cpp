/*
 * Loads two bitmap fonts into memory and draws single characters from the selected one into the
 * screen buffer, clipped to a window. dbcfont_load must succeed before dbcfont_glyph can describe
 * a character; dbcfont_draw_glyph then paints that description. Widths and line heights come from
 * the constant font table and need no loaded file. The selection is shared state, so changing it
 * affects later measuring and lookups, while a glyph already fetched keeps its own sizes. Its
 * bitmap points into the font buffer and is invalid after dbcfont_free or another load.
 */
#include "gui/dbcfont.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/Kyfile.h"
#include "platform/Kymem.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

uint8_t* dbc_font12 = nullptr;
uint8_t* dbc_font16 = nullptr;

// Each row holds the address of its buffer pointer, not the buffer, so the table stays constant
// while fonts are loaded and freed.
const DbcFont dbc_fonts[2] = {
    {"font12c.fon", &dbc_font12, kDbcFont12Size, 8178, 0, 12, 3072, 24, 6, 12, 12, 12, 0, 1, 1, 1, 1},
    {"font16c.fon", &dbc_font16, kDbcFont16Size, 8363, 0, 16, 4096, 32, 8, 16, 16, 16, 0, 1, 1, 4, 2},
};

namespace {

// 0, or the load's failure code.
int load_font(const char* directory, const char* name, uint32_t size, uint8_t** out) {
  char path[300];
  if (directory && directory[0]) {
    size_t n = std::strlen(directory);
    // A separator is added only when the directory does not already end in one.
    bool ends = directory[n - 1] == '\\' || directory[n - 1] == '/';
    std::snprintf(path, sizeof path, "%s%s%s", directory, ends ? "" : "\\", name);
  } else {
    std::snprintf(path, sizeof path, "%s", name);
  }
  KyFileHandle h = KyFileOpen(path, 2);
  if (h < 0) return 1;
  auto* buffer = static_cast<uint8_t*>(KyMemAlloc(size));
  if (!buffer) {
    KyFileClose(h);
    return 2;
  }
  int32_t got = KyFileRead(h, buffer, size);
  KyFileClose(h);
  // A file shorter than the table's size is refused with code 3. The caller's pointer is set only
  // after a full read, so it never refers to a partly filled buffer.
  if (got != int32_t(size)) {
    KyMemFree(buffer);
    return 3;
  }
  *out = buffer;
  return 0;
}

}  // namespace

namespace {
bool fonts_loaded = false;
int selected_font = 0;

const DbcFont& current() { return dbc_fonts[selected_font]; }
bool single_byte(int32_t code) { return code <= 160 || code == 255; }
}  // namespace

// Frees the old fonts first so that a reload does not leak them. The first failure skips the
// remaining font and releases what was loaded: either both fonts are there or neither.
int dbcfont_load(const char* directory) {
  dbcfont_free();
  int result = 0;
  for (const DbcFont& f : dbc_fonts)
    if (result == 0) result = load_font(directory, f.file_name, f.file_size, f.data);
  if (result != 0) dbcfont_free();
  fonts_loaded = result == 0;
  return result;
}

bool dbcfont_loaded() { return fonts_loaded; }

int dbcfont_select(int font) {
  // Any number other than 1 selects font 0, which keeps the index inside the table.
  selected_font = font == 1 ? 1 : 0;
  return 1;
}

int dbcfont_selected() { return selected_font; }

bool is_dbcs_lead_byte(int c) { return c >= 161 && c <= 254; }

int32_t dbcfont_char_width(int32_t code) {
  const DbcFont& f = current();
  if (code == 0) return 0;
  if (single_byte(code)) return f.single_width + f.single_spacing;
  return f.double_width + f.double_spacing;
}

int32_t dbcfont_line_height(int32_t code) {
  const DbcFont& f = current();
  int32_t height = single_byte(code) ? f.single_height : f.double_height;
  return height + f.y_offset + f.line_gap;
}

// Returns 0, or 5 without loaded fonts, 4 without a record to fill and 6 for a code outside the
// font. After 6 the record has a null bitmap, which dbcfont_draw_glyph rejects.
int dbcfont_glyph(DbcGlyph* glyph, int32_t code) {
  const DbcFont& f = current();
  if (!fonts_loaded || !*f.data) return 5;
  if (!glyph) return 4;
  *glyph = {code, f.single_width, f.single_height, f.single_spacing, f.y_offset, f.line_gap, nullptr};
  if (code > 254) {
    int32_t index = dbc_glyph_index(code);
    if (index < 0 || index >= f.glyph_count) return 6;
    glyph->width = f.double_width;
    glyph->height = f.double_height;
    glyph->spacing = f.double_spacing;
    glyph->bitmap = *f.data + f.double_offset + int64_t(index) * f.double_glyph_size;
    return 0;
  }
  if (code >= 160 && code <= 223) glyph->spacing = f.half_width_spacing;
  glyph->bitmap = *f.data + f.single_offset + int64_t(code & 0xFF) * f.single_glyph_size;
  return 0;
}

namespace {

// Text draws glyphs over a transparent background: only the set bits are visited,
// a row of at most 16 bits at a time.
void draw_set_bits(uint8_t* destination, int32_t pitch, const DbcGlyph& g, int32_t skipped, int32_t first_row,
                   int32_t columns, int32_t rows, uint8_t colour) {
  const int32_t row_bytes = (g.width + 7) / 8;
  // Keeps the visible columns of a 16-bit row whose leftmost pixel is bit 15. Skipping 2 and
  // showing 8 gives 0xFF << 6 = 0x3FC0. Skipped and shown columns together must not exceed 16.
  const uint32_t keep = ((1u << columns) - 1u) << (16 - skipped - columns);
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* row = g.bitmap + int64_t(first_row + r) * row_bytes;
    // A one-byte row goes into the high byte, so column 0 is bit 15 for both row sizes.
    uint32_t bits = uint32_t(row[0]) << 8 | (row_bytes > 1 ? row[1] : 0u);
    bits &= keep;
    // Moved back by the skipped columns, so a bit's column in the glyph indexes the line directly.
    uint8_t* line = destination + int64_t(r) * pitch - skipped;
    while (bits) {
      // The 16 upper bits of the 32-bit word are zero and are taken off the count. Each pass
      // clears the leftmost set bit, so the loop ends when the row is used up.
      const int c = std::countl_zero(bits) - 16;
      line[c] = colour;
      bits &= ~(0x8000u >> c);
    }
  }
}

// One colour of the glyph's bitmap at (x, y) of the window, clipped.
void draw_glyph_mask(const ScreenRect& window, const DbcGlyph& g, int32_t x, int32_t y,
                     int32_t foreground, int32_t background) {
  uint8_t* buffer = graphics_window.screen_buffer;
  if (!buffer) return;
  // Intersects window, screen and glyph in 64 bits, so that large positions cannot overflow the
  // sums.
  int64_t left = std::max<int64_t>({window.x, 0, int64_t(window.x) + x});
  int64_t top = std::max<int64_t>({window.y, 0, int64_t(window.y) + y});
  int64_t right = std::min<int64_t>({int64_t(window.x) + window.width, graphics_window.pitch,
                                     int64_t(window.x) + x + g.width});
  int64_t bottom = std::min<int64_t>({int64_t(window.y) + window.height, graphics_window.physical_height,
                                      int64_t(window.y) + y + g.height});
  if (left >= right || top >= bottom) return;
  // Columns cut off on the left: a glyph at x = -3 in a window at 10 starts at 7, is clipped to 10
  // and skips 3.
  int32_t skipped = int32_t(left - (int64_t(window.x) + x));
  int32_t first_row = int32_t(top - (int64_t(window.y) + y));
  if (background < 0 && foreground >= 0) {
    draw_set_bits(buffer + top * graphics_window.pitch + left, graphics_window.pitch, g, skipped, first_row,
                  int32_t(right - left), int32_t(bottom - top), uint8_t(foreground));
    return;
  }
  KyDrawBitmask(buffer + top * graphics_window.pitch + left, graphics_window.pitch, g.bitmap, g.width,
                skipped, first_row, int32_t(right - left), int32_t(bottom - top),
                foreground < 0 ? 256 : foreground, background < 0 ? 256 : background);
}

}  // namespace

int dbcfont_draw_glyph(const ScreenRect* window, const DbcGlyph* glyph, int32_t x, int32_t y,
                       int32_t colour, int32_t background, int32_t shadow) {
  if (!window || !glyph || !glyph->bitmap) return 4;
  // The shadow goes first, one pixel right and down, so that the character covers it where they
  // overlap. A negative shadow skips it.
  if (shadow >= 0) draw_glyph_mask(*window, *glyph, x + 1, y + glyph->y_offset + 1, shadow, -1);
  if (colour >= 0 || background >= 0) draw_glyph_mask(*window, *glyph, x, y + glyph->y_offset, colour, background);
  return 0;
}

// Clearing the pointers makes a second call harmless. The selected font is kept.
void dbcfont_free() {
  if (dbc_font12) KyMemFree(dbc_font12);
  if (dbc_font16) KyMemFree(dbc_font16);
  dbc_font12 = nullptr;
  dbc_font16 = nullptr;
  fonts_loaded = false;
}
