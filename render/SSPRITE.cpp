/*
 * Draws run-length sprites at any size and fills masks from their shapes. A set-up call turns
 * position and size into tables that give, for each source column and row, the window pixels it
 * covers; drawing then decodes the runs once and writes each pixel through those tables. Pen types
 * supply the colour rule, and draw_scaled picks one from the draw flags. Window limits enter the
 * tables at set-up while the origin and pitch are read at drawing, so both calls must see the same
 * graphics window. The tables and the remap pointer are shared state that lasts until the next
 * set-up or assignment.
 */
#include "render/SSPRITE.h"

#include <cstring>

#include "core/colour_tables.h"
#include "core/report_error.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

ScaleTables scaled_sprite_tables;
ScaleTables scaled_alpha_tables;
const uint8_t* sprite_remap_table = nullptr;

namespace {

constexpr const char* kModule = "SSPRITE";
constexpr int32_t kMaxSourceSize = 256;

// --- set-up ------------------------------------------------------------------------

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Source pixel i covers destination pixels from ((origin << 16) + step / 2 + i × step) >> 16
// up to the next one's start, limited to the window's 0 .. limit.
void lay_out_axis(ScaleEntry* entries, int32_t origin, int32_t source, int32_t destination, int32_t limit) {
  // Positions are 16.16 fixed point, here starting half a step in. Stretching 4 source pixels to 6
  // from origin 10 gives a step of 1.5 and positions 10.75, 12.25, 13.75, 15.25 and 16.75, so the
  // pixels start at 10, 12, 13 and 15 with counts 2, 1, 2 and 1. Shrinking 4 to 2 from origin 0
  // gives counts 0, 1, 0 and 1.
  const int64_t step = (int64_t{destination} << 16) / source;
  int64_t position = (int64_t{origin} << 16) + step / 2;
  for (int32_t i = 0; i < source; ++i) {
    const int64_t first = clamp64(position >> 16, 0, limit);
    position += step;
    // Each end is the next entry's start, even after clamping, so the entries join without gaps or
    // overlaps. draw_literal depends on this. Pixels outside the window get count 0.
    const int64_t end = clamp64(position >> 16, 0, limit);
    entries[i] = {static_cast<int32_t>(first), static_cast<int32_t>(end - first)};
  }
}

void set_up(ScaleTables& t, int32_t x, int32_t y, int32_t source_width, int32_t source_height, int32_t width,
            int32_t height) {
  // Zero sizes make draw_through return at once, so a refused set-up draws nothing instead of
  // reusing the previous tables. The real sizes are stored only after both axes are laid out.
  t.source_width = t.source_height = 0;
  if (source_width < 1 || source_height < 1 || width < 1 || height < 1 || source_width > kMaxSourceSize ||
      source_height > kMaxSourceSize)
    return;
  t.enlarge = width > source_width || height > source_height;
  lay_out_axis(t.columns, x, source_width, width, graphics_window.window_width);
  lay_out_axis(t.rows, y, source_height, height, graphics_window.window_height);
  t.source_width = source_width;
  t.source_height = source_height;
}

// --- pixel rules -----------------------------------------------------------------------

// kReadsScreen: whether a pixel depends on what lies under it.
struct PlainPen {
  static constexpr bool kReadsScreen = false;
  uint8_t operator()(uint8_t pixel, uint8_t) const { return pixel; }
};
// The table needs an entry for each of the 256 pixel values.
struct RemapPen {
  static constexpr bool kReadsScreen = false;
  const uint8_t* remap;
  uint8_t operator()(uint8_t pixel, uint8_t) const { return remap[pixel]; }
};
// The sprite pixel picks the row of the table and the screen pixel the column: pixel 3 over screen
// 10 reads entry 778.
struct BlendNewOldPen {
  static constexpr bool kReadsScreen = true;
  const uint8_t* blend;
  uint8_t operator()(uint8_t pixel, uint8_t screen) const { return blend[pixel * 256u + screen]; }
};
// The same lookup with the roles swapped: pixel 3 over screen 10 reads entry 2563.
struct BlendOldNewPen {
  static constexpr bool kReadsScreen = true;
  const uint8_t* blend;
  uint8_t operator()(uint8_t pixel, uint8_t screen) const { return blend[screen * 256u + pixel]; }
};
// Sprite pixels without a tint table leave the screen as it is.
struct AlphaPen {
  static constexpr bool kReadsScreen = true;
  uint8_t operator()(uint8_t pixel, uint8_t screen) const {
    // The test keeps the index inside the kTintTables tables of 256 bytes each; pixel 2 over
    // screen 5 reads entry 517.
    return pixel < kTintTables ? alpha_tables[pixel * 256u + screen] : screen;
  }
};

// --- drawing -------------------------------------------------------------------------

struct Destination {
  uint8_t* origin;
  int32_t pitch;
};

// Destination columns of one drawn literal, with end exclusive.
struct Segment {
  int32_t first, end;
};

// One decoded row: where its runs went, so that an enlarged row can be copied down.
struct RowSpans {
  // One slot per source pixel is enough: each literal holds at least one pixel, and a row cannot
  // pass the sprite's width, which draw_through limits to kMaxSourceSize.
  Segment segments[kMaxSourceSize];
  int32_t count;
};

// Reads the run data. A positive control byte n is followed by n pixels, a negative one skips -n
// transparent pixels, and 0 ends the row. The first fault is reported and moves p to the end, so
// each later read gives 0 and the callers' loops stop by themselves.
struct RunReader {
  const uint8_t* p;
  const uint8_t* end;
  int32_t width;
  bool faulty = false;

  // The next control byte, or 0 (end of row) after reporting a fault once.
  int8_t control() {
    if (p >= end) return fail("Sprite runs pass the end of the frame");
    return static_cast<int8_t>(*p++);
  }
  int8_t fail(const char* message) {
    if (!faulty) report_error(kModule, __LINE__, message);
    faulty = true;
    p = end;
    return 0;
  }
  // A literal of n pixels at column c: n pixels must remain in the frame and the row.
  bool literal_fits(int32_t c, int32_t n) {
    if (c + n > width) return fail("Sprite runs pass the sprite's width"), false;
    if (end - p < n) return fail("Sprite runs pass the end of the frame"), false;
    return true;
  }
  bool skip_fits(int32_t c, int32_t n) {
    if (c + n > width) return fail("Sprite runs pass the sprite's width"), false;
    return true;
  }
  // Rows have no index, so the start of the next row is found only by reading through this one,
  // even when nothing of it is drawn.
  void skip_row() {
    int32_t c = 0;
    for (int8_t n = control(); n != 0; n = control()) {
      if (n > 0) {
        if (!literal_fits(c, n)) return;
        p += n;
        c += n;
      } else if (skip_fits(c, -n)) {
        c -= n;
      } else {
        return;
      }
    }
  }
};

// A literal of n pixels at column c of a sprite `width` wide, drawn across the
// destination columns it reaches. Its columns' entries are contiguous, so the literal
// covers one segment of the row, left to right; a mirrored literal is read backwards
// along it, the sprite's last column on the first table column.
template <class Pen>
Segment draw_literal(const ScaleTables& t, int32_t first_column, int32_t width, bool mirror, int32_t c, int32_t n,
                     const uint8_t* pixels, uint8_t* row, const Pen& pen) {
  // table column of pixel i: origin + i, or origin − i when mirrored
  const int64_t origin = mirror ? int64_t{first_column} + width - 1 - c : int64_t{first_column} + c;
  // Unmirrored, first_column -2 with a literal of 5 at column 0 spans table columns -2 to 2; it is
  // cut to 0..2 and starts at its third pixel. Mirrored, a sprite 10 wide with a literal of 3 at
  // column 2 has origin 7, covers columns 5 to 7 and starts at its last pixel, stepping back.
  const int64_t low = mirror ? origin - (n - 1) : origin, high = mirror ? origin : origin + (n - 1);
  const int32_t first = static_cast<int32_t>(low < 0 ? 0 : low);
  const int32_t last = static_cast<int32_t>(high >= t.source_width ? t.source_width - 1 : high);
  if (first > last) return {0, 0};
  // The segment comes from the outer two columns alone, which works because the entries are
  // contiguous. It is empty when the literal falls wholly outside the window or shrinks to
  // nothing.
  const Segment segment{t.columns[first].first, t.columns[last].first + t.columns[last].count};
  const uint8_t* pixel = pixels + (mirror ? origin - first : first - origin);
  const int32_t step = mirror ? -1 : 1;
  for (int32_t k = first; k <= last; ++k, pixel += step) {
    const ScaleEntry e = t.columns[k];
    if constexpr (!Pen::kReadsScreen) {
      // Eight copies at once; the columns after this one overwrite what lies past it.
      if (e.count <= 8 && e.first + 8 <= segment.end) {
        const uint64_t eight = uint64_t{pen(*pixel, 0)} * 0x0101010101010101u;
        std::memcpy(row + e.first, &eight, 8);
        continue;
      }
    }
    for (int32_t j = e.first; j < e.first + e.count; ++j) row[j] = pen(*pixel, row[j]);
  }
  return segment;
}

// Decodes one row, draws its literals and notes where they went. On a fault it returns with the
// spans so far, which draw_through still copies down before it stops.
template <class Pen>
void draw_row(RunReader& reader, const ScaleTables& t, int32_t first_column, bool mirror, uint8_t* row,
              const Pen& pen, RowSpans& spans) {
  spans.count = 0;
  int32_t c = 0;
  for (int8_t n = reader.control(); n != 0; n = reader.control()) {
    if (n < 0) {
      if (!reader.skip_fits(c, -n)) return;
      c -= n;
      continue;
    }
    if (!reader.literal_fits(c, n)) return;
    const Segment drawn = draw_literal(t, first_column, reader.width, mirror, c, n, reader.p, row, pen);
    reader.p += n;
    c += n;
    // Empty segments are dropped, so the copying loop handles only columns that were written.
    if (drawn.first < drawn.end) spans.segments[spans.count++] = drawn;
  }
}

template <class Pen>
void draw_through(const ScaleTables& t, int32_t first_column, int32_t first_row, const uint8_t* rows,
                  size_t length, int32_t width, int32_t height, uint16_t flags, const Pen& pen) {
  uint8_t* origin = graphics_window_origin();
  // The sprite may be smaller than the tables (drawn inside a larger box, or with rows
  // cut off); table columns and rows it does not reach draw nothing.
  if (!origin || !rows || t.source_width < 1 || width < 1 || height < 1 || width > kMaxSourceSize) return;
  const int32_t pitch = graphics_window.pitch;
  const bool mirror = flags & kDrawMirror, upside_down = flags & kDrawUpsideDown;
  RunReader reader{rows, rows + length, width};
  RowSpans spans;
  for (int32_t r = 0; r < height && !reader.faulty; ++r) {
    // The data is always read from the top row; turning upside down changes only the table row it
    // lands on. With height 10 and first_row 0, the first row read goes to table row 9.
    const int32_t k = first_row + (upside_down ? height - 1 - r : r);
    const ScaleEntry e = k >= 0 && k < t.source_height ? t.rows[k] : ScaleEntry{0, 0};
    // Covers rows outside the tables, outside the window and those dropped by shrinking. Their
    // runs must still be read to reach the next row.
    if (e.count == 0) {
      reader.skip_row();
      continue;
    }
    uint8_t* row = origin + int64_t{e.first} * pitch;
    draw_row(reader, t, first_column, mirror, row, pen, spans);
    // An enlarged row is decoded and coloured once, then repeated. Copying span by span leaves the
    // screen visible through the transparent gaps. With a blending pen the copies repeat the
    // colours mixed with the first row's background.
    for (int32_t copy = 1; copy < e.count; ++copy)
      for (int32_t s = 0; s < spans.count; ++s)
        std::memcpy(row + int64_t{copy} * pitch + spans.segments[s].first, row + spans.segments[s].first,
                    size_t(spans.segments[s].end - spans.segments[s].first));
  }
}

// The first flag whose table is present wins: remap, then the two blends, then plain. A flag
// without its table falls through to the next choice. Each branch makes its own instance of
// draw_through, so the pen is not chosen again per pixel.
void draw_scaled(const ScaleTables& t, int32_t first_column, int32_t first_row, const uint8_t* rows,
                 size_t length, int32_t width, int32_t height) {
  const uint16_t flags = draw_state.draw_flags;
  const uint8_t* blend = graphics_window.ghost_table;
  if ((flags & kDrawRemapScaled) && sprite_remap_table)
    draw_through(t, first_column, first_row, rows, length, width, height, flags, RemapPen{sprite_remap_table});
  else if ((flags & kDrawBlendNewOld) && blend)
    draw_through(t, first_column, first_row, rows, length, width, height, flags, BlendNewOldPen{blend});
  else if ((flags & kDrawBlendOldNew) && blend)
    draw_through(t, first_column, first_row, rows, length, width, height, flags, BlendOldNewPen{blend});
  else
    draw_through(t, first_column, first_row, rows, length, width, height, flags, PlainPen{});
}

// --- mask fill ---------------------------------------------------------------------------

void fill_mask(const uint8_t* rows, size_t length, int32_t width, uint8_t* destination, int32_t row_count,
               int32_t pitch, int direction) {
  if (!rows || !destination) return;
  RunReader reader{rows, rows + length, width};
  for (int32_t r = 0; r < row_count && !reader.faulty; ++r) {
    uint8_t* d = destination + int64_t{r} * pitch;
    int32_t c = 0;
    for (int8_t n = reader.control(); n != 0; n = reader.control()) {
      if (n < 0) {
        // The break leaves only the row loop; reader.faulty, set by the failed check, then ends
        // the outer one.
        if (!reader.skip_fits(c, -n)) break;
        c -= n;
        // n is negative, so -n is the length of the skip. With direction -1, a skip of 2 followed
        // by a literal of 3 leaves two pixels untouched and fills the three to their left.
        d += direction * -n;
        continue;
      }
      if (!reader.literal_fits(c, n)) break;
      reader.p += n;
      c += n;
      for (int32_t i = 0; i < n; ++i, d += direction) *d = 255;
    }
  }
}

}  // namespace

void setup_scaled_sprite(int32_t x, int32_t y, int32_t source_width, int32_t source_height, int32_t width,
                         int32_t height) {
  set_up(scaled_sprite_tables, x, y, source_width, source_height, width, height);
}

// Has tables of its own, so an alpha sprite and a scaled sprite can be set up side by side without
// disturbing each other.
void setup_scaled_alpha_sprite(int32_t x, int32_t y, int32_t source_width, int32_t source_height,
                               int32_t width, int32_t height) {
  set_up(scaled_alpha_tables, x, y, source_width, source_height, width, height);
}

void draw_scaled_sprite_rows(int32_t first_column, int32_t first_row, const uint8_t* rows, size_t length,
                             int32_t width, int32_t height) {
  draw_scaled(scaled_sprite_tables, first_column, first_row, rows, length, width, height);
}

// The mirror and upside-down flags apply here, but the remap and blend flags do not, because the
// pen is fixed.
void draw_scaled_alpha_sprite_rows(int32_t first_column, int32_t first_row, const uint8_t* rows,
                                   size_t length, int32_t width, int32_t height) {
  draw_through(scaled_alpha_tables, first_column, first_row, rows, length, width, height, draw_state.draw_flags,
               AlphaPen{});
}

// Uses the tables of the last setup_scaled_sprite call, which must have been made for this
// position and size. Draws nothing when sprite_frame gives no data.
void draw_scaled_sprite(int32_t first_column, int32_t first_row, const Sprite* sprite) {
  size_t length = 0;
  const uint8_t* rows = sprite_frame(sprite, &length);
  if (rows) draw_scaled_sprite_rows(first_column, first_row, rows, length, sprite->width, sprite->height);
}

void fill_sprite_mask(const uint8_t* rows, size_t length, int32_t width, uint8_t* destination, int32_t row_count,
                      int32_t pitch) {
  fill_mask(rows, length, width, destination, row_count, pitch, 1);
}

void fill_sprite_mask_mirrored(const uint8_t* rows, size_t length, int32_t width, uint8_t* destination,
                               int32_t row_count, int32_t pitch) {
  fill_mask(rows, length, width, destination, row_count, pitch, -1);
}

int KyDrawSpriteScaled(int32_t x, int32_t y, const Sprite* sprite, int32_t width, int32_t height) {
  if (!sprite || width < 1 || height < 1) return 1;
  if ((draw_state.draw_flags & kDrawRemapScaled) && graphics_window.fade_tables)
    sprite_remap_table = graphics_window.fade_tables + 256u * (draw_state.line_colour & 63u);
  setup_scaled_sprite(x, y, sprite->width, sprite->height, width, height);
  draw_scaled_sprite(0, 0, sprite);
  return 1;
}

int KyDrawSpriteRemapFlag(int32_t x, int32_t y, const Sprite* sprite, const uint8_t* remap, int32_t width,
                          int32_t height) {
  if (sprite == nullptr || remap == nullptr || width < 1 || height < 1) return 1;
  const uint16_t flags = draw_state.draw_flags;
  const uint8_t* table = sprite_remap_table;
  // Adding the flag keeps mirroring in force. draw_scaled tests remap first, so blend flags that
  // are also set have no effect on this sprite.
  draw_state.draw_flags = uint16_t(flags | kDrawRemapScaled);
  sprite_remap_table = remap;
  // The scaled drawer is the one that honours the remap flag; at the sprite's own size
  // it draws it pixel for pixel.
  setup_scaled_sprite(x, y, sprite->width, sprite->height, width, height);
  draw_scaled_sprite(0, 0, sprite);
  // Flags and table are shared with the other drawing calls, so both go back to the caller's
  // values. The scale tables are not restored and keep this sprite's layout.
  draw_state.draw_flags = flags;
  sprite_remap_table = table;
  return 1;
}
