/*
 * Tests drive the mouse, GUI input and drawing frame by frame and look at the shared `tooltip`
 * state that results. The fixture turns on a menu of three buttons, and the wait tests count
 * frames until a tooltip is prepared. The others call the title centring, the marquee and the box
 * drawing directly. Settings, strings, font and tooltip are shared globals, so what a test sets
 * there can reach the next one.
 */
#include "gui_fixture.h"
#include "core/settings.h"
#include "menu_fixture.h"
#include "support/error_capture.h"

namespace {

class TooltipTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    settings.tooltips_shown = 1;
    text_strings[500] = "Dig: make room";
    text_strings[501] = "Other";
    rows_[0] = row(kButtonNormal, 1, 0, 0, 40, 20);
    rows_[0].tooltip = 500;
    rows_[1] = row(kButtonNormal, 2, 50, 0, 40, 20);
    rows_[1].tooltip = 501;
    rows_[2] = row(kButtonNormal, 3, 100, 0, 40, 20);
    rows_[2].index = kIndexGreyed;
    // The callback sets the greyed bit again each time it is called and leaves the other index
    // bits alone.
    rows_[2].maintain = [](Button& b) { b.index |= kIndexGreyed; };
    rows_[3] = end_row();
    def_ = {21, 1, rows_, 100, 100, 200, 40, nullptr, nullptr, 0, 0};
    turn_on_menu(&def_);
    // Outside the menu, so a wait starts only with a test's own move onto a button.
    mouse.move(600, 390);
    frame();  // the menu is on from its first drawn frame
  }
  void TearDown() override {
    text_strings[500] = text_strings[501] = nullptr;
    MenuTest::TearDown();
  }
  // Frames until a tooltip is prepared (0: none within `limit`).
  int frames_until_tooltip(int limit = 40) {
    for (int f = 1; f <= limit; ++f) {
      mouse_update_clicks();
      handle_gui_input(0);
      draw_gui();
      // Read before draw_tooltip(), which clears `present` once the box is drawn.
      const bool shown = tooltip.present;
      draw_tooltip();
      if (shown) return f;
    }
    return 0;
  }
  // def_ points to rows_ and the menu is given &def_, so both must outlive SetUp().
  ButtonInit rows_[4];
  MenuDefinition def_;
};

// A result of 13 means twelve frames without a tooltip, then one on the thirteenth.
TEST_F(TooltipTest, ButtonTooltipWaitsTwelveFrames) {
  mouse.move(110, 110);
  EXPECT_EQ(frames_until_tooltip(), 13);
  EXPECT_STREQ(tooltip.text, "Dig: make room");
  EXPECT_EQ(tooltip.anchor_x, 110);
  EXPECT_EQ(tooltip.anchor_y, 110 + 86);
  // A move to another button restarts the wait.
  mouse.move(160, 110);
  EXPECT_EQ(frames_until_tooltip(), 13);
  EXPECT_STREQ(tooltip.text, "Other");
  // Greyed buttons show none.
  mouse.move(210, 110);
  EXPECT_EQ(frames_until_tooltip(), 0);
}

TEST_F(TooltipTest, QueryToolShowsAtOnceAndTheSettingTurnsThemOff) {
  game.players[0].work_state = 12;
  mouse.move(110, 110);
  EXPECT_EQ(frames_until_tooltip(), 1);
  game.players[0].work_state = 0;
  settings.tooltips_shown = 0;
  mouse.move(160, 110);
  EXPECT_EQ(frames_until_tooltip(), 0);
}

TEST_F(TooltipTest, ShortTitlesAreCentredInTenCharacters) {
  char out[kTooltipBytes];
  // "Dig" leaves 7 of 10 places, 3 before it and 4 after; the count returned covers the title
  // without ": make room".
  EXPECT_EQ(centre_tooltip_title("Dig: make room", out, sizeof out), 10u);
  EXPECT_STREQ(out, "   Dig    : make room");
  EXPECT_EQ(centre_tooltip_title("Ab", out, sizeof out), 10u);
  EXPECT_STREQ(out, "    Ab    ");
  // Eight bytes hold seven characters and the terminator, so the title is cut there.
  EXPECT_EQ(centre_tooltip_title("Long title here: x", out, 8), 7u);
  EXPECT_STREQ(out, "Long ti");
}

TEST_F(TooltipTest, MarqueeWaitsScrollsAndReEnters) {
  Screen screen(640, 400);
  reset_tooltip_marquee();
  std::vector<int32_t> offsets;
  for (int f = 0; f < 60; ++f) {
    draw_tooltip_box("", 100, 200, 40, 14, 20);
    offsets.push_back(tooltip.marquee_offset);
  }
  EXPECT_EQ(offsets[23], 0);   // 25 frames of waiting
  EXPECT_EQ(offsets[25], -4);  // then 4 units a frame
  // Ten steps of 4, from index 25 to index 34, give -40.
  EXPECT_EQ(offsets[34], -40);
  EXPECT_EQ(offsets[35], 20);  // and in again from the right
  EXPECT_EQ(offsets[36], 16);
}

TEST_F(TooltipTest, BoxIsClampedToTheScreenAndLongTitlesReported) {
  ErrorCapture errors;
  Screen screen(640, 400);
  TestSprites font(id_font(6, 8));
  set_text_font(font.first());
  std::string long_title(300, 'x');
  std::snprintf(tooltip.text, sizeof tooltip.text, "%s", long_title.c_str());
  tooltip.present = true;
  tooltip.anchor_x = 630;
  tooltip.anchor_y = 10;
  draw_tooltip();
  EXPECT_TRUE(errors.saw("This bloody tooltip is too long"));
  EXPECT_FALSE(tooltip.present);
  // The box of 256 title characters (6 pixels each) is moved in to end at the screen's
  // right edge.
  EXPECT_NE(screen.at(639, 8), 0);
  EXPECT_NE(screen.at(634, 8), 0);
  // The global font must not keep pointing to the local `font` after the test.
  set_text_font(nullptr);
}

}  // namespace
