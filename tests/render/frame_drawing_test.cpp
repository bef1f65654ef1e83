/*
 * Sets up the global game state, calls the frame drawing and reads back either that state or the
 * screen's pixels. The chat list, countdown text, Armageddon timer, room bars and greeting are
 * called directly, while the views, map picture, pause notice, bonus box and power cost are
 * reached through redraw_display. Several pixel tests draw two frames that differ in one input, so
 * the difference between them is the thing under test. Tests that replace the font, a text string
 * or the program directory put the old value back at their end, since these are globals that
 * outlive a test.
 */
#include "render/frame_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gui/extra_levels.h"
#include "gui/minimap.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "render/scene_fixture.h"
#include "core/install_config.h"
#include "kernel/SETUP.h"
#include "support/error_capture.h"
#include "support/temp_dir.h"
#include "tests/gui/gui_fixture.h"

namespace {

class FrameDrawing : public ::testing::Test {
 protected:
  SceneScreen screen{640, 400};
  void SetUp() override {
    // The wipe has to come before prepare_scene, or it would erase whatever the scene puts into
    // game.
    std::memset(&game, 0, sizeof game);
    prepare_scene();
    frame_state = {};
  }
  void type_and_send(int player, const char* text, uint32_t turn) {
    // strncpy fills the rest of the 63 bytes with zeros, so nothing of an earlier, longer text
    // stays behind a short one.
    std::strncpy(game.players[player].chat_text, text, 63);
    game.game_turn = turn;
    // The call gets only the player number, so the text and the turn must already be in game.
    add_chat_message(player);
  }
};

TEST_F(FrameDrawing, ChatMessageLivesFourHundredTurnsAndAFourthPushesTheOldestOut) {
  type_and_send(1, "first", 1000);
  // Sent on turn 1000, the message is still there at an age of 400 turns and goes at 401, so 1400
  // and 1401 are the two sides of the limit.
  for (uint32_t turn : {1001u, 1400u}) {
    game.game_turn = turn;
    expire_chat_messages();
    EXPECT_EQ(game.gui_values.chat_count, 1) << turn;
  }
  game.game_turn = 1401;
  expire_chat_messages();
  EXPECT_EQ(game.gui_values.chat_count, 0);
  EXPECT_EQ(game.gui_values.chat_messages[0].text[0], '\0');

  type_and_send(0, "a", 2000);
  type_and_send(1, "b", 2001);
  type_and_send(2, "c", 2002);
  // All four are sent within four turns, so none goes by age. The list holds three with the newest
  // at index 0: d, c, b.
  type_and_send(3, "d", 2003);
  EXPECT_EQ(game.gui_values.chat_count, 3);
  EXPECT_STREQ(game.gui_values.chat_messages[0].text, "d");
  EXPECT_STREQ(game.gui_values.chat_messages[2].text, "b");
  EXPECT_EQ(game.gui_values.chat_messages[0].player, 3);
}

TEST_F(FrameDrawing, ExpiryNeverTakesTheCountBelowZeroOrPastTheList) {
  game.gui_values.chat_count = 200;  // a corrupt count walks live entries only
  game.game_turn = 100000;
  expire_chat_messages();
  EXPECT_EQ(game.gui_values.chat_count, 0);
  // This call starts from an empty list, where one more decrement would take the count below zero.
  expire_chat_messages();
  EXPECT_EQ(game.gui_values.chat_count, 0);
}

TEST_F(FrameDrawing, BonusCountdownAndArmageddonTimer) {
  char text[16];
  game.gui_values.bonus_level_end_turn = 500;
  // The end lies 100 turns back, and the text must stay at zeros rather than show a negative or
  // wrapped difference.
  game.game_turn = 600;
  format_bonus_countdown(text, sizeof text);
  EXPECT_STREQ(text, "00000");
  game.gui_values.bonus_level_end_turn = 1000000;
  game.game_turn = 0;
  format_bonus_countdown(text, sizeof text);
  EXPECT_STREQ(text, "49999");

  game.program_values.armageddon_start_turn = 100;
  game.armageddon.delay = 50;
  game.armageddon.duration = 30;
  game.program_values.armageddon_end_turn = 300;
  // The wait ends at 100 + 50 = 150, so turn 120 gives 120 - 150 = -30. The last 30 turns begin at
  // 300 - 30 = 270 and count down to the end: 300 - 270 = 30, 300 - 299 = 1. Between the two the
  // value is 0.
  const struct { uint32_t turn; int32_t value; } cases[] = {{120, -30}, {150, 0}, {269, 0}, {270, 30}, {299, 1}};
  for (auto c : cases) {
    game.game_turn = c.turn;
    EXPECT_EQ(armageddon_timer_value(), c.value) << c.turn;
  }
}

TEST_F(FrameDrawing, RoomBarsMissTenthsClampedToTheBar) {
  // A whole of zero must give an answer without dividing by it.
  EXPECT_EQ(room_bar_missing(5, 0), 0);
  EXPECT_EQ(room_bar_missing(0, 10), 10);
  EXPECT_EQ(room_bar_missing(10, 10), 0);
  // Half of 256 is there, so five of the ten tenths are missing.
  EXPECT_EQ(room_bar_missing(128, 256), 5);
  EXPECT_EQ(room_bar_missing(900, 256), 0);  // more than the whole is a full bar
}

TEST_F(FrameDrawing, ShakeNeverReachesTheStoredCamera) {
  Player& p = game.players[0];
  p.view_mode = kViewTypeDungeon;
  p.player_number = 0;
  Camera& c = p.cameras[kCameraIsometric];
  c.view_mode = kViewIsometric;
  c.x = 128 * 256;
  c.y = 128 * 256;
  c.zoom = 10000;
  game.dungeons[0].shake_turns = 10;
  game.dungeons[0].push_distance = 300;
  const Camera before = c;
  // c refers to the camera inside game, so a shake written back by the redraw would show in the
  // comparison with the copy.
  redraw_display();
  EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
  EXPECT_EQ(frame_state.frames_drawn, 1);
}

TEST_F(FrameDrawing, ViewTypesReachTheirDrawersAndThePauseCanBeSilent) {
  Player& p = game.players[0];
  p.view_mode = kViewTypeParchment;
  redraw_display();
  EXPECT_TRUE(frame_state.map_background_loaded);
  p.view_mode = kViewTypeFadeIn;
  p.dungeon_view_mode = kViewTypeDungeon;
  p.map_fade_progress = 0;
  redraw_display();
  EXPECT_FALSE(frame_state.map_background_loaded);
  // The unary plus hands the macro a promoted copy, not the field itself.
  EXPECT_EQ(+p.map_fade_progress, 4u);

  // The flag is set beforehand so that the paused redraw has something to clear.
  p.leave_flags = kPointerOverTarget;
  game.header.flags12 = kGamePaused | kGamePausedSilently;
  p.view_mode = kViewTypeFront;
  p.cameras[kCameraFront].view_mode = kViewFront;
  p.cameras[kCameraFront].zoom = 0x8000;
  screen.clear();
  redraw_display();
  EXPECT_EQ(p.leave_flags & kPointerOverTarget, 0);
}

TEST_F(FrameDrawing, MapPictureIsLoadedAgainAfterAFadeAndAfterALensAndMissingShowsParchment) {
  TempDir dir;
  std::strncpy(program_directory, dir.path().c_str(), sizeof program_directory - 1);
  dir.enter();  // the fade's mix table is kept in the current directory
  screen_metrics.scale = 1;
  draw_state.mode_index = MODE_640_400_8;
  Player& p = game.players[0];
  p.dungeon_view_mode = kViewTypeDungeon;
  // Writes a new picture of one colour, optionally draws one frame of another view, then returns a
  // pixel of the parchment view. The pixel's colour tells which version of the file is on show.
  auto shown_after = [&](uint8_t fill, uint8_t detour) {
    // 307200 is 640 × 480, one byte per pixel.
    dir.write("DATA/gmaphi.raw", std::vector<uint8_t>(307200, fill));
    if (detour != 0) {
      p.view_mode = detour;
      redraw_display();
    }
    p.view_mode = kViewTypeParchment;
    redraw_display();
    return screen.pixels[size_t(300) * 640 + 10];
  };
  EXPECT_EQ(shown_after(11, 0), 11);
  EXPECT_EQ(shown_after(22, 0), 11) << "kept while the map stays shown";
  EXPECT_EQ(shown_after(22, kViewTypeFadeOut), 22);
  EXPECT_EQ(shown_after(33, kViewTypeFirstPerson), 33);

  ErrorCapture errors;
  // One byte short of a whole picture. The first-person frame that follows ends the map's visit,
  // so the next parchment frame has to try the file again.
  dir.write("DATA/gmaphi.raw", std::vector<uint8_t>(307199, 44));
  p.view_mode = kViewTypeFirstPerson;
  redraw_display();
  p.view_mode = kViewTypeParchment;
  redraw_display();
  // A second frame of the same visit, which must not report the failure again.
  redraw_display();
  EXPECT_NE(screen.pixels[size_t(300) * 640 + 10], 44) << "a short picture is refused";
  int reports = 0;
  for (const ReportedError& r : errors.all()) reports += r.message == "Cannot load the map picture, plain parchment shown";
  EXPECT_EQ(reports, 1) << "reported once per visit";
  program_directory[0] = '\0';
  screen_metrics.scale = 2;
}

}  // namespace

namespace {

// On a bonus level the frame carries the countdown's framed box in the top right corner,
// its digits following the turns left; on any other level that corner is the view's.
TEST_F(FrameDrawing, TheBonusCountdownShowsOnlyOnABonusLevel) {
  const TestSprites font{id_font(10, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  Player& p = game.players[0];
  p.view_mode = kViewTypeParchment;
  game.gui_values.bonus_level_end_turn = 5000;
  game.game_turn = 100;
  // Returns rows 12 to 59 of columns 400 to 639, the part of the screen where the box is expected.
  auto corner = [&](uint32_t level, uint32_t turn) {
    game.level_campaign.current_level = level;
    game.game_turn = turn;
    screen.clear();
    redraw_display();
    std::vector<uint8_t> out;
    for (int y = 12; y < 60; ++y)
      for (int x = 400; x < 640; ++x) out.push_back(screen.pixels[size_t(y) * 640 + size_t(x)]);
    return out;
  };
  // With the end at turn 5000, these leave 4900 turns and then 2900, so the digits must differ.
  const std::vector<uint8_t> plain = corner(1, 100), bonus = corner(100, 100), later = corner(100, 2100);
  EXPECT_NE(plain, bonus) << "no countdown box";
  EXPECT_NE(bonus, later) << "the digits do not follow the turns left";
  // Levels 100 and 105 show the box and 106 does not, which pins the upper end of the range.
  EXPECT_EQ(corner(105, 100), bonus);
  EXPECT_EQ(corner(106, 100), plain);
  text_font = saved_font;
}

}  // namespace

namespace {

// The pause notice stands centred over the part of the screen the 3D view window spans:
// the window's left edge is in screen units, as every other view position is.
TEST_F(FrameDrawing, ThePauseNoticeIsCentredBetweenTheViewWindowAndTheRightEdge) {
  SceneScreen small{320, 200};
  screen_metrics.scale = 2;
  const TestSprites font{id_font(4, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  Player& p = game.players[0];
  p.view_mode = kViewTypeFront;
  p.cameras[kCameraFront].view_mode = kViewFront;
  p.cameras[kCameraFront].zoom = 0x8000;
  const char* const saved_text = text_strings[119];
  text_strings[119] = "PAUSED";
  p.view_x = 140;
  p.view_width = 500;
  p.view_height = 400;
  // Returns pixel row 10 alone, which is enough to find the notice's left and right ends.
  auto notice_row = [&](uint8_t flags) {
    game.header.flags12 = flags;
    small.clear();
    redraw_display();
    return std::vector<uint8_t>(small.pixels.begin() + 10 * 320, small.pixels.begin() + 11 * 320);
  };
  const std::vector<uint8_t> running = notice_row(0), paused = notice_row(kGamePaused);
  int first = -1, last = -1;
  for (int x = 0; x < 320; ++x)
    if (running[size_t(x)] != paused[size_t(x)]) {
      if (first < 0) first = x;
      last = x;
    }
  ASSERT_GE(first, 0) << "no notice drawn";
  // The window's left edge at 140 and the screen's right edge at 640 have their middle at 390
  // units, which is pixel 195 at two units per pixel. The tolerance of 2 allows for blank columns
  // in the glyphs.
  EXPECT_NEAR((first + last + 1) / 2, (140 + 640) / 2 / 2, 2);
  text_strings[119] = saved_text;
  text_font = saved_font;
}

// The power cost is centred on the pointer; at 320 × 200 the pointer's row is two units.
TEST_F(FrameDrawing, ThePowerCostStandsOnThePointer) {
  SceneScreen small{320, 200};
  screen_metrics.scale = 2;
  const TestSprites font{id_font(4, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  // No view is wanted here: the scan below takes any pixel that is not 0 as part of the cost.
  game.players[0].view_mode = 0;
  draw_state.pointer_x = 100;
  draw_state.pointer_y = 80;
  frame_state.power_cost = 50;
  redraw_display();
  int top = -1, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (small.pixels[size_t(y) * 320 + size_t(x)] != 0) {
        if (top < 0) top = y;
        bottom = y;
      }
  // y = 80 × 2 − 2 × 8 / 2 − 2 = 150 units: pixel rows 75 to 82.
  EXPECT_EQ(top, 75);
  EXPECT_EQ(bottom, 82);
  // Drawing uses the cost up, so it has to be set again for each frame that shows it.
  EXPECT_EQ(frame_state.power_cost, 0);
  text_font = saved_font;
}

}  // namespace

namespace {

// While the hidden sequence's counter runs past 6 the greeting crawls along its path:
// fifteen one-colour copies, colour the low byte of each step's turn, then one in its own
// colours over the first; at 6 or below nothing is drawn.
TEST_F(FrameDrawing, TheGreetingCrawlsInFifteenColoursWhileTheCounterRunsPastSix) {
  const TestSprites font{id_font(4, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  game.game_turn = 1000;  // low byte 232
  auto colours_drawn = [&](int counter) {
    screen.clear();
    set_text_window(0, 0, 640, 400);
    draw_greeting(counter, "AB");
    std::vector<bool> seen(256, false);
    for (uint8_t v : screen.pixels) seen[v] = true;
    return seen;
  };
  const std::vector<bool> off = colours_drawn(6);
  // Colour 0 is left out because the cleared screen is full of it.
  for (int c = 1; c < 256; ++c) EXPECT_FALSE(off[size_t(c)]) << c;
  const std::vector<bool> on = colours_drawn(7);
  // Steps 2 to 28 give the fourteen colours 230 down to 204. Step 0, colour 232, is not checked
  // because the last copy is drawn over it.
  for (int i = 2; i <= 28; i += 2) EXPECT_TRUE(on[size_t((1000 - i) & 0xFF)]) << i;
  EXPECT_TRUE(std::count(on.begin() + 1, on.end(), true) > 14) << "the last copy in its own colours";
  // Left set, the flag would carry over to text drawn later.
  EXPECT_FALSE(draw_state.draw_flags & kTextOneColour);
  text_font = saved_font;
}

// The hidden greeting screen is off until its state is set.
TEST_F(FrameDrawing, TheHiddenGreetingScreenDrawsNothingWhileOff) {
  const TestSprites font{id_font(4, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  for (uint8_t state : {uint8_t(0), uint8_t(1)}) {
    game.header.greeting_state = state;
    screen.clear();
    draw_hidden_greeting();
    const bool drawn = std::any_of(screen.pixels.begin(), screen.pixels.end(), [](uint8_t v) { return v != 0; });
    EXPECT_EQ(drawn, state != 0) << int(state);
  }
  text_font = saved_font;
}

}  // namespace
