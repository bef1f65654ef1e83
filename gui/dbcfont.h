#pragma once
// The two two-byte fonts, kept whole in memory: font12c.fon and font16c.fon. Each
// file holds 256 single-byte glyphs, then the two-byte glyphs of a 94 x 94 grid;
// every glyph is a one-bit bitmap, rows top to bottom, most significant bit leftmost.
#include <cstdint>

inline constexpr uint32_t kDbcFont12Size = 199344;
inline constexpr uint32_t kDbcFont16Size = 271712;

extern uint8_t* dbc_font12;
extern uint8_t* dbc_font16;

// One font's layout and metrics (pixels and bytes).
struct DbcFont {
  const char* file_name;
  uint8_t** data;
  uint32_t file_size;
  int32_t glyph_count;  // two-byte glyphs
  int32_t single_offset, single_glyph_size;
  int32_t double_offset, double_glyph_size;
  int32_t single_width, single_height;
  int32_t double_width, double_height;
  int32_t single_spacing, half_width_spacing, double_spacing;
  int32_t y_offset, line_gap;
};
extern const DbcFont dbc_fonts[2];

// What dbcfont_glyph finds for one code.
struct DbcGlyph {
  int32_t code, width, height, spacing, y_offset, line_gap;
  const uint8_t* bitmap;
};

// A rectangle of the screen buffer, in pixels.
struct ScreenRect {
  int32_t x, y, width, height;
};

// Loads both fonts from `directory` (the current directory when null), freeing earlier
// copies first. 0 success, 1 a file cannot be opened, 2 no memory, 3 short read.
int dbcfont_load(const char* directory);
void dbcfont_free();
bool dbcfont_loaded();
int dbcfont_select(int font);  // 0 or 1; returns 1
int dbcfont_selected();

bool is_dbcs_lead_byte(int c);
// The glyph index of a lead and trail byte pair (lead 161, trail 161 is 0); may be
// out of the font's range.
inline int32_t dbc_glyph_index(int32_t code) { return (code >> 8) * 94 + (code & 0xFF) - 15295; }
int32_t dbcfont_char_width(int32_t code);
int32_t dbcfont_line_height(int32_t code);
// 0 success, 4 null record, 5 font not loaded, 6 a two-byte code without a glyph.
int dbcfont_glyph(DbcGlyph* glyph, int32_t code);
// Draws at (x, y) of `window` (clipped to it and to the screen buffer); a negative
// colour is transparent, a negative shadow draws no shadow. 0, or 4 for a null argument.
int dbcfont_draw_glyph(const ScreenRect* window, const DbcGlyph* glyph, int32_t x, int32_t y,
                       int32_t colour, int32_t background, int32_t shadow);
