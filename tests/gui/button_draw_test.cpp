#include "gui/button_draw.h"
#include "gui/creature_panel.h"

#include <algorithm>
#include <cstring>

#include "gui_fixture.h"
#include "gui/FRONTEND.h"
#include "gui/event_bars.h"
#include "gui/frontend_widgets.h"
#include "gui/text_output.h"
#include "gui/tooltips.h"
#include "host/null/fake_clock.h"
#include "kernel/SETUP.h"
#include "tools/datakit/gui_art.h"
#include "kernel/GAME.h"
#include "core/colour_tables.h"
#include "menu_fixture.h"
#include "kernel/game_actions.h"
#include "rooms/MAGIC.h"
#include "rooms/research.h"
#include "support/error_capture.h"

namespace {

using datakit::id_colour;

class DrawTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    gui_table = gui_.files.tab.data();
    gui_table_end = gui_table + gui_.files.tab.size();
    gui2_table = panel_.files.tab.data();
    gui2_table_end = gui2_table + panel_.files.tab.size();
    for (int c = 0; c < 256; ++c) {
      fade_table(12)[c] = kGrey;
      fade_table(44)[c] = kLit;
    }
  }
  void TearDown() override {
    gui_table = gui_table_end = gui2_table = gui2_table_end = nullptr;
    frame_rate = FrameRate{};
    MenuTest::TearDown();
  }
  static std::vector<std::pair<int, int>> sizes(int n, int big) {
    std::vector<std::pair<int, int>> s(size_t(n), {8, 8});
    s[size_t(big)] = {12, 12};
    return s;
  }
  static void put_game_i32(size_t xp_offset, int32_t v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(xp_offset), &v, sizeof v);
  }
  static constexpr uint8_t kGrey = 250, kLit = 251;
  Screen screen_{640, 400};
  TestSprites gui_{datakit::id_sprites(1, sizes(214, 213))};
  TestSprites panel_{datakit::id_sprites(1, sizes(520, 27))};
};

// Sprite n of a set is drawn in id_colour(n + 1); the centre of an 8 x 8 sprite at
// (40, 40) and a corner only the 12 x 12 sprite 27 reaches.
TEST_F(DrawTest, RoomButtonSpriteMatrix) {
  struct Case {
    bool available, enabled, owned, affordable, pressed;
    uint8_t centre;
    bool box27;
  };
  const uint8_t bg = id_colour(25), s = id_colour(31), s1 = id_colour(32), off = id_colour(26);
  const Case cases[] = {
      {false, true, false, true, false, bg, false},  {false, false, false, true, false, off, false},
      {true, true, false, true, false, s, false},    {true, true, false, false, false, s1, false},
      {true, true, true, true, false, s, true},      {true, false, false, true, false, off, false},
      {true, true, false, true, true, kLit, false},
  };
  for (const Case& c : cases) {
    screen_.clear();
    game.dungeons[0].room_available[3] = c.available;
    game.game_config.values[3] = 100;  // the room kind's price
    game.dungeons[0].total_gold = c.affordable ? 100 : 99;
    game.dungeons[0].room_count_of_kind[3] = c.owned ? 1 : 0;
    Button b{};
    b.flags = kButtonInUse | kButtonShown | (c.enabled ? kButtonEnabled : 0);
    b.x = b.y = 40;
    b.sprite = 30;
    b.left_state = c.pressed;
    b.content = reinterpret_cast<void*>(intptr_t(3));
    gui_area_room_button(b);
    EXPECT_EQ(screen_.at(44, 44), c.centre) << c.available << c.enabled << c.owned << c.affordable << c.pressed;
    EXPECT_EQ(screen_.at(50, 50) == id_colour(28), c.box27);
  }
}

// The icon buttons: raised until pressed and greyed raised when disabled; the variant
// shows its sprite whatever its state.
TEST_F(DrawTest, IconButtonsByState) {
  const uint8_t s = id_colour(31), raised = id_colour(32);
  struct Case {
    ButtonCallback draw;
    bool enabled, pressed;
    uint8_t centre;
  } cases[] = {
      {gui_area_icon_button, true, false, raised},  {gui_area_icon_button, true, true, s},
      {gui_area_icon_button, false, false, kGrey},  {gui_area_icon_variant, true, false, s},
      {gui_area_icon_variant, true, true, s},       {gui_area_icon_variant, false, false, s},
  };
  for (const Case& c : cases) {
    screen_.clear();
    Button b{};
    b.flags = kButtonInUse | kButtonShown | (c.enabled ? kButtonEnabled : 0);
    b.x = b.y = 40;
    b.sprite = 30;
    b.left_state = c.pressed;
    c.draw(b);
    EXPECT_EQ(screen_.at(44, 44), c.centre) << (c.draw == gui_area_icon_button) << c.enabled << c.pressed;
  }
}

// A value box of the creature page: its background at the button, its label icon up and
// to the left, also when no creature is in hand to give the value.
TEST_F(DrawTest, ValueBoxBackgroundAndLabelIcon) {
  screen_.clear();
  Button b{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
  b.x = b.y = 40;
  b.sprite = 331;
  gui_area_text_box(b);
  EXPECT_EQ(screen_.at(44, 44), id_colour(460));  // background, panel sprite 459
  EXPECT_EQ(screen_.at(35, 29), id_colour(332));  // the label at (x - 6, y - 12)
}

// The box (sprite 27) marks call to arms, sight and obey while in effect; a running hold
// audience shows none.
TEST_F(DrawTest, SpellButtonsBoxThePowersInEffect) {
  Dungeon& d = game.dungeons[0];
  d.total_gold = 1000000;
  const struct {
    int power;
    bool boxed;
  } cases[] = {{kPowerCallToArms, true}, {kPowerSight, true}, {kPowerObey, true}, {kPowerHoldAudience, false}};
  for (const auto& c : cases) {
    screen_.clear();
    d.power_count[c.power] = 1;
    d.call_to_arms_start_turn = d.obey_start_turn = d.hold_audience_start_turn = 5;
    d.sight_thing = 1;
    Button b{};
    b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
    b.x = b.y = 40;
    b.sprite = 30;
    b.content = reinterpret_cast<void*>(intptr_t(c.power));
    gui_area_spell_button(b);
    EXPECT_EQ(screen_.at(50, 50) == id_colour(28), c.boxed) << c.power;
  }
  d.call_to_arms_start_turn = d.obey_start_turn = d.hold_audience_start_turn = 0;
  d.sight_thing = 0;
}

// A kind not yet at hand: its maintain callback disables the button. A room or power
// then shows its disabled face over the background; a trap or door shows the background.
TEST_F(DrawTest, ToolsNotYetAtHandShowTheirDisabledFace) {
  const uint8_t bg = id_colour(25), off = id_colour(26);
  struct Case {
    const char* tool;
    ButtonCallback draw;
    int content;
    bool enabled;
    uint8_t centre;
  } cases[] = {
      {"room", gui_area_room_button, 3, false, off},   {"room enabled", gui_area_room_button, 3, true, bg},
      {"power", gui_area_spell_button, 10, false, off}, {"trap", gui_area_trap_button, 4, false, bg},
      {"door", gui_area_trap_button, 9, false, bg},
  };
  game.dungeons[0].room_available[3] = 0;
  game.dungeons[0].power_count[10] = 0;
  std::fill(std::begin(game.dungeons[0].trap_known), std::end(game.dungeons[0].trap_known), 0);
  std::fill(std::begin(game.dungeons[0].door_known), std::end(game.dungeons[0].door_known), 0);
  for (const Case& c : cases) {
    screen_.clear();
    Button b{};
    b.flags = kButtonInUse | kButtonShown | (c.enabled ? kButtonEnabled : 0);
    b.x = b.y = 40;
    b.sprite = 30;
    b.content = reinterpret_cast<void*>(intptr_t(c.content));
    c.draw(b);
    EXPECT_EQ(screen_.at(44, 44), c.centre) << c.tool;
  }
}

TEST_F(DrawTest, VolumeKnobAtTheTopOfItsTrack) {
  Button b{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
  b.x = 100;
  b.y = 100;
  b.width = 200;
  b.bar_position = 255;
  gui_area_bar_frame(b);
  const int knob = 100 + 24 + 255 * (200 - 64) / 256;
  EXPECT_EQ(screen_.at(knob + 4, 106 + 4), id_colour(21));
  EXPECT_NE(screen_.at(knob + 9, 106 + 4), id_colour(21));
  EXPECT_EQ(b.height, 32);
}

TEST_F(DrawTest, SlowFrameRatesOpenDialogsAtFullSize) {
  ButtonInit none[1] = {end_row()};
  MenuDefinition d{9, 4, none, 100, 100, 200, 160, menu_draw_dialog, nullptr, 1, 0};
  frame_rate.measured = 10.0;
  turn_on_menu(&d);
  frame();
  EXPECT_EQ(gui.menus[menu_slot_of_type(9)].state, kMenuOn);
  EXPECT_EQ(screen_.at(100 + 4, 100 + 4), id_colour(11));                // top-left corner piece
  EXPECT_EQ(screen_.at(100 + 200 - 32 + 4, 100 + 160 - 32 + 4), id_colour(14));  // bottom right
  reset_gui_state();
  screen_.clear();
  frame_rate.measured = 30.0;
  turn_on_menu(&d);
  frame();
  EXPECT_EQ(gui.menus[menu_slot_of_type(9)].state, kMenuOpening);
  EXPECT_NE(screen_.at(100 + 4, 100 + 4), id_colour(11));  // still growing from 86 x 64
}

TEST_F(DrawTest, EditedTextShowsABlinkingCursor) {
  dbc_text_allowed = false;
  TestSprites font(id_font(6, 8));
  set_text_font(font.first());
  char text[15] = "ab";
  Button& b = gui.buttons[0];
  b = Button{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
  b.kind = kButtonTextField;
  b.x = 10;
  b.y = 10;
  b.width = 100;
  b.height = 20;
  b.content = text;
  gui.text_field = 0;
  gui.cursor_frames = 0;
  std::vector<bool> cursor;
  for (int i = 0; i < 6; ++i) {
    screen_.clear();
    draw_button_text(b, text);
    cursor.push_back(screen_.count(id_colour('_' - 30)) > 0);
  }
  EXPECT_EQ(cursor, (std::vector<bool>{false, false, true, true, false, false}));
  set_text_font(nullptr);
  dbc_text_allowed = true;
}

// The front end's text field: 40 glyphs of 8 pixels cut to the 30 that fit 240 pixels,
// the font by the field's state, and "_" only in the odd 200 ms periods of an edit.
TEST_F(DrawTest, FrontEndFieldIsCutTo240PixelsWithItsFontAndCursorByState) {
  dbc_text_allowed = false;
  // Front-end fonts 1, 2 and 3 draw each glyph in colours of their own.
  auto font_from = [](int first) { return datakit::id_sprites(first, std::vector<std::pair<int, int>>(225, {8, 8})); };
  TestSprites normal(font_from(1)), lit(font_from(101)), greyed(font_from(201));
  TestSprites* fonts[] = {nullptr, &normal, &lit, &greyed};
  for (int f = 1; f < 4; ++f) frontfont_table[f] = fonts[f]->files.tab.data();
  auto glyph_colour = [](int font_first, char c) { return id_colour(font_first + (c - 31)); };
  char text[41] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
  Button& b = gui.buttons[0];
  b = Button{};
  b.kind = kButtonTextField;
  b.x = 200;
  b.y = 70;
  b.width = 300;
  b.height = 34;
  b.content = text;
  b.max = sizeof text;
  host::null::fake_clock_install(0);
  struct Case {
    bool editing, hovered, enabled;
    uint32_t ms;
    int font_first;
    bool cursor;
  } const cases[] = {
      {false, false, true, 1000, 1, false},  {false, true, true, 1000, 101, false},
      {false, false, false, 1000, 201, false}, {true, false, true, 1000, 101, true},
      {true, false, true, 1200, 101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.editing << c.hovered << c.enabled << " " << c.ms);
    b.flags = uint32_t(kButtonInUse | kButtonShown | (c.enabled ? kButtonEnabled : 0));
    gui.text_field = c.editing ? 0 : -1;
    frontend_hovered_last = c.hovered ? b.max : 0;
    host::null::fake_clock_advance(c.ms - host::null::fake_clock_now());
    screen_.clear();
    frontend_draw_input_field(b);
    bool letter[256] = {};
    for (char ch = 'a'; ch <= 'z'; ++ch) letter[glyph_colour(c.font_first, ch)] = true;
    int letters = 0, last = -1;
    for (int y = 0; y < screen_.height; ++y)
      for (int x = 0; x < screen_.width; ++x)
        if (letter[screen_.at(x, y)]) {
          ++letters;
          last = std::max(last, x);
        }
    EXPECT_GT(letters, 0);
    EXPECT_GE(last, b.x + 232);  // the 30th glyph is drawn ...
    EXPECT_LT(last, b.x + 240);  // ... and no 31st
    EXPECT_EQ(screen_.count(glyph_colour(c.font_first, '_')) > 0, c.cursor);
  }
  host::null::fake_clock_uninstall();
  gui.text_field = -1;
  frontend_hovered_last = 0;
  for (uint8_t*& f : frontfont_table) f = nullptr;
  set_text_font(nullptr);
  dbc_text_allowed = true;
}

TEST_F(DrawTest, MisusedButtonsAndShortBarsAreReported) {
  ErrorCapture errors;
  Button b{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
  b.kind = kButtonCycle;
  gui_area_normal_button(b);
  EXPECT_TRUE(errors.saw("Cycle button cannot have a 'gui_area_normal_button' draw function!"));
  gui_area_cycle_button(b);
  EXPECT_TRUE(errors.saw("Cycle button must have a non-null UBYTE Data pointer!"));
  uint8_t value = 2;
  b.content = &value;
  gui_area_cycle_button(b);
  EXPECT_TRUE(errors.saw("Cycle button must have a non-zero MaxVal!"));
  b.max = 4;
  b.sprite = 40;
  b.x = b.y = 20;
  gui_area_cycle_button(b);
  EXPECT_EQ(screen_.at(24, 24), id_colour(43));
  const size_t before = errors.all().size();
  draw_bar_horizontal(0, 0, 71);
  draw_bar_small(0, 0, 31);
  EXPECT_EQ(errors.all().size(), before + 2);
  EXPECT_TRUE(errors.saw("Bar is too small"));
  b = Button{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
  gui_area_text_scroll(b);
  EXPECT_TRUE(errors.saw("Button must point to a SCROLL_TEXT_WINDOW data item"));
  EXPECT_TRUE(errors.saw("Cannot have a TEXT_SCROLLING box type without a pointer to a TextScrollWindow"));
}

// The kit's framed box, as the tooltips draw it: its border lies in the 6 units around
// the box, the corners meet the edges, and nothing is drawn further out.
TEST_F(DrawTest, TheKitsBoxBorderHugsTheBox) {
  TestSprites legible(datakit::legible_gui_set(true));
  gui_table = legible.files.tab.data();
  gui_table_end = gui_table + legible.files.tab.size();
  struct Case {
    int x, y, w, h;
  } cases[] = {{100, 100, 200, 60}, {50, 200, 73, 21}};
  for (const Case& c : cases) {
    screen_.clear();
    draw_framed_box(c.x, c.y, c.w, c.h);
    int outside = 0, border = 0;
    for (int y = 0; y < screen_.height; ++y)
      for (int x = 0; x < screen_.width; ++x) {
        if (!screen_.at(x, y)) continue;
        const bool in_frame = x >= c.x - 6 && x < c.x + c.w + 6 && y >= c.y - 6 && y < c.y + c.h + 6;
        const bool in_box = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        outside += !in_frame;
        border += in_frame && !in_box;
      }
    EXPECT_EQ(outside, 0) << c.w << " x " << c.h;
    EXPECT_EQ(border, (c.w + 12) * (c.h + 12) - c.w * c.h) << c.w << " x " << c.h;  // a closed ring
  }
}

// A tooltip near any edge of the screen keeps its whole border on the screen: a lair's
// name by the right edge, one by the top and one by the bottom.
// The box stands 26 right of and h + 28 above its anchor, held to x 6..640 and y 4..400,
// and moved in so that it ends by x 639 and y 399; its border, 6 outside it, may leave
// the screen.
TEST_F(DrawTest, ATooltipBoxStandsWithinTheScreensUnits) {
  TestSprites legible(datakit::legible_gui_set(true));
  gui_table = legible.files.tab.data();
  gui_table_end = gui_table + legible.files.tab.size();
  TestSprites font(id_font(6, 8));
  set_text_font(font.first());
  struct Case {
    const char* where;
    int anchor_x, anchor_y;
    int left, right, top, bottom;  // what shows of the box and its border
  } cases[] = {{"right", 630, 200, 562, 639, 152, 177},
               {"left and top", 0, 0, 20, 103, 0, 23},
               {"bottom", 300, 520, 320, 403, 380, 399}};
  const int w = 72, h = 14;
  for (const Case& c : cases) {
    screen_.clear();
    draw_tooltip_box("Warlock Lair", c.anchor_x, c.anchor_y, w, h, w);
    int left = screen_.width, right = -1, top = screen_.height, bottom = -1;
    for (int y = 0; y < screen_.height; ++y)
      for (int x = 0; x < screen_.width; ++x)
        if (screen_.at(x, y)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(left, c.left) << c.where;
    EXPECT_EQ(right, c.right) << c.where;
    EXPECT_EQ(top, c.top) << c.where;
    EXPECT_EQ(bottom, c.bottom) << c.where;
  }
  set_text_font(nullptr);
}

// A box is filled from the slab picture only when that holds a whole 64 x 64 texture; a
// short file leaves the box unfilled rather than reading past its end.
TEST_F(DrawTest, BoxesFillFromAWholeSlabPictureOnly) {
  struct Case {
    size_t bytes;
    bool filled;
  } cases[] = {{64 * 64, true}, {16384, true}, {64 * 64 - 1, false}, {100, false}};
  uint8_t* const saved[2] = {slab_data, slab_data_end};
  for (const Case& c : cases) {
    std::vector<uint8_t> slab(c.bytes, 77);
    slab_data = slab.data(), slab_data_end = slab.data() + slab.size();
    screen_.clear();
    draw_framed_box(100, 100, 200, 60);
    EXPECT_EQ(screen_.at(200, 130) == 77, c.filled) << c.bytes;
  }
  slab_data = saved[0], slab_data_end = saved[1];
}

}  // namespace

namespace {

// The cover rectangle's width, read back along its row.
int cover_width(const Screen& s, int y, uint8_t colour) {
  int n = 0;
  for (int x = 0; x < s.width; ++x) n += s.at(x, y) == colour;
  return n;
}

TEST_F(DrawTest, GaugesCoverTheirUnfilledPartAndZeroDivisorsDrawEmpty) {
  gui_bar_colour = 249;
  Button b{};
  b.flags = kButtonInUse | kButtonShown | kButtonEnabled;
  b.x = 100;
  b.y = 100;
  b.width = 130;
  b.height = 30;
  struct Case {
    int32_t interval, since, width;
  };
  for (Case c : {Case{100, 0, 96}, Case{100, 50, 48}, Case{100, 100, 0}, Case{100, 400, 0}, Case{0, 10, 96}}) {
    screen_.clear();
    put_game_i32(1377099, c.interval);  // the pay interval
    put_game_i32(1377103, c.since);     // turns since the last payday
    gui_area_gold_bar(b);
    EXPECT_EQ(cover_width(screen_, 114, 249), c.width) << c.interval << " " << c.since;
  }
  struct Research {
    int32_t progress, cost, width;  // cost 0: nothing being researched
  };
  ASSERT_EQ(add_research_item(0, kResearchPower, 2, 1), 1);
  ASSERT_EQ(add_research_item(0, kResearchPower, 3, 4), 1);
  for (Research r : {Research{0, 0, 32}, Research{0, 1, 32}, Research{512, 4, 16}, Research{4096, 4, 0}}) {
    screen_.clear();
    game.dungeons[0].current_research = r.cost == 0 ? -1 : r.cost == 1 ? 0 : 1;
    game.dungeons[0].research_progress = r.progress;
    gui_area_research_bar(b);
    EXPECT_EQ(cover_width(screen_, 110, 249), r.width) << r.progress << " " << r.cost;
  }
}

}  // namespace
