// The text engine: window and clip, fonts, measuring, wrapping and drawing.
#include "gui/text_output.h"

#include <algorithm>
#include <cstring>

#include "gui/dbcfont.h"
#include "gui/frontend_credits.h"
#include "kernel/SETUP.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

// The origin and width govern layout, while the clip fields hold a separate screen rectangle. Text
// may therefore start outside the area where it is visible.
TextWindow text_window{};
const Sprite* text_font = nullptr;
bool dbc_text_allowed = true;
uint8_t dbc_foreground = 70;
uint8_t dbc_shadow = 1;

namespace {

// A whole sprite font: the space (sprite 1) and the glyphs of codes 33..255.
constexpr int32_t kWholeFontSprites = 225;
// Set together with text_font; font_sprite checks against it so that no code reads past the end of
// the font.
int32_t text_font_sprites = 0;

// The two-byte colours of each known font; the front-end title font always takes the
// large two-byte font.
struct FontColours {
  // Both fields point at the font pointers rather than at the fonts, so a lookup uses whatever is
  // loaded at that moment.
  uint8_t* const* table;
  uint8_t* const* table_end;
  uint8_t foreground, shadow;
  bool title;
};
const FontColours kFontColours[] = {
    {&frontfont_table[0], &frontfont_table_end[0], 238, 1, true},
    {&frontfont_table[1], &frontfont_table_end[1], 243, 1, false},
    {&frontfont_table[2], &frontfont_table_end[2], 248, 1, false},
    {&frontfont_table[3], &frontfont_table_end[3], 119, 1, false},
    {&font_table, &font_table_end, 70, 1, false},
    {&story_font_table, &story_font_table_end, 237, 232, false},
};

// The number of sprites of a known font table (from its end pointer), else a whole font.
int32_t font_sprite_count(const Sprite* font) {
  // Only the start of a loaded table matches. A font without a known end falls through to the
  // whole-font count.
  for (const FontColours& row : kFontColours) {
    const uint8_t* start = *row.table;
    if (start && reinterpret_cast<const uint8_t*>(font) == start && *row.table_end)
      return int32_t((*row.table_end - start) / int64_t(sizeof(Sprite)));
  }
  return kWholeFontSprites;
}

const Sprite* font_sprite(int32_t n) {
  if (!text_font || n < 0 || n >= text_font_sprites) return nullptr;
  return text_font + n;
}

// One character of a text: its code (lead × 256 + trail for two-byte characters) and
// length. A lead byte whose trail is the terminator counts as the end.
struct TextChar {
  int32_t code;
  int length;
};

// Bytes are read as unsigned, so codes above 127 stay positive. Length 0 means the end, and
// callers must test it before stepping on, or they would never advance.
TextChar read_char(const char* p) {
  int c = uint8_t(*p);
  if (c == 0) return {0, 0};
  if (dbc_text_active() && is_dbcs_lead_byte(c)) {
    int trail = uint8_t(p[1]);
    if (trail == 0) return {0, 0};
    return {c * 256 + trail, 2};
  }
  return {c, 1};
}

// The measured width of a printable character.
int32_t glyph_advance(int32_t code) {
  // A character without a glyph measures 0, matching the drawing code, which leaves the pen where
  // it is.
  if (dbc_text_active()) {
    DbcGlyph g;
    if (dbcfont_glyph(&g, code) != 0) return 0;
    return dbcfont_char_width(code);
  }
  if (code < 33 || code > 255) return 0;
  // Code 33 is sprite 2 and code 255 is sprite 224, the last of the 225 in a whole font.
  const Sprite* s = font_sprite(code - 31);
  return s ? s->width : 0;
}

bool have_font() { return text_font != nullptr; }

// A reference into the shared draw state: toggling a flag here lasts beyond the current text
// unless the caller restores it.
uint16_t& flags() { return draw_state.draw_flags; }

// Two-byte classes of split_text_token.
enum CharClass { kEnd, kSpace, kTab, kNewline, kControl, kSingle, kNoLineEnd, kNoLineStart, kOtherDouble };

CharClass classify(const TextChar& c) {
  if (c.length == 0) return kEnd;
  if (c.code == ' ') return kSpace;
  if (c.code == '\t') return kTab;
  if (c.code == '\n') return kNewline;
  if (c.code < 32) return kControl;
  if (c.length == 1) return kSingle;
  if (KyDbcNoLineEnd(uint16_t(c.code))) return kNoLineEnd;
  if (KyDbcNoLineStart(uint16_t(c.code))) return kNoLineStart;
  return kOtherDouble;
}

bool is_double(CharClass k) { return k == kNoLineEnd || k == kNoLineStart || k == kOtherDouble; }

// A break falls between two printable characters.
bool glyph_break(CharClass before, CharClass after) {
  // Two single-byte characters never part, so words stay whole. A two-byte character may part from
  // its neighbour unless the first must not end a line or the second must not start one.
  if (before == kSingle) return is_double(after) && after != kNoLineStart;
  return is_double(before) && before != kNoLineEnd && after != kNoLineStart;
}

// With 200 pixels of room and a line of 120, right alignment adds 80 and centring 40. Justified
// lines are centred here, as this path does not widen spaces.
int32_t x_for_alignment(int32_t x, int32_t room, int32_t line_width) {
  if (flags() & kTextRight) return x + room - line_width;
  if (flags() & (kTextCentre | kTextJustify)) return x + (room - line_width) / 2;
  return x;
}

void toggle_alignment(int code) {
  // Each code flips its flag, so the same code a second time switches that alignment off again.
  if (code == 6) flags() ^= kTextLeft;
  if (code == 7) flags() ^= kTextRight;
  if (code == 8) flags() ^= kTextCentre;
}

// One wrapped line from `start`: [start, end) is drawn, `next` begins the next line.
struct WrappedLine {
  const char* end;
  const char* next;
  int32_t width;
  int last_code;  // the control character that ended the line, or 0
  bool text_ended;
};

WrappedLine wrap_one_line(const char* start, int32_t room, int32_t space_width) {
  WrappedLine line{start, start, 0, 0, false};
  // A space is held back until another token follows it, so a space at a line's end does not count
  // towards its width.
  int32_t pending_space = 0;
  const char* q = start;
  for (;;) {
    int32_t width = 0;
    const char* next = q;
    int kind = split_text_token(q, &width, &next);
    // With room 100, words of 60 and 40 and a space of 8 need 108, so the second word starts the
    // next line. The first token is taken even when too wide; otherwise the line would be empty
    // and the caller's loop would not advance.
    if (q != start && line.width + pending_space + width > room) {
      line.end = line.next = q;
      return line;
    }
    line.width += pending_space + width;
    q = next;
    if (kind == kBreakEnd) {
      line.end = line.next = q;
      line.text_ended = true;
      return line;
    }
    if (kind == kBreakNewline || kind == kBreakControl) {
      // Any control character ends the line here, not just a newline, and its code is handed back
      // so that the caller can change the alignment.
      line.last_code = uint8_t(q[-1]);
      // The byte stays inside the line's range, where drawing reads it as the colour, and the next
      // line does not begin with it.
      if (line.last_code == 14 && *q) ++q;  // the colour byte goes with its code
      line.end = line.next = q;
      return line;
    }
    pending_space = kind == kBreakSpace ? space_width : kind == kBreakTab ? kTabSize * space_width : 0;
  }
}

// Layout is worked out relative to the text origin; dx and dy then shift the result to the clip
// window's coordinates.
void draw_dbc_wrapped(const char* text, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const int32_t room = text_window.width - x;
  const int32_t space = text_space_width();
  const int32_t height = text_line_height();
  const char* p = text;
  while (*p) {
    WrappedLine line = wrap_one_line(p, room, space);
    draw_text_line(p, line.end, x_for_alignment(x, room, line.width) + dx, y + dy, space);
    y += height;
    if (line.text_ended) break;
    // Toggled after the line is drawn, so an alignment code affects the lines after it.
    toggle_alignment(line.last_code);
    p = line.next;
  }
}

// The sprite path's line: drawn aligned; `extra` widens each space when justified.
struct SpriteLine {
  const char* start;
  int32_t width;
  int spaces;
};

void draw_sprite_line(const SpriteLine& line, const char* end, int32_t x, int32_t y, int32_t dx,
                      int32_t dy, bool stretch) {
  const int32_t room = text_window.width - x;
  int32_t space = text_space_width();
  int32_t at = x;
  if (flags() & kTextRight) {
    at = text_window.width - line.width;
  } else if (flags() & kTextCentre) {
    at = x + (room - line.width) / 2;
  } else if ((flags() & kTextJustify) && stretch && line.spaces > 0) {
    // With 30 pixels left over and 5 spaces, each space grows by 6. A remainder from the division
    // stays at the right edge.
    space += (room - line.width) / line.spaces;
  }
  draw_text_line(line.start, end, at + dx, y + dy, space);
}

// The sprite font's lines as draw_sprite_text breaks them: emit(line, end, stretch) for
// each, in order. Codes 6 to 8 toggle the alignment as they are passed, as drawing does.
template <class Emit>
void walk_sprite_lines(const char* text, int32_t x, Emit emit) {
  const int32_t space = text_space_width();
  SpriteLine line{text, 0, 0};
  int32_t pen = x;
  const char* p = text;
  // Emits the line up to the current character, which is left out, and starts the next at `next`.
  // The emit must come before the reset, since it reads the line's start.
  auto end_line = [&](int32_t width, bool stretch, const char* next) {
    line.width = width;
    emit(line, p, stretch);
    line = {next, 0, 0};
    pen = x;
  };
  while (*p) {
    int c = uint8_t(*p);
    if (c >= 33) {
      pen += glyph_advance(c);
    } else if (c == ' ' || c == '\t') {
      int32_t before = pen;
      int count = c == ' ' ? 1 : kTabSize;
      pen += space * count;
      // Looks ahead to the word after the space. If that word does not fit, the line ends before
      // the space; without an alignment flag nothing wraps and the line runs on.
      if (pen + get_word_width(p + 1) <= text_window.width) {
        line.spaces += count;
      } else if (flags() & kTextAlignMask) {
        end_line(before - x, true, p + 1);
      }
    } else if (c == '\n') {
      end_line(pen - x, false, p + 1);
    } else if (c >= 6 && c <= 8) {
      // A line already too wide is finished before the toggle, so it keeps its old alignment.
      if (pen > text_window.width) end_line(pen - x, false, p + 1);
      toggle_alignment(c);
    } else if (c == 14 && p[1]) {
      // Steps over the colour byte so that it is not measured as a glyph.
      ++p;
    }
    ++p;
  }
  // The last line is emitted even when it is empty, so an empty text still counts as one line.
  line.width = pen - x;
  emit(line, p, false);
}

void draw_sprite_text(const char* text, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const int32_t height = text_line_height();
  walk_sprite_lines(text, x, [&](const SpriteLine& line, const char* end, bool stretch) {
    draw_sprite_line(line, end, x, y, dx, dy, stretch);
    y += height;
  });
}

// Window-relative rectangle of the clip rectangle, for the glyph drawer.
ScreenRect graphics_rect() {
  return {graphics_window.window_x, graphics_window.window_y, graphics_window.window_width,
          graphics_window.window_height};
}

void underline(int32_t x, int32_t y, int32_t width) {
  // The end point is part of the line: x 10 and width 5 cover pixels 10 to 14.
  if ((flags() & kTextUnderline) && width > 0) KyDrawLine(x, y, x + width - 1, y, text_colour());
}

// Style codes inside a line; true when the code (and its byte) was taken.
bool apply_style_code(const char*& p, const char* end) {
  static const struct {
    int code;
    uint16_t flag;
  } kToggles[] = {{1, 0x0004}, {2, 0x0008}, {3, 0x0010}, {4, 0x0001}, {5, 0x0002}, {11, kTextUnderline},
                  {12, kTextOneColour}};
  int c = uint8_t(*p);
  for (auto t : kToggles)
    if (t.code == c) {
      flags() ^= t.flag;
      return true;
    }
  if (c != 14) return false;
  // Leaves p on the colour byte, and the caller's usual step of one then passes it. A code at the
  // very end of the range is taken without changing the colour.
  if (p + 1 < end) text_colour() = uint8_t(*++p);
  return true;
}

// Two-byte text is underlined at the glyph's height, spaces at the space glyph's, so the
// line runs straight under a sentence.
int32_t dbc_glyph_height(int32_t code) {
  DbcGlyph g;
  return dbcfont_glyph(&g, code) == 0 ? g.height : 0;
}

void draw_dbc_char(int32_t code, int32_t& pen, int32_t y) {
  DbcGlyph g;
  if (dbcfont_glyph(&g, code) != 0) return;
  ScreenRect window = graphics_rect();
  // The one-colour flag replaces the font's own foreground; the shadow colour stays.
  int32_t colour = (flags() & kTextOneColour) ? text_colour() : dbc_foreground;
  dbcfont_draw_glyph(&window, &g, pen, y, colour, -1, dbc_shadow);
  const int32_t advance = g.width + g.spacing;
  underline(pen, y + g.height, advance);
  pen += advance;
}

void draw_sprite_char(int32_t code, int32_t& pen, int32_t y) {
  // Codes below 33 or beyond the font have no sprite; they draw nothing and do not move the pen.
  const Sprite* s = code >= 33 ? font_sprite(code - 31) : nullptr;
  if (!s) return;
  if (flags() & kTextOneColour)
    KyDrawSpriteOneColour(pen, y, s, text_colour());
  else
    KyDrawSprite(pen, y, s);
  underline(pen, y + text_line_height(), s->width);
  pen += s->width;
}

}  // namespace

uint8_t& text_colour() { return draw_state.line_colour; }

// Both a loaded font and permission are needed. The answer decides how bytes are read, measured
// and drawn, so it must not change between measuring a text and drawing it.
bool dbc_text_active() { return dbcfont_loaded() && dbc_text_allowed; }

int set_text_clip(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The sums use 64 bits so that a large position plus width cannot overflow. A negative size is
  // turned round by the swaps.
  int64_t left = x, top = y, right = int64_t(x) + width, bottom = int64_t(y) + height;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  // A row may be longer than the screen is wide; what lies past the width is never shown.
  right = std::min<int64_t>(right, std::min(graphics_window.pitch, graphics_window.screen_width));
  bottom = std::min<int64_t>(bottom, graphics_window.physical_height);
  text_window.clip_x = int32_t(left);
  text_window.clip_y = int32_t(top);
  // An x of -10 with width 50 leaves 0 to 40, so the width is 40. A rectangle wholly off the
  // screen gets size 0 rather than a negative one.
  text_window.clip_width = int32_t(std::max<int64_t>(0, right - left));
  text_window.clip_height = int32_t(std::max<int64_t>(0, bottom - top));
  return 1;
}

// Unlike the clip, the origin is not limited to the screen, so a scrolled row can begin above its
// visible band.
int set_text_origin(int32_t x, int32_t y, int32_t width) {
  text_window.x = x;
  text_window.y = y;
  text_window.width = width;
  return 1;
}

int set_text_window(int32_t x, int32_t y, int32_t width, int32_t height) {
  set_text_origin(x, y, width);
  return set_text_clip(x, y, width, height);
}

int set_text_font(const Sprite* font) {
  text_font = font;
  // Set before the early return because the sprite path needs the count too; a null font gets 0.
  text_font_sprites = font ? font_sprite_count(font) : 0;
  if (!dbc_text_active()) return 0;
  // These colours serve fonts missing from the table, and a null font.
  FontColours colours{nullptr, nullptr, 70, 1, false};
  for (const FontColours& row : kFontColours)
    if (font && *row.table && reinterpret_cast<const uint8_t*>(font) == *row.table) colours = row;
  dbc_foreground = colours.foreground;
  dbc_shadow = colours.shadow;
  // The large two-byte font, 1, is used for the title and in every mode other than 320 by 200.
  return dbcfont_select(colours.title || draw_state.mode_index != MODE_320_200_8 ? 1 : 0);
}

void set_default_text_colour() {
  dbc_foreground = 70;
  dbc_shadow = 1;
}

int32_t text_space_width() {
  if (!have_font()) return 0;
  if (dbc_text_active()) return dbcfont_char_width(' ');
  const Sprite* s = font_sprite(1);
  return s ? s->width : 0;
}

int32_t text_line_height() {
  if (!have_font()) return 0;
  if (dbc_text_active()) return dbcfont_line_height(' ');
  const Sprite* s = font_sprite(1);
  return s ? s->height : 0;
}

// For "ab cd" the width is that of "ab" and next points at "c": the space is consumed but not
// measured. At a break between glyphs next points at the second glyph, and at the end of the text
// it stays on the terminator.
int split_text_token(const char* text, int32_t* width, const char** next) {
  int32_t w = 0;
  const char* p = text;
  CharClass previous = kEnd;
  int kind = kBreakEnd;
  for (;;) {
    TextChar c = read_char(p);
    CharClass k = classify(c);
    if (k == kEnd) break;
    if (k == kSpace || k == kTab || k == kNewline || k == kControl) {
      p += c.length;
      kind = k == kSpace ? kBreakSpace : k == kTab ? kBreakTab : k == kNewline ? kBreakNewline : kBreakControl;
      break;
    }
    if (previous != kEnd && glyph_break(previous, k)) {
      kind = kBreakBetweenGlyphs;
      break;
    }
    w += glyph_advance(c.code);
    p += c.length;
    previous = k;
  }
  if (width) *width = w;
  if (next) *next = p;
  return kind;
}

// Stops at a space, tab, newline or the end. Called just before another space it gives 0, so a run
// of spaces is tested one space at a time.
int32_t get_word_width(const char* text) {
  if (!text || !have_font()) return 0;
  int32_t w = 0;
  for (const char* p = text;;) {
    TextChar c = read_char(p);
    if (c.length == 0 || c.code == ' ' || c.code == '\t' || c.code == '\n') return w;
    if (c.code >= 32) w += glyph_advance(c.code);
    p += c.length;
  }
}

// Gives the widest of the lines parted by newlines; the window's width plays no part, so nothing
// is wrapped.
int32_t get_text_width(const char* text) {
  if (!text || !have_font()) return 0;
  const int32_t space = text_space_width();
  int32_t widest = 0, line = 0;
  for (const char* p = text;;) {
    TextChar c = read_char(p);
    if (c.length == 0) break;
    if (c.code == '\n') {
      widest = std::max(widest, line);
      line = 0;
    } else if (c.code == ' ') {
      line += space;
    } else if (c.code == '\t') {
      line += kTabSize * space;
    } else if (c.code == 14 && p[1]) {
      p += 1;  // the colour byte
    } else if (c.code >= 32) {
      line += glyph_advance(c.code);
    }
    p += c.length;
  }
  return std::max(widest, line);
}

// Counts only newlines, so lines made by wrapping are not included. An empty text is one line
// high.
int32_t get_text_height(const char* text) {
  if (!text || !have_font()) return 0;
  int32_t lines = 1;
  for (const char* p = text; *p; ++p)
    if (*p == '\n') ++lines;
  return lines * text_line_height();
}

int count_wrapped_lines(const char* text, int32_t indent) {
  if (!text) return 0;
  // Without an alignment flag two-byte text is drawn as a single line, so the count is 1.
  if (!(flags() & kTextAlignMask) || !have_font()) return 1;
  int lines = 0;
  const int32_t room = text_window.width - indent;
  for (const char* p = text; *p;) {
    WrappedLine line = wrap_one_line(p, room, text_space_width());
    ++lines;
    if (line.text_ended) break;
    p = line.next;
  }
  return std::max(lines, 1);
}

// The sprite count uses the same walk as drawing, with no indent, so both break the lines at the
// same places.
int count_text_lines(const char* text) {
  if (dbc_text_active()) return count_wrapped_lines(text, 0);
  if (!text) return 0;
  const uint16_t saved = flags();
  int lines = 0;
  walk_sprite_lines(text, 0, [&](const SpriteLine&, const char*, bool) { ++lines; });
  draw_state.draw_flags = saved;  // the walk toggles the alignment as drawing would
  return lines;
}

void draw_text_line(const char* start, const char* end, int32_t x, int32_t y, int32_t space_width) {
  if (!have_font()) return;
  const bool dbc = dbc_text_active();
  int32_t pen = x;
  for (const char* p = start; p < end && *p;) {
    // Nothing further along a two-byte line could be visible, so the rest is skipped.
    if (dbc && pen >= graphics_window.window_width) return;
    TextChar c = read_char(p);
    // A two-byte character that would cross the end of the range is not drawn.
    if (c.length == 0 || p + c.length > end) return;
    if (c.code == ' ' || c.code == '\t') {
      int32_t advance = space_width * (c.code == ' ' ? 1 : kTabSize);
      underline(pen, y + (dbc ? dbc_glyph_height(' ') : text_line_height()), advance);
      pen += advance;
    } else if (c.code < 32) {
      // The result is not needed: a control code that is not a style code is passed over without
      // drawing.
      apply_style_code(p, end);
    } else if (dbc) {
      draw_dbc_char(c.code, pen, y);
    } else {
      draw_sprite_char(c.code, pen, y);
    }
    p += c.length;
  }
}

int draw_text_block(int32_t x, int32_t y, const char* text) {
  if (!text || !have_font()) return 1;
  const GraphicsWindow saved = graphics_window;
  KySetGraphicsWindow(text_window.clip_x, text_window.clip_y, text_window.clip_width, text_window.clip_height);
  // Drawing is relative to the clip window once it is set. An origin at x 100 with the clip at 120
  // gives dx -20, so the first 20 pixels fall outside.
  const int32_t dx = text_window.x - text_window.clip_x;
  const int32_t dy = text_window.y - text_window.clip_y;
  if (dbc_text_active()) {
    if (flags() & kTextAlignMask)
      draw_dbc_wrapped(text, x, y, dx, dy);
    else
      draw_text_line(text, text + std::strlen(text), x + dx, y + dy, text_space_width());
  } else {
    draw_sprite_text(text, x, y, dx, dy);
  }
  // Puts back the window fields that the clip replaced, so later drawing is not confined to the
  // text's clip.
  graphics_window.window_x = saved.window_x;
  graphics_window.window_y = saved.window_y;
  graphics_window.window_width = saved.window_width;
  graphics_window.window_height = saved.window_height;
  graphics_window.window_origin = saved.window_origin;
  return 1;
}
