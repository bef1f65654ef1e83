#include <cstring>
#include <set>

#include "gui/event_bars.h"
#include "gui/frontend_credits.h"
#include "gui/mouse_clicks.h"
#include "gui_fixture.h"

namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mode_ = draw_state.mode_index;
    draw_state.draw_flags = 0;
    draw_state.mode_index = MODE_320_200_8;
    dbc_text_allowed = true;
    set_text_font(font_.first());
    dbcfont_select(0);
  }
  void TearDown() override {
    set_text_font(nullptr);
    draw_state.draw_flags = 0;
    draw_state.mode_index = saved_mode_;
  }
  decltype(draw_state.mode_index) saved_mode_{};
  Screen screen_{320, 200};
  LoadedFonts fonts_;
  TestSprites font_{id_font(6, 8)};
};

TEST_F(TextTest, GlyphIndexEdges) {
  DbcGlyph g;
  ASSERT_EQ(dbcfont_glyph(&g, 161 * 256 + 161), 0);
  EXPECT_EQ(g.bitmap, dbc_font12 + 3072);
  EXPECT_EQ(g.width, 12);
  EXPECT_EQ(dbcfont_glyph(&g, 254 * 256 + 254), 6);
  EXPECT_EQ(dbcfont_glyph(nullptr, 'A'), 4);
  ASSERT_EQ(dbcfont_glyph(&g, 200), 0);
  EXPECT_EQ(g.spacing, 1);  // half-width codes
  EXPECT_EQ(dbcfont_line_height(' '), 14);
  dbcfont_select(1);
  EXPECT_EQ(dbcfont_line_height(' '), 22);
  EXPECT_EQ(dbcfont_glyph(&g, 254 * 256 + 254), 6);
  dbcfont_select(0);
  // A code without a glyph is skipped: neither drawn nor measured.
  EXPECT_EQ(get_text_width("A\xFE\xFE" "B"), 12);
  draw_text_block(0, 0, "A\xFE\xFE" "B");
  EXPECT_EQ(read_dbc_line(screen_, 0, 70), "AB");
  dbcfont_free();
  EXPECT_EQ(dbcfont_glyph(&g, 'A'), 5);
}

TEST_F(TextTest, TrailingLeadByteEndsTheText) {
  const char text[] = "AB\xA1";
  EXPECT_EQ(get_text_width(text), 12);
  int32_t width = 0;
  const char* next = nullptr;
  EXPECT_EQ(split_text_token(text, &width, &next), kBreakEnd);
  EXPECT_EQ(next, text + 2);
  EXPECT_EQ(width, 12);
  draw_state.draw_flags = kTextCentre;
  draw_text_block(0, 0, text);
  EXPECT_EQ(read_dbc_line(screen_, 0, 70), "AB");
  // A colour code at the very end reads nothing past the terminator.
  EXPECT_EQ(get_text_width("A\x0E"), 6);
  draw_text_block(0, 20, "A\x0E");
}

TEST_F(TextTest, TwoByteCharactersAndBreaks) {
  const char text[] = "ab\xB0\xA1\xB0\xA2 cd";
  int32_t width = 0;
  const char* next = nullptr;
  // Between a single-byte letter and a two-byte character.
  EXPECT_EQ(split_text_token(text, &width, &next), kBreakBetweenGlyphs);
  EXPECT_EQ(width, 12);
  EXPECT_EQ(split_text_token(next, &width, &next), kBreakBetweenGlyphs);
  EXPECT_EQ(width, 13);
  EXPECT_EQ(split_text_token(next, &width, &next), kBreakSpace);
  EXPECT_EQ(split_text_token(next, &width, &next), kBreakEnd);
  EXPECT_EQ(width, 12);
  draw_text_block(0, 0, text);
  const int first = (0xB0 * 94 + 0xA1) - 15295;
  EXPECT_EQ(read_dbc_line(screen_, 0, 70), "ab<" + std::to_string(first) + "><" + std::to_string(first + 1) + "> cd");
}

TEST_F(TextTest, NoWrapWithoutAlignment) {
  set_text_window(0, 0, 60, 200);
  const char* text = "one two three four five";
  EXPECT_EQ(count_wrapped_lines(text, 0), 1);
  draw_text_block(0, 0, text);
  EXPECT_EQ(read_dbc_line(screen_, 0, 70), "one two th");  // clipped at 60 pixels
  EXPECT_EQ(screen_.count(70) > 0, true);
  // The second line stays empty.
  screen_.pixels.assign(screen_.pixels.size(), 0);
  draw_state.draw_flags = kTextLeft;
  EXPECT_EQ(count_wrapped_lines(text, 0), 3);
  draw_text_block(0, 0, text);
  EXPECT_EQ(read_dbc_line(screen_, 0, 70), "one two");
  EXPECT_EQ(read_dbc_line(screen_, 14, 70), "three four");
  EXPECT_EQ(read_dbc_line(screen_, 28, 70), "five");
}

struct AlignCase {
  uint16_t flags;
  int first_x;
};

TEST_F(TextTest, AlignmentsReadBackFromTheFrame) {
  set_text_window(10, 0, 100, 200);
  // "abcd" is 24 pixels wide in a room of 100 - 4 from x = 4.
  const AlignCase cases[] = {{kTextLeft, 14}, {kTextRight, 10 + 100 - 24}, {kTextCentre, 10 + 4 + (96 - 24) / 2},
                             {kTextJustify, 10 + 4 + (96 - 24) / 2}};
  for (const AlignCase& c : cases) {
    screen_.clear();
    draw_state.draw_flags = c.flags;
    draw_text_block(4, 0, "abcd");
    int x = -1;
    EXPECT_EQ(read_dbc_line(screen_, 0, 70, &x), "abcd") << c.flags;
    EXPECT_EQ(x, c.first_x) << c.flags;
  }
}

TEST_F(TextTest, HeightsOversizeTokensAndAlignmentCodes) {
  EXPECT_EQ(get_text_height("a\nb\nc"), 3 * 14);
  EXPECT_EQ(get_text_height(nullptr), 0);
  EXPECT_EQ(get_text_width("ab\nabcd\nc"), 24);
  set_text_window(0, 0, 40, 200);
  draw_state.draw_flags = kTextLeft;
  // A token wider than the room stands alone on its line, clipped.
  draw_text_block(0, 0, "ab abcdefghij cd");
  EXPECT_EQ(read_dbc_line(screen_, 0, 70), "ab");
  EXPECT_EQ(read_dbc_line(screen_, 14, 70).substr(0, 6), "abcdef");
  EXPECT_EQ(read_dbc_line(screen_, 28, 70), "cd");
  // Code 7 ends the line and turns right alignment on for the rest.
  screen_.clear();
  draw_state.draw_flags = kTextLeft;
  draw_text_block(0, 0, "ab\x07" "cd");
  int x = -1;
  EXPECT_EQ(read_dbc_line(screen_, 14, 70, &x), "cd");
  EXPECT_EQ(x, 40 - 12);
}

TEST_F(TextTest, SpritePathWrapsOnlyWithAlignmentAndStretchesJustified) {
  dbc_text_allowed = false;
  set_text_window(0, 0, 40, 200);
  // Glyph sprites of the ID font are 6 x 8 and coloured by their number (table
  // index + 1).
  draw_text_block(0, 0, "aa bb cc dd");
  EXPECT_TRUE(screen_.set(36, 4, datakit::id_colour('d' - 30)) || screen_.set(37, 4, datakit::id_colour('c' - 30)));
  EXPECT_EQ(screen_.count(datakit::id_colour('a' - 30)) > 0, true);
  for (int y = 8; y < 200; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(screen_.at(x, y), 0);
  screen_.clear();
  draw_state.draw_flags = kTextJustify;
  draw_text_block(0, 0, "aa bb cc dd");
  // "aa bb cc" is 42 wide: "aa bb" (30) wraps; its one space grows by 10, so "bb" starts at 28.
  EXPECT_TRUE(screen_.set(30, 4, datakit::id_colour('b' - 30)) && !screen_.set(26, 4, datakit::id_colour('b' - 30)));
  EXPECT_TRUE(screen_.set(38, 4, datakit::id_colour('b' - 30)) || screen_.set(39, 4, datakit::id_colour('b' - 30)));
  EXPECT_EQ(get_text_height("x\n\ny"), 3 * 8);
}

TEST_F(TextTest, ALongLineStopsAtTheScreensVisibleWidth) {
  // A screen whose rows are 384 bytes long but only 320 pixels of each are shown.
  Screen wide(384, 200);
  graphics_window.screen_width = 320;
  set_text_window(260, 0, 200, 200);
  for (bool two_byte : {true, false}) {
    dbc_text_allowed = two_byte;
    wide.clear();
    draw_text_block(0, 0, "abcdefghijklmnopqrstuvwxyz");
    int shown = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 300; x < 320; ++x) shown += wide.at(x, y) != 0;
      for (int x = 320; x < 384; ++x) ASSERT_EQ(wide.at(x, y), 0) << x << "," << y << " two-byte " << two_byte;
    }
    EXPECT_GT(shown, 0) << "two-byte " << two_byte;  // drawn up to the edge
  }
}

// Code 11 underlines: in two-byte text the line lies at the glyphs' height under the
// spaces as under the letters.
TEST_F(TextTest, TwoByteUnderlineRunsStraightUnderSpaces) {
  text_colour() = 200;
  draw_text_block(0, 0, "\x0B" "ab cd");
  std::set<int> rows;
  int length = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (screen_.at(x, y) == 200) rows.insert(y), ++length;
  EXPECT_EQ(rows, std::set<int>{12});
  EXPECT_EQ(length, 5 * 6);  // four letters and the space, 6 pixels each
}

// The message bar and the text buttons measure a text as it wraps in the window, on both
// paths and whatever alignment the last caller left, in units.
TEST_F(TextTest, BoxesMeasureTheLinesTheTextWrapsTo) {
  set_text_window(0, 0, 60, 200);
  struct Case {
    bool two_byte;
    const char* text;
    int lines;
  } cases[] = {
      {true, "one two three four five", 3}, {false, "one two three four five", 3},
      {true, "ab\ncd", 2},                  {false, "a\x0E" "b cd\tef", 1},
  };
  for (const Case& c : cases) {
    dbc_text_allowed = c.two_byte;
    EXPECT_EQ(wrap_text_into_box(c.text), c.lines * text_line_height() * gui_units_per_pixel()) << c.text;
  }
}

// Each known font draws its two-byte text in its own colours; in the 320 x 200 mode only
// the title font keeps the large two-byte font.
TEST_F(TextTest, EachFontChoosesItsTwoByteColoursAndSize) {
  uint8_t** const pointers[] = {&frontfont_table[0], &frontfont_table[1], &frontfont_table[2],
                                &frontfont_table[3], &font_table,         &story_font_table};
  uint8_t** const ends[] = {&frontfont_table_end[0], &frontfont_table_end[1], &frontfont_table_end[2],
                            &frontfont_table_end[3], &font_table_end,         &story_font_table_end};
  uint8_t* saved[2][6];
  for (int i = 0; i < 6; ++i) saved[0][i] = *pointers[i], saved[1][i] = *ends[i];
  Sprite tables[7][2]{};
  for (int i = 0; i < 6; ++i) {
    *pointers[i] = reinterpret_cast<uint8_t*>(tables[i]);
    *ends[i] = reinterpret_cast<uint8_t*>(tables[i] + 2);
  }
  struct Case {
    const char* font;
    const Sprite* table;
    int foreground, shadow, small_mode_font;
  } cases[] = {
      {"title", tables[0], 238, 1, 1},     {"normal", tables[1], 243, 1, 0}, {"highlighted", tables[2], 248, 1, 0},
      {"greyed", tables[3], 119, 1, 0},    {"panel", tables[4], 70, 1, 0},   {"story", tables[5], 237, 232, 0},
      {"unknown", tables[6], 70, 1, 0},
  };
  for (const Case& c : cases) {
    dbc_foreground = dbc_shadow = 0;
    dbcfont_select(1 - c.small_mode_font);
    EXPECT_EQ(set_text_font(c.table), 1) << c.font;
    EXPECT_EQ(dbc_foreground, c.foreground) << c.font;
    EXPECT_EQ(dbc_shadow, c.shadow) << c.font;
    EXPECT_EQ(dbcfont_selected(), c.small_mode_font) << c.font;
  }
  for (int i = 0; i < 6; ++i) *pointers[i] = saved[0][i], *ends[i] = saved[1][i];
}

// Drawn two-byte text moves on by each glyph's width and spacing: the half-width codes
// (160 is the one drawn alone) take their own spacing; 255 has no glyph and takes no room.
TEST_F(TextTest, TwoByteGlyphsAdvanceByWidthAndSpacing) {
  auto rightmost = [&] {
    int last = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x)
        if (screen_.at(x, y) != 0) last = std::max(last, x);
    return last;
  };
  draw_text_block(0, 0, "A");
  const int alone = rightmost();
  struct Case {
    const char* text;
    int advance;
  } cases[] = {{"\xA0" "A", 7}, {"\xFF" "A", 0}, {"BA", 6}, {"\xB0\xA1" "A", 13}};
  for (const Case& c : cases) {
    screen_.clear();
    draw_text_block(0, 0, c.text);
    EXPECT_EQ(rightmost() - alone, c.advance) << int(uint8_t(c.text[0]));
  }
}

TEST_F(TextTest, FontChoiceAndMissingFont) {
  EXPECT_EQ(set_text_font(nullptr), 1);
  EXPECT_EQ(get_text_width("abc"), 0);
  EXPECT_EQ(draw_text_block(0, 0, "abc"), 1);
  EXPECT_EQ(screen_.count(70), 0);
  draw_state.mode_index = MODE_640_480_8;
  set_text_font(font_.first());
  EXPECT_EQ(dbcfont_selected(), 1);
  dbcfont_free();
  EXPECT_EQ(set_text_font(font_.first()), 0);
}

}  // namespace
