/*
 * Loads the front end's background picture and sprite set, and draws the menus' buttons, labels,
 * lists and message box from them. Until load_frontend_art has succeeded, front_sprite gives null
 * and the drawing code leaves those pieces out. A button's content number picks its text and font
 * from frontend_button_texts, and its hover and enabled state picks the glow and the font colour.
 * Sprite rows go through draw_pieces and most texts through text_in_box; both change the shared
 * draw_state flags and put them back, while the text window is reset to the whole screen.
 */
#include "gui/frontend_widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/text_output.h"
#include "host/clock.h"
#include "kernel/SETUP.h"
#include "core/report_error.h"
#include "core/startup_report.h"
#include "platform/Kyfile.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

// One byte per pixel, 640 to a row with no padding. The bytes are palette indexes only in the
// sense that they are copied to the screen unchanged.
uint8_t frontend_background[kFrontBackgroundBytes];

namespace {

void report(int line, const char* message) { report_error("FRONTEND", line, message); }

// The set's pixel data with its table directly behind it.
std::vector<uint8_t> front_set;
// Byte position in front_set where the sprite records begin, which is also the size of the pixel
// data.
size_t front_table_offset = 0;
int front_sprites = 0;

}  // namespace

// The pointer leads into front_set, so it must not be kept across free_frontend_art or another
// load.
const Sprite* front_sprite(int n) {
  if (n < 0 || n >= front_sprites) return nullptr;
  return reinterpret_cast<const Sprite*>(front_set.data() + front_table_offset) + n;
}
int front_sprite_count() { return front_sprites; }

// The table offset may stay stale: with a count of 0, front_sprite returns null before using it.
void free_frontend_art() {
  front_set.clear();
  front_sprites = 0;
}

namespace {

// Tells the person at the terminal which file was refused, by the name it was read under; 0.
int refuse_front_file(const char* name, const char* why) {
  // Returns 0 so that load_frontend_art can pass the refusal straight on as its own failure
  // result.
  char path[400];
  ldata_path(path, sizeof path, name);
  startup_report::fail_file(path, why);
  return 0;
}

}  // namespace

// Returns 1 on success and 0 on a refused file. The sprite set is replaced after every check has
// passed, so a refusal leaves the previous set in place; the background may already have been
// overwritten by then.
int load_frontend_art() {
  char path[400];
  ldata_path(path, sizeof path, "FRONT.RAW");
  if (KyFileSize(path) != kFrontBackgroundBytes ||
      KyFileLoad(path, frontend_background, kFrontBackgroundBytes) != kFrontBackgroundBytes)
    return refuse_front_file("FRONT.RAW", "is not a 640 x 480 picture");
  std::vector<uint8_t> data, table;
  const char* const unreadable = "cannot be read or is not valid";
  if (!read_ldata("FRONTBIT.DAT", data, 1 << 24)) return refuse_front_file("FRONTBIT.DAT", unreadable);
  if (!read_ldata("FRONTBIT.TAB", table, 1 << 16)) return refuse_front_file("FRONTBIT.TAB", unreadable);
  // A partial record at the end would make the sprite count below wrong.
  if (table.size() % sizeof(Sprite) != 0)
    return refuse_front_file("FRONTBIT.TAB", "is not whole 6-byte sprite records");
  // Checked while table and pixels are still separate, before anything draws from them.
  if (!KySpriteSetWhole(table.data(), table.size(), data.data(), data.size()))
    return refuse_front_file("FRONTBIT.TAB", "has sprites outside LDATA\\FRONTBIT.DAT");
  front_set = std::move(data);
  // Must be read before the table is appended. With 1000 bytes of pixels and a 60-byte table, the
  // offset is 1000 and the set has 10 sprites.
  front_table_offset = front_set.size();
  front_set.insert(front_set.end(), table.begin(), table.end());
  front_sprites = int(table.size() / sizeof(Sprite));
  // Taken after the insert, which may move the vector's storage and so invalidate earlier
  // pointers.
  const Sprite* first = front_sprite(0);
  KySpriteSetup(first, first + front_sprites, front_set.data(), front_table_offset);
  return 1;
}

// --- texts ----------------------------------------------------------------------------------

const char* frontend_text(int n) {
  // Text number 201 is the marker for a button without text, so it gives "" even if the language
  // table has a string there.
  if (n < 0 || n >= kTextStringCount || n == kNoButtonText || !text_strings[n]) return "";
  return text_strings[n];
}

// Content numbers index this table; the menus' rows name the ones they use.
const FrontButtonText frontend_button_texts[kFrontButtonTexts] = {
    {201, 1}, {343, 0}, {941, 1}, {349, 1}, {345, 1}, {347, 1}, {716, 1}, {431, 1},  // 0-7 main menu
    {359, 1}, {344, 1}, {346, 1}, {348, 1}, {408, 1}, {718, 1}, {850, 1}, {849, 1},  // 8-15
    {843, 1}, {847, 1}, {848, 1}, {468, 1}, {840, 1}, {419, 1}, {356, 1}, {201, 1},  // 16-23
    {201, 1}, {201, 1}, {201, 1}, {201, 1}, {201, 1}, {201, 1}, {201, 1}, {201, 1},  // 24-31
};

// The pointer field carries a plain number here. Text fields keep a real string pointer in it, so
// this must not be used to index anything for them.
int content_of(const Button& b) { return int(reinterpret_cast<intptr_t>(b.content)); }

// A font number outside 0 to 3 falls back to the normal font rather than reading past
// frontfont_table.
void select_front_font(int font) {
  if (font < 0 || font > 3) font = kFontNormal;
  set_text_font(reinterpret_cast<const Sprite*>(frontfont_table[font]));
}

namespace {

// Content outside the table gets entry 0, which has no text and the normal font.
const FrontButtonText& text_entry(const Button& b) {
  const int c = content_of(b);
  return frontend_button_texts[c >= 0 && c < kFrontButtonTexts ? c : 0];
}

// The front end's hover callback notes a text field by its size, any other button by its content.
bool hovered(const Button& b) {
  // A noted value of 0 counts as no hover, so a button with content 0 is never highlighted.
  const int32_t noted = b.kind == kButtonTextField ? b.max : content_of(b);
  return frontend_hovered_last == noted && noted != 0;
}
bool enabled(const Button& b) { return b.flags & kButtonEnabled; }

int font_for(const Button& b) {
  // Greyed wins over the highlight, so a disabled button does not react to the pointer.
  if (!enabled(b)) return kFontGreyed;
  return hovered(b) ? int(kFontHighlight) : int(text_entry(b).font);
}

// Draws a row of sprites left to right; the width drawn.
int32_t draw_pieces(int32_t x, int32_t y, const int* pieces, int count, uint16_t flags = 0) {
  // The extra flags are added to the current ones for this row and taken off again at the end.
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t(saved | flags);
  int32_t pen = x;
  for (int i = 0; i < count; ++i) {
    const Sprite* s = front_sprite(pieces[i]);
    // A missing sprite adds no width, so the pieces after it close up and the returned width
    // shrinks.
    if (!s) continue;
    KyDrawSprite(pen, y, s);
    pen += s->width;
  }
  draw_state.draw_flags = saved;
  return pen - x;
}

// Draws text centred vertically in a box, with the given horizontal alignment. The old alignment
// and one-colour bits are cleared first so that earlier drawing cannot affect it. Afterwards the
// text window is the whole screen, not whatever the caller had set.
void text_in_box(const char* text, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t align) {
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | align);
  set_text_window(x, y, width, height);
  const int32_t top = std::max(0, (height - text_line_height()) / 2);
  draw_text_block(0, top, text);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

}  // namespace

// Returns the first of three consecutive sprites: left end, middle and right end. The cycle takes
// 800 ms: after 250 ms the index is 2 and the group 8. Group 14 is also the resting look.
int glow_group(bool is_hovered, bool is_enabled, uint32_t hovered_ms) {
  static const int kGlow[8] = {2, 5, 8, 11, 14, 11, 8, 5};
  if (!is_hovered || !is_enabled) return 14;
  return kGlow[(hovered_ms / 100) % 8];
}

void frontend_draw_menu_background(ActiveMenu&) {
  uint8_t* screen = graphics_window.screen_buffer;
  if (!screen) return;
  // Clipped to the screen's rows and pitch, so a smaller screen is not overrun; on a larger one
  // the rest keeps its old pixels.
  const int32_t rows = std::min<int32_t>(480, graphics_window.physical_height);
  const int32_t cols = std::min<int32_t>(640, graphics_window.pitch);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(screen + int64_t(y) * graphics_window.pitch, frontend_background + y * 640, size_t(cols));
}

// Style is the number of middle pieces and must be 0 to 2, as the piece array holds four. In group
// 14, style 0 draws 14, 16 and style 2 draws 14, 15, 15, 16.
void frontend_draw_button(Button& b, int style, const char* text, uint16_t flags) {
  const uint32_t since = host::clock_ms() - frontend_hover_start;
  const int g = glow_group(hovered(b), enabled(b), since);
  int pieces[4] = {g, g + 1, g + 1, g + 2};
  int count = 2 + style;
  // Overwrites the last piece in use with the right end, whatever the length.
  pieces[count - 1] = g + 2;
  draw_pieces(b.x, b.y, pieces, count);
  if (!text || !*text) return;
  select_front_font(font_for(b));
  // The text is centred on the height of the drawn sprite; the button's own height serves when the
  // sprite is missing.
  const Sprite* left = front_sprite(g);
  const int32_t h = left ? left->height : b.height;
  text_in_box(text, b.x + 20, b.y, b.width - 40, h, flags);
}

void frontend_draw_large_button(Button& b) { frontend_draw_button(b, 2, frontend_text(text_entry(b).text), kTextCentre); }
void frontend_draw_medium_button(Button& b) { frontend_draw_button(b, 1, frontend_text(text_entry(b).text), kTextCentre); }
void frontend_draw_small_button(Button& b) { frontend_draw_button(b, 0, frontend_text(text_entry(b).text), kTextCentre); }

void frontend_draw_title(Button& b) {
  static const int kPlate[] = {71, 72, 72, 72, 72, 73};
  const int32_t w = draw_pieces(b.x, b.y, kPlate, 6);
  select_front_font(kFontTitle);
  const Sprite* s = front_sprite(71);
  // Centred over the width actually drawn, not over the button's width.
  text_in_box(frontend_text(text_entry(b).text), b.x, b.y, w, s ? s->height : b.height, kTextCentre);
}

void frontend_draw_input_field(Button& b) {
  constexpr int32_t kFieldWidth = 240;
  const bool editing = gui.text_field == button_index(b);
  // The font must be chosen before the text is measured below. A field being edited looks the same
  // as a hovered one.
  select_front_font(editing || hovered(b) ? int(kFontHighlight) : enabled(b) ? int(kFontNormal) : int(kFontGreyed));
  // The copy is limited to kBackupFieldSize, which leaves room for the cursor character added
  // later.
  char text[kBackupFieldSize + 2] = "";
  if (b.content != nullptr) std::snprintf(text, kBackupFieldSize, "%s", static_cast<const char*>(b.content));
  size_t length = std::strlen(text);
  while (length > 0 && get_text_width(text) > kFieldWidth) text[--length] = '\0';
  // Added after the cut, so the cursor shows even when the text fills the field; the window below
  // is one underscore wider for it.
  if (editing) std::strcat(text, (host::clock_ms() / 200) % 2 == 1 ? "_" : " ");
  text_in_box(text, b.x, b.y, kFieldWidth + get_text_width("_"), b.height, kTextLeft);
}

void frontend_draw_scroll_up(Button& b) {
  if (!enabled(b)) return;
  // The buttons use the same plain arrow sprites, 31 and 53, that draw_list_frame puts at the ends
  // of its scroll bar.
  if (const Sprite* s = front_sprite(b.flags & kButtonHighlighted ? 32 : 31)) KyDrawSprite(b.x, b.y, s);
}

void frontend_draw_scroll_down(Button& b) {
  if (!enabled(b)) return;
  if (const Sprite* s = front_sprite(b.flags & kButtonHighlighted ? 54 : 53)) KyDrawSprite(b.x, b.y, s);
}

void frontend_draw_slider(Button& b) {
  static const int kTrack[] = {92, 93, 93, 94};
  draw_pieces(b.x, b.y, kTrack, 4);
  // The knob stands where the pointer finds it: at the bar position (0..255), whatever the
  // range of the value behind it.
  const Sprite* knob = front_sprite(gui.dragged_bar == button_index(b) ? 91 : 78);
  // With a width of 264 the knob travels over 200 pixels: position 0 draws at x + 24 and position
  // 255 at x + 223.
  if (knob) KyDrawSprite(b.x + b.bar_position * (b.width - 64) / 256 + 24, b.y + 3, knob);
}

// Must split the units exactly as draw_list_frame does: 8 units are two tall bands and two short
// ones. The frame's top and bottom rows are not included.
int32_t list_band_height(int units) {
  int32_t h = 0;
  while (units >= 3) {
    const Sprite* s = front_sprite(40);
    h += s ? s->height : 0;
    units -= 3;
  }
  for (; units > 0; --units) {
    const Sprite* s = front_sprite(33);
    h += s ? s->height : 0;
  }
  return h;
}

// Each row is a run of sprites starting at its first number: 25 top, 40 tall band, 33 short band,
// 47 bottom. The order arrays are offsets from that number; the narrow frame leaves out two middle
// pieces but keeps both ends.
void draw_list_frame(int32_t x, int32_t y, int units, bool scroll_bar, bool narrow) {
  static const int kWide[] = {0, 1, 2, 3, 4, 5};
  static const int kNarrow[] = {0, 1, 2, 5};
  const int* order = narrow ? kNarrow : kWide;
  const int pieces_count = narrow ? 4 : 6;
  auto row = [&](int32_t top, int first, int bar) {
    // Six frame pieces and one scroll bar piece at most.
    int pieces[7];
    for (int i = 0; i < pieces_count; ++i) pieces[i] = first + order[i];
    int count = pieces_count;
    if (scroll_bar && bar) pieces[count++] = bar;
    draw_pieces(x, top, pieces, count);
    // The left piece alone sets the row's height, and so where the next row begins.
    const Sprite* s = front_sprite(first);
    return s ? s->height : 0;
  };
  int32_t pen = y + row(y, 25, 0);
  if (scroll_bar) {
    // The top row passes no bar piece, because its arrow sits one pixel higher; its x is found by
    // adding up the widths of the row.
    int32_t w = 0;
    for (int i = 0; i < pieces_count; ++i)
      if (const Sprite* s = front_sprite(25 + order[i])) w += s->width;
    if (const Sprite* s = front_sprite(31)) KyDrawSprite(x + w, y - 1, s);
  }
  while (units >= 3) {
    pen += row(pen, 40, 46);
    units -= 3;
  }
  for (; units > 0; --units) pen += row(pen, 33, 39);
  row(pen, 47, 53);
}

void draw_scroll_knob(int32_t x, int32_t top, int32_t bar_height, int position, int count) {
  const Sprite* knob = front_sprite(78);
  if (!knob) return;
  int32_t offset = 0;
  // With a bar of 200, a knob of 20 and position 3 of 7 entries, the step is 128 of 256 and the
  // offset 90. The last entry lands exactly at the bottom. Fewer than two entries keep the knob at
  // the top and avoid dividing by zero.
  if (count >= 2) offset = ((bar_height - knob->height) * ((position * 256) / (count - 1))) / 256;
  KyDrawSprite(x, top + offset, knob);
}

void draw_label_plate(int32_t x, int32_t y) {
  static const int kPlate[] = {74, 75, 75, 76};
  draw_pieces(x, y, kPlate, 4);
}

void draw_caption_plate(int32_t x, int32_t y, int32_t width, const char* text, int font) {
  static const int kPlate[] = {55, 56, 56, 60};
  const int32_t w = draw_pieces(x, y, kPlate, 4);
  select_front_font(font);
  const Sprite* s = front_sprite(55);
  // A width of 0 means the plate's drawn width. The parameter affects the text box alone; the
  // plate keeps its size.
  text_in_box(text, x + 13, y, (width ? width : w) - 26, s ? s->height : 20, kTextCentre);
}

// Draws a message in the middle of the screen, in a box 2 to 4 pieces wide. The width of the text
// in the normal font decides both the box width and the expected number of lines.
void frontend_error_box(const char* text) {
  select_front_font(kFontNormal);
  const int32_t w = get_text_width(text);
  int units = 0, lines = 1;
  if (w > 431) {
    units = 4;
    // Counted up: a text of 432 to 647 pixels wraps to two lines in the box, not one.
    lines = w / 324 + 1;
    if (lines > 4) {
      // A text this long is still drawn; the line count is limited for placing it.
      report(__LINE__, "Text too long for error box");
      lines = 4;
    }
  } else {
    // Rounded up: a text a little wider than whole pieces still fits in the box.
    units = std::clamp((w + 107) / 108, 2, 4);
  }
  // A text of 300 pixels gets 3 units, so the box is 3 * 108 + 18 = 342 pixels wide.
  const int32_t width = units * 108 + 18, height = 92;
  const int32_t x = (graphics_window.screen_width - width) / 2, y = (graphics_window.screen_height - height) / 2;
  // Two ends and at most four middle pieces need six of the seven places.
  int rows[3][7];
  const int firsts[3] = {25, 40, 47};
  int32_t pen = y;
  for (int r = 0; r < 3; ++r) {
    int n = 0;
    rows[r][n++] = firsts[r];
    for (int u = 0; u < units; ++u) rows[r][n++] = firsts[r] + 1 + (u % 4);
    rows[r][n++] = firsts[r] + 5;
    draw_pieces(x, pen, rows[r], n);
    const Sprite* s = front_sprite(firsts[r]);
    pen += s ? s->height : 0;
  }
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextCentre);
  const int32_t text_h = lines * text_line_height();
  set_text_window(x + 9, y + std::max(0, (height - text_h) / 2), width - 18, text_h + 4);
  draw_text_block(0, 0, text);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// Everything not set here stays zero, so callers add the click, hover and maintain callbacks
// themselves. The content number is packed into the pointer field, where content_of reads it back.
ButtonInit centred_panel(int16_t y, uint16_t w, uint16_t h, ButtonCallback draw, int content) {
  ButtonInit b{};
  b.x = b.hit_x = kCentred;
  b.y = b.hit_y = y;
  b.width = w;
  b.height = h;
  b.draw = draw;
  b.tooltip = kNoTooltip;
  b.content = reinterpret_cast<void*>(intptr_t(content));
  return b;
}
