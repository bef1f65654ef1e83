// The front end as the program runs it on the demo kit (null display, fake clock):
// the first state, the main menu and its screens drawn legibly, state changes by
// scripted clicks, the load list, the key capture and the refused states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>

#include "gui/FRONTEND.h"
#include "gui/FRONTMAP.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_keys.h"
#include "gui/frontend_menus.h"
#include "gui/frontend_widgets.h"
#include "gui/text_output.h"
#include "gui/high_scores.h"
#include "gui/network_lobby.h"
#include "gui/statistics_screen.h"
#include "gui/FRONTTOR.h"
#include "gui/torture_screen.h"
#include "gui/mouse_clicks.h"
#include "host/null/display_null.h"
#include "host/null/fake_clock.h"
#include "host/input.h"
#include "host/null/input_null.h"
#include "kernel/GAME.h"
#include "core/STRUCTS.h"
#include "core/key_bindings.h"
#include "core/player.h"
#include "core/report_error.h"
#include "kernel/saved_games.h"
#include "core/settings.h"
#include "kernel/startup_fixture.h"
#include "kernel/SETUP.h"
#include "platform/Kykeybd.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/campaign_maps.h"
#include "tools/datakit/sprite_encoder.h"
#include "support/sound_kit.h"

namespace {

std::vector<std::string> reports;
void keep_report(const char*, int, const char* message) { reports.push_back(message); }

class FrontendTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    reports.clear();
    set_error_sink(keep_report);
    forget_continue_header();
  }
  void TearDown() override {
    set_error_sink(nullptr);
    if (started_) {
      frontend_set_state(kFrontNone);
      game_end();
    }
    StartupTest::TearDown();
  }
  // Starts the program and the front end (not the first visit unless asked).
  void start(bool first_visit = false) {
    words_ = {dir_.path() + "/gloomhold_xp", "-nointro", "-nosound"};
    std::vector<char*> argv;
    for (auto& w : words_) argv.push_back(w.data());
    ASSERT_EQ(game_start(int(argv.size()), argv.data()), kStartReady);
    started_ = true;
    if (!first_visit) {
      game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
      game.header.flags15 |= kBackToMainMenu;  // back to the main menu
    }
    ASSERT_TRUE(frontend_start());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frontend_frame();
  }
  // A click of the left button at (x, y), seen by the next frame.
  void click(int x, int y) {
    draw_state.pointer_x = x;
    draw_state.pointer_y = y;
    frames(1);
    draw_state.left_pressed = 1;
    draw_state.left_held = 1;
    frames(1);
    draw_state.left_held = 0;
    draw_state.left_released = 1;
    frames(1);
  }
  // Pixels of a colour in the last frame shown.
  int shown(uint8_t colour) {
    const host::null::Frame* f = host::null::display_frame();
    if (!f) return 0;
    return int(std::count(f->pixels.begin(), f->pixels.end(), colour));
  }
  void shot(const char* name) {
    const char* dir = std::getenv("GH_FRONTEND_SHOTS");
    const host::null::Frame* f = host::null::display_frame();
    if (dir && f) host::null::frame_write_png(*f, std::string(dir) + "/" + name + ".png");
  }
  bool started_ = false;
};

constexpr uint8_t kTextNormal = 243, kTextTitle = 238;

TEST_F(FrontendTest, MainMenuShowsItsRowsLegibly) {
  start();
  EXPECT_EQ(frontend_state, kFrontMainMenu);
  frames(3);
  shot("main_menu");
  EXPECT_GT(shown(kTextNormal), 500);  // the rows' words
  EXPECT_GT(shown(kTextTitle), 100);   // the title
  const host::null::Frame* f = host::null::display_frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->width, 640);
  EXPECT_EQ(f->height, 480);
}

TEST_F(FrontendTest, ClicksReachOptionsKeysAndBack) {
  start();
  frames(2);
  click(320, 310 + 23);  // options (expansion rows)
  EXPECT_EQ(frontend_state, kFrontOptions);
  frames(2);
  shot("options");
  EXPECT_GT(shown(kTextNormal), 300);
  {
    // The music note stands over the music slider (70, 210), in the sound group.
    const host::null::Frame* f = host::null::display_frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pixels[size_t(200 * f->width + 91)], kTextNormal);
  }
  click(320, 330 + 23);
  EXPECT_EQ(frontend_state, kFrontDefineKeys);
  frames(2);
  shot("define_keys");
  click(320, 404 + 23);
  EXPECT_EQ(frontend_state, kFrontOptions);
  click(320, 404 + 23);
  EXPECT_EQ(frontend_state, kFrontMainMenu);
  click(320, 402 + 23);  // quit
  EXPECT_FALSE(frontend_frame());
  EXPECT_TRUE(quit_game);
}

// Each option bar of the options screen follows the pointer from where its knob is
// drawn, and the settings take the value; a press on the track away from the knob moves
// nothing.
// The knob is found in the picture: the columns of the bar's band that change between
// the least and the greatest value.
TEST_F(FrontendTest, OptionBarsMoveFromWhereTheirKnobsAreDrawn) {
  struct Case {
    int32_t* shown;
    uint8_t* setting;
    int x, y, max;
  } cases[] = {{&options_sound_volume, &settings.sound_volume, 70, 160, 127},
               {&options_music_volume, &settings.music_volume, 70, 210, 127},
               {&options_sensitivity, &settings.possession_sensitivity, 350, 160, 7}};
  start();
  frames(2);
  click(320, 310 + 23);
  ASSERT_EQ(frontend_state, kFrontOptions);
  for (const Case& c : cases) {
    auto band = [&](int32_t value) {
      *c.shown = value;
      frames(1);
      const host::null::Frame* f = host::null::display_frame();
      std::vector<uint8_t> rows;
      for (int y = c.y; y < c.y + 26; ++y)
        rows.insert(rows.end(), f->pixels.begin() + y * 640 + c.x, f->pixels.begin() + y * 640 + c.x + 256);
      return rows;
    };
    const std::vector<uint8_t> low = band(0), high = band(c.max);
    std::vector<int> changed;
    int top = 26, bottom = -1;
    for (int i = 0; i < 256 * 26; ++i)
      if (low[size_t(i)] != high[size_t(i)]) {
        changed.push_back(i % 256);
        top = std::min(top, i / 256), bottom = std::max(bottom, i / 256);
      }
    ASSERT_FALSE(changed.empty()) << c.x << "," << c.y;
    std::sort(changed.begin(), changed.end());
    const int left_knob = c.x + changed.front() + 6, right_knob = c.x + changed.back() - 6, y = c.y + (top + bottom) / 2;
    ASSERT_LT(left_knob + 20, right_knob);
    band(0);
    draw_state.pointer_x = left_knob, draw_state.pointer_y = y;
    frames(1);
    draw_state.left_pressed = 1, draw_state.left_held = 1;
    frames(1);
    for (int x = left_knob; x <= right_knob; x += 16) {
      draw_state.pointer_x = x;
      frames(1);
    }
    draw_state.pointer_x = right_knob;
    frames(1);
    draw_state.left_held = 0, draw_state.left_released = 1;
    frames(1);
    EXPECT_EQ(*c.setting, c.max) << "dragged: " << c.x << "," << c.y;
    click(left_knob, y);
    EXPECT_EQ(*c.setting, c.max) << "clicked off the knob: " << c.x << "," << c.y;
  }
}

// The last volume given to an audio call of that name, or -1 when none was made.
int64_t last_volume_set_by(const char* name) {
  int64_t volume = -1;
  for (const auto& c : host::null::audio_calls())
    if (c.name == name && !c.args.empty()) volume = c.args[0];
  return volume;
}

// The options screen's bars are the sound dialog's: the sound bar sets the sound and
// the music master volumes alike, the music bar the disc's volume alone.
TEST_F(FrontendTest, OptionBarsSetTheVolumesTheSoundDialogSets) {
  start();
  settings.sound_volume = settings.music_volume = 3;  // the knobs at the bars' left ends
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  frames(2);
  click(320, 310 + 23);
  ASSERT_EQ(frontend_state, kFrontOptions);
  host::null::audio_clear_calls();
  click(70 + 28, 160 + 13);  // on the sound bar's knob
  EXPECT_EQ(settings.sound_volume, 0);
  EXPECT_EQ(last_volume_set_by("SetSoundMasterVolume"), settings.sound_volume);
  EXPECT_EQ(last_volume_set_by("SetMusicMasterVolume"), settings.sound_volume);
  host::null::audio_clear_calls();
  click(70 + 28, 210 + 13);  // on the music bar's knob
  EXPECT_EQ(settings.music_volume, 0);
  EXPECT_EQ(last_volume_set_by("SetRedbookVolume"), settings.music_volume);
  EXPECT_EQ(last_volume_set_by("SetMusicMasterVolume"), -1);
  frontend_set_state(kFrontMainMenu);
}

// The front end's menus are on in the frame they are turned on, like the table's
// in-game menus; a fade time of 0 would be reported each time one opens.
TEST_F(FrontendTest, EveryFrontEndMenuFadesForOneFrame) {
  start();
  for (int type : {18, 19, 25, 26, 36, 39, 40}) {
    ASSERT_NE(menu_list[type], nullptr) << type;
    EXPECT_EQ(menu_list[type]->fade_time, 1) << type;
  }
  EXPECT_EQ(std::count(reports.begin(), reports.end(), std::string("Oi! There is a fade time less than 1. Idiot.")), 0);
}

TEST_F(FrontendTest, ANonStateIsRefusedAndTheScreenStays) {
  start();
  for (int bad : {20, 22, 23, 28, 31, 1000}) {
    reports.clear();
    EXPECT_EQ(frontend_set_state(bad), kFrontMainMenu) << bad;
    EXPECT_EQ(frontend_state, kFrontMainMenu);
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::string("Unhandled FRONTEND state")), reports.end());
  }
}

TEST_F(FrontendTest, IdleThirtySecondsStartsTheAttractDespiteKeys) {
  start();
  frames(1);
  keyboard_state.key_down[30] = 1;  // a key held does not count as activity
  host::null::fake_clock_advance(30000);
  frames(1);
  EXPECT_EQ(frontend_state, kFrontMainMenu);
  host::null::fake_clock_advance(2);
  frames(1);
  keyboard_state.key_down[30] = 0;
  EXPECT_EQ(frontend_state, kFrontCredits);  // "-nointro": the attract shows the credits
  // The credits scroll a pixel a frame, and each frame waits for the display's refresh.
  const uint32_t waits = host::null::display_vbl_waits();
  frames(10);
  EXPECT_GE(host::null::display_vbl_waits() - waits, 10u);
  EXPECT_EQ(frontend_state, kFrontCredits);
}

TEST_F(FrontendTest, FirstStateTable) {
  start();
  struct Case {
    const char* name;
    uint8_t victory, continue_level, torture, quit, flags14, flags15;
    uint32_t level;
    int32_t expected;
  } cases[] = {
      {"left by quitting", 1, 3, 0, 1, 0, 0, 2, kFrontCampaignMap},
      {"won a campaign level", 1, 3, 0, 0, 0, 0, 2, kFrontStatistics},
      {"won with torture earned", 1, 3, 1, 0, 0, 0, 2, kFrontTorture},
      {"won the last level", 1, 21, 0, 0, 0, 0, 20, kFrontOutro},
      {"lost a level 50..79", 2, 3, 0, 0, 0, 0, 55, kFrontMainMenu},
      {"lost a campaign level", 2, 3, 0, 0, 0, 0, 2, kFrontCampaignMap},
      {"other ending", 3, 3, 0, 0, 0, 0, 2, kFrontStatistics},
      {"extra level ended", 1, 3, 0, 0, 0x80, 0, 2, kFrontExtraLevels},
      {"back to the main menu", 1, 3, 0, 0, 0, 1, 2, kFrontMainMenu},
  };
  for (const Case& c : cases) {
    Player& p = game.players[0];
    p.victory_state = c.victory;
    p.flags2 = c.torture ? kPlayerTortureEarned : 0;
    p.leave_flags = c.quit ? kPlayerLeftLevel : 0;
    continue_level() = c.continue_level;
    game.header.flags14 = c.flags14;
    game.header.flags15 = c.flags15;
    game.header.flags18 &= uint8_t(~(kFirstFrontEndVisit | kReplayRunning));
    game.level_campaign.current_level = c.level;
    EXPECT_EQ(choose_first_state(), c.expected) << c.name;
  }
  // A network game whose last opponent left goes on to the statistics; only a won
  // torture does to the doors.
  game.header.network_flags |= kNetworkGame;
  Player& p = game.players[0];
  p.leave_flags = 0;
  p.flags2 = kPlayerBackToNetworkScreen;
  EXPECT_EQ(choose_first_state(), kFrontStatistics);
  p.flags2 = kPlayerTortureEarned;
  EXPECT_EQ(choose_first_state(), kFrontTorture);
  game.header.network_flags &= uint8_t(~kNetworkGame);
  game.header.flags18 |= kFirstFrontEndVisit;
  game.gui_values.full_moon = 1;
  EXPECT_EQ(choose_first_state(), kFrontFullMoon);
}

TEST_F(FrontendTest, LoadListScrollsOverItsSlotsAndFreesAMissingSave) {
  SaveCatalogueEntry catalogue[kSaveSlots] = {};
  for (int s = 0; s < 7; ++s) set_save_catalogue_entry(catalogue, s, "Deep");
  ASSERT_TRUE(save_save_catalogue(catalogue));
  start();
  EXPECT_EQ(load_list_used, 7);
  frontend_set_state(kFrontLoadGame);
  frames(2);
  shot("load_list");
  EXPECT_GT(shown(kTextNormal), 200);
  for (int i = 0; i < 10; ++i) click(540, 317 + 10);  // the down arrow
  EXPECT_EQ(load_list_scroll, 6);  // the last slot is the first row
  // No save file behind the slots: choosing one frees it.
  load_list_choose(0);
  EXPECT_EQ(load_list_used, 6);
  EXPECT_EQ(frontend_state, kFrontLoadGame);
}

TEST_F(FrontendTest, OneSaveCannotScrollAndNoneLeftGoesBack) {
  SaveCatalogueEntry catalogue[kSaveSlots] = {};
  set_save_catalogue_entry(catalogue, 3, "Only");
  ASSERT_TRUE(save_save_catalogue(catalogue));
  start();
  frontend_set_state(kFrontLoadGame);
  frames(1);
  click(540, 327);
  EXPECT_EQ(load_list_scroll, 0);
  load_list_choose(0);
  EXPECT_EQ(load_list_used, 0);
  EXPECT_EQ(frontend_state, kFrontMainMenu);
}

// A damaged save chosen from the load list: the program does not go into a level that
// never started but back to the main menu, which says why until a click, and that click
// runs no button under the message.
TEST_F(FrontendTest, RefusedSaveComesBackToTheMainMenuThatSaysSo) {
  SaveCatalogueEntry catalogue[kSaveSlots] = {};
  set_save_catalogue_entry(catalogue, 0, "Broken");
  ASSERT_TRUE(save_save_catalogue(catalogue));
  std::string damaged(sizeof(GameStructure), '\xFF');
  const uint32_t v1 = kSaveVersion1, v2 = kSaveVersion2;
  std::memcpy(&damaged[1], &v1, 4);
  std::memcpy(&damaged[5], &v2, 4);
  std::ofstream(dir_.path() + "/SAVE/XP1G0000.SAV", std::ios::binary) << damaged;
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  game.header.load_slot = 0;
  frontend_set_state(kFrontLoadSaved);
  for (int guard = 0; frontend_frame() && guard < 10; ++guard) {
  }
  EXPECT_FALSE(frontend_finish());
  ASSERT_TRUE(frontend_start());
  EXPECT_EQ(frontend_state, kFrontMainMenu);
  // A click made while the loading screen stood, its press and release seen together.
  draw_state.left_pressed = 1;
  draw_state.left_held = 0;
  frames(2);
  shot("load_refused");
  const std::vector<uint8_t> with_message = host::null::display_frame()->pixels;
  click(320, 80 + 23);  // on "Start campaign", under the message
  EXPECT_EQ(frontend_state, kFrontMainMenu);
  frames(1);
  EXPECT_NE(host::null::display_frame()->pixels, with_message);
  click(320, 80 + 23);
  EXPECT_EQ(frontend_state, kFrontCampaignMap);
}

// Keys for a binding as a player gives them: pressed and let go together between two
// frames (codes of 128 and above are extended keys). The binding takes the key with the
// Shift or Control held at its press; a modifier key alone, an arrow or editing key, and
// a key that another binding holds or that Escape cancels come out as the binding rules say.
TEST_F(FrontendTest, KeyCaptureTakesAKeyAsPressedOrEscape) {
  start();
  frontend_set_state(kFrontDefineKeys);
  frames(1);
  auto key = [](uint8_t code, bool released) {
    keyboard_decode(uint32_t(host::key_lparam(uint8_t(code & 127), code >= 128, released)));
  };
  KeyBinding defaults[kKeyBindings];
  std::copy(std::begin(settings.key_bindings), std::end(settings.key_bindings), defaults);
  constexpr uint8_t kY = 21, kU = 22, kInsert = 82 + 128;
  struct Case {
    int binding;
    std::initializer_list<uint8_t> keys;
    bool still_waiting;
    KeyBinding bound;  // {0, 0}: as before
  } cases[] = {
      {10, {scan::kLeftShift, kY}, false, {kY, 1}},
      {10, {scan::kLeftControl, kU}, false, {kU, 2}},
      {6, {kInsert}, false, {kInsert, 0}},
      {27, {scan::kLeftControl}, false, {scan::kLeftControl, 0}},
      {27, {scan::kRightControl}, false, {scan::kLeftControl, 0}},
      {10, {scan::kRightShift}, true, {}},                     // a Shift key alone binds no room key
      {10, {scan::kF}, true, {}},                              // the battle key's
      {10, {scan::kEscape}, false, {}},
  };
  for (const Case& c : cases) {
    std::copy(std::begin(defaults), std::end(defaults), settings.key_bindings);
    key_capture_select(c.binding);
    for (uint8_t k : c.keys) key(k, false);
    for (uint8_t k : c.keys) key(k, true);
    frames(2);
    const KeyBinding want = c.bound.scan_code ? c.bound : defaults[c.binding];
    EXPECT_EQ(key_capture_waiting(), c.still_waiting) << c.binding << " " << int(*c.keys.begin());
    EXPECT_EQ(settings.key_bindings[c.binding].scan_code, want.scan_code) << int(*c.keys.begin());
    EXPECT_EQ(settings.key_bindings[c.binding].modifiers, want.modifiers) << int(*c.keys.begin());
    key_capture_reset();
  }
  // A key held through its capture is one key: its release does not end the next wait.
  key_capture_select(10);
  key(scan::kEscape, false);
  frames(1);
  ASSERT_FALSE(key_capture_waiting());
  key_capture_select(10);
  key(scan::kEscape, true);
  frames(2);
  EXPECT_TRUE(key_capture_waiting());
  key_capture_reset();
  for (int i = 0; i < 40; ++i) click(540, 340);
  EXPECT_EQ(key_list_scroll, 31);  // the last binding is the first row
}

TEST_F(FrontendTest, HighScoreNameStopsAt300PixelsAndIgnoresExtendedKeys) {
  start();
  default_high_scores();
  ASSERT_EQ(insert_high_score(5000, 3), 0);
  frontend_set_state(kFrontHighScores);
  for (int i = 0; i < 70; ++i) high_score_key(30, false);  // 'a'
  select_front_font(kFontNormal);
  EXPECT_LT(get_text_width(high_score_name), 300);
  EXPECT_GE(get_text_width(high_score_name) + get_text_width("a"), 300);
  EXPECT_LE(high_score_name_length, kHighScoreNameChars);
  const int length = high_score_name_length;
  high_score_key(14, false);  // Backspace
  EXPECT_EQ(high_score_name_length, length - 1);
  high_score_key(30 + 128, false);
  high_score_key(200, false);
  EXPECT_EQ(high_score_name_length, length - 1);
  frames(2);
  shot("high_scores");
  EXPECT_EQ(high_score_naming, 0);
  high_score_key(28, false);  // Enter
  EXPECT_EQ(high_score_naming, -1);
  EXPECT_EQ(std::string(high_scores[0].name), std::string(size_t(length - 1), 'a'));
}

// Keys as a fast typist gives them: pressed and let go, Shift and all, between two of the
// front end's frames. Each screen still sees each key once, and a capital keeps its Shift.
TEST_F(FrontendTest, AKeyTappedBetweenTwoFramesReachesTheScreen) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  auto tap = [](std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys) keyboard_decode(uint32_t(host::key_lparam(k, false, false)));
    for (uint8_t k : keys) keyboard_decode(uint32_t(host::key_lparam(k, false, true)));
  };
  struct Case {
    int state;
    int frames_before;
  } leaving_on_escape[] = {{kFrontCredits, 1}, {kFrontCampaignMap, 2}};
  for (const Case& c : leaving_on_escape) {
    continue_level() = 1;
    frontend_set_state(c.state);
    ASSERT_EQ(frontend_state, c.state);
    frames(c.frames_before);
    tap({scan::kEscape});
    for (int f = 0; f < 120 && frontend_state == c.state; ++f) frames(1);
    EXPECT_EQ(frontend_state, kFrontMainMenu) << c.state;
  }
  default_high_scores();
  ASSERT_EQ(insert_high_score(5000, 3), 0);
  frontend_set_state(kFrontHighScores);
  frames(1);
  for (auto keys : {std::initializer_list<uint8_t>{scan::kLeftShift, 0x22}, {0x17}, {0x17}, {scan::kBackspace},
                    {0x19}, {scan::kEnter}}) {  // Shift+G, i, i, Backspace, p, Enter
    tap(keys);
    frames(1);
  }
  EXPECT_EQ(high_score_naming, -1);
  EXPECT_STREQ(high_scores[0].name, "Gip");
}

TEST_F(FrontendTest, CampaignMapArrivesScrollsAndZoomsIntoTheLevel) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  continue_level() = 1;
  game.players[0].victory_state = 0;
  frontend_set_state(kFrontCampaignMap);
  ASSERT_EQ(frontend_state, kFrontCampaignMap);
  frames(2);
  shot("campaign_map");
  // First arrival: no zoom, the view centred on level 1's place.
  const host::null::Frame* f = host::null::display_frame();
  ASSERT_NE(f, nullptr);
  // Edge scrolling: 8 pixels from the right edge does not scroll, 7 does.
  draw_state.pointer_x = 640 - 8;
  draw_state.pointer_y = 240;
  int32_t x0, y0, x1, y1;
  frontmap_scroll(&x0, &y0);
  EXPECT_EQ(x0, 808 - 320);
  EXPECT_EQ(y0, 546 - 240);
  frames(3);
  frontmap_scroll(&x1, &y1);
  EXPECT_EQ(x1, x0);
  draw_state.pointer_x = 640 - 7;
  frames(3);
  frontmap_scroll(&x1, &y1);
  EXPECT_GT(x1, x0);
  // A click on the bonus flag of level 101 starts that level after the zoom.
  game.gui_values.bonus_flags[1] = 1;
  draw_state.pointer_x = 320;
  frames(10);
  frontend_set_state(kFrontMainMenu);
  continue_level() = 1;
  frontend_set_state(kFrontCampaignMap);
  frames(1);
  // Level 1's flag stands at (792, 546); the view starts centred on (808, 546).
  click(792 - (808 - 320) + 5, 546 - (546 - 240) - 5);
  int guard = 0;
  while (frontend_frame() && ++guard < 100) {
  }
  EXPECT_EQ(frontend_state, kFrontStartLevel);
  EXPECT_EQ(uint32_t(game.header.next_level), 1u);
  EXPECT_GE(guard, 50);  // the zoom runs from step 1 to 240 by 4
}

// The zoom glides the view straight toward the clicked flag, the shorter way in
// fractions of a pixel, rather than along one axis first.
TEST_F(FrontendTest, TheZoomGlidesStraightTowardTheFlag) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  continue_level() = 1;
  game.players[0].victory_state = 0;
  frontend_set_state(kFrontCampaignMap);
  frames(1);
  // The view's corner stands at (488, 306); a click 5 right of and 5 above level 1's
  // flag foot (792, 546) aims it at (477, 301): 11 pixels left, 5 up.
  click(792 - 488 + 5, 546 - 306 - 5);  // two glide steps
  frames(2);
  int32_t x, y;
  frontmap_scroll(&x, &y);
  EXPECT_EQ(x, 484);  // a pixel a step
  EXPECT_EQ(y, 304);  // 5/11 of a pixel a step, then 4/10, 4/9, 3/8
  frontend_set_state(kFrontMainMenu);
}

// The last volume the map set for a sample, or -1 when none was set.
int64_t last_volume_set(int sample) {
  int64_t volume = -1;
  for (const auto& c : host::null::audio_calls())
    if (c.name == "SetSampleVolume" && c.args[1] == sample) volume = c.args[2];
  return volume;
}

int calls_named(const char* name) {
  int n = 0;
  for (const auto& c : host::null::audio_calls()) n += c.name == name;
  return n;
}

TEST_F(FrontendTest, CampaignMapAmbienceMixesByTheFlagsInView) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  for (int32_t memory : {8, 16}) {
    SCOPED_TRACE(memory);
    memory_class = memory;
    host::null::audio_clear_calls();
    // Level 3 after a loss: the view (640, 464)-(1279, 943) around level 3's place
    // holds the flags of levels 1 and 2 (won) and 3, 4, 5 and 14 (ahead): 4 × 127 / 6 = 84.
    continue_level() = 3;
    game.players[0].victory_state = 2;
    frontend_set_state(kFrontCampaignMap);
    ASSERT_EQ(frontend_state, kFrontCampaignMap);
    frames(2);
    EXPECT_EQ(SoundKit::started_count(189), memory >= 16 ? 1 : 0);
    EXPECT_EQ(SoundKit::started_count(190), memory >= 16 ? 1 : 0);
    EXPECT_EQ(last_volume_set(189), memory >= 16 ? 84 : -1);
    EXPECT_EQ(last_volume_set(190), memory >= 16 ? 127 - 84 : -1);
    frontend_set_state(kFrontMainMenu);
    EXPECT_EQ(calls_named("StopAllSamples"), 1);
  }
  // Zooming into level 1's flag silences both before the level starts.
  continue_level() = 1;
  game.players[0].victory_state = 0;
  frontend_set_state(kFrontCampaignMap);
  frames(1);
  EXPECT_EQ(last_volume_set(189), 127);  // every flag in view is still to win
  EXPECT_EQ(last_volume_set(190), 0);
  click(792 - (808 - 320) + 5, 546 - (546 - 240) - 5);
  host::null::audio_clear_calls();
  int guard = 0;
  while (frontend_frame() && ++guard < 100) {
  }
  EXPECT_EQ(frontend_state, kFrontStartLevel);
  EXPECT_EQ(last_volume_set(189), 0);
  EXPECT_EQ(last_volume_set(190), 0);
  frontend_set_state(kFrontMainMenu);
}

// The map asks for its track every frame, so that the track plays again once it has
// ended; a speech that has played to its end is not stopped again on leaving.
TEST_F(FrontendTest, CampaignMapKeepsItsTrackAndForgetsAFinishedSpeech) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  SoundKit kit;
  ASSERT_TRUE(kit.opened());
  continue_level() = 1;
  game.players[0].victory_state = 0;
  frontend_set_state(kFrontCampaignMap);
  ASSERT_EQ(frontend_state, kFrontCampaignMap);
  host::null::audio_clear_calls();
  frames(3);
  EXPECT_EQ(calls_named("PlayRedbookTrack"), 3);
  host::null::fake_clock_advance(1000);  // the announcer
  frames(1);
  EXPECT_EQ(calls_named("PlayStreamedSample"), 1);
  for (int i = 0; i < 1000 && !StreamedSampleFinished(); ++i) {
    host::null::audio_render(2205);
    frames(1);
  }
  ASSERT_EQ(StreamedSampleFinished(), 1);
  frames(1);
  host::null::audio_clear_calls();
  frontend_set_state(kFrontMainMenu);
  EXPECT_EQ(calls_named("StopStreamedSample"), 0);
}

// Computer players chosen in a network lobby do not follow the player into the campaign:
// entering the campaign map sets the choice off for the level it starts.
TEST_F(FrontendTest, CampaignMapTurnsTheLobbysComputerPlayersOff) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  start();
  continue_level() = 1;
  net_front.computer_players = 1;
  ASSERT_EQ(computer_players_in_free_slots(), 1);
  frontend_set_state(kFrontCampaignMap);
  ASSERT_EQ(frontend_state, kFrontCampaignMap);
  EXPECT_EQ(computer_players_in_free_slots(), 0);
  frontend_set_state(kFrontMainMenu);
}

// The moon rises over the full moon's flag on the nights close to a full moon, and only
// on those: its sprite stands bottom-anchored at that flag's place.
TEST_F(FrontendTest, CampaignMapShowsTheMoonNearlyFull) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path(), true), "");
  start();
  continue_level() = 5;  // the view centred on (717, 617), the moon's flag at (741, 617)
  game.players[0].victory_state = 2;
  game.gui_values.full_moon = 0;
  frontend_set_state(kFrontCampaignMap);
  ASSERT_EQ(frontend_state, kFrontCampaignMap);
  const float kept = moon_phase;
  const struct {
    float phase;
    bool shown;
  } cases[] = {{-0.1f, false}, {-0.09f, true}, {-0.05f, true}, {-0.04f, false}, {0.0f, false},
               {0.04f, false}, {0.05f, true}, {0.09f, true}, {0.1f, false}, {0.5f, false}};
  for (const auto& c : cases) {
    moon_phase = c.phase;
    frames(1);
    int32_t sx, sy;
    frontmap_scroll(&sx, &sy);
    const host::null::Frame* f = host::null::display_frame();
    ASSERT_NE(f, nullptr);
    // The moon sprite's bottom-right pixel (the kit's sprites are 20 x 28).
    const int x = 741 - sx + 19, y = 617 - sy - 1;
    ASSERT_TRUE(x >= 0 && x < f->width && y >= 0 && y < f->height);
    EXPECT_EQ(f->pixels[size_t(y * f->width + x)] == datakit::id_colour(34), c.shown) << c.phase;
  }
  moon_phase = kept;
  frontend_set_state(kFrontMainMenu);
}

TEST_F(FrontendTest, StatisticsScreenShowsTheFigures) {
  start();
  game.players[0].victory_state = 1;
  collect_level_statistics();
  frontend_set_state(kFrontStatistics);
  frames(3);
  shot("statistics");
  EXPECT_GT(shown(kTextNormal), 300);
}

// The full-moon screen writes its story in the story font's colours (237, shadow 232),
// not the title's.
TEST_F(FrontendTest, FullMoonStoryInItsOwnColours) {
  start();
  frontend_set_state(kFrontFullMoon);
  frames(3);
  ASSERT_EQ(frontend_state, kFrontFullMoon);
  EXPECT_GT(shown(237), 50);
  EXPECT_GT(shown(232), 50);
}

// The list scrolls a pixel a frame: the row leaving the top of its panel shows the
// part still inside, and no row is drawn past the panel's lower edge.
TEST_F(FrontendTest, StatisticsListScrollsSmoothlyWithinItsPanel) {
  start();
  game.players[0].victory_state = 1;
  collect_level_statistics();
  frontend_set_state(kFrontStatistics);
  // The panel's text band is y 272..383, inside its frame (x 111..528).
  auto text_in_row = [](const host::null::Frame& f, int y) {
    for (int x = 95 + 16; x < 95 + 450 - 16; ++x)
      if (f.pixels[size_t(y) * f.width + x] == kTextNormal) return true;
    return false;
  };
  int top_row_cut = 0;
  for (int n = 0; n < 30; ++n) {
    frames(1);
    const host::null::Frame* f = host::null::display_frame();
    ASSERT_NE(f, nullptr);
    top_row_cut += text_in_row(*f, 272);
    for (int y = 384; y < 400; ++y) EXPECT_FALSE(text_in_row(*f, y)) << "frame " << n << " y " << y;
  }
  EXPECT_GE(top_row_cut, 10);
}

// A level won with a prisoner held opens the torture screen: the wall and its closed
// doors, a door opening under the pointer, its glow while the button is held, closing
// when the pointer leaves, and Escape on to the statistics with the menu palette back.
TEST_F(FrontendTest, TortureScreenOpensADoorUnderThePointerAndLeavesOnEscape) {
  start();
  frontend_set_state(kFrontNone);
  Player& me = game.players[0];  // as a won level leaves its player
  me.flags |= kPlayerInUse;
  me.packet_slot = 0;
  me.victory_state = kVictoryWon;
  me.flags2 |= kPlayerTortureEarned;
  game.header.flags15 &= uint8_t(~kBackToMainMenu);
  const std::vector<uint8_t> menu_palette(frontend_palette, frontend_palette + 768);
  ASSERT_TRUE(frontend_start());
  ASSERT_EQ(frontend_state, kFrontTorture);
  EXPECT_FALSE(me.flags2 & kPlayerTortureEarned);
  EXPECT_TRUE(reports.empty());
  // The kit's art: a grey stone wall; each door a frame of light grey around planks
  // while closed, bare doorway (dark grey) once swung open, red-orange glow in action.
  constexpr uint8_t kWall = 226, kPlank = 78, kDoorway = 218, kGlow = 192;
  const TortureDoor& door = kTortureDoorTable[4];
  const int in_x = door.sprite_x + 50, in_y = door.sprite_y + 90;  // inside, past the open leaf
  auto pixel = [](int x, int y) {
    const host::null::Frame* f = host::null::display_frame();
    return f ? f->pixels[size_t(y) * size_t(f->width) + size_t(x)] : uint8_t(0);
  };
  draw_state.pointer_x = 5;
  draw_state.pointer_y = 470;
  frames(2);
  shot("torture_closed");
  EXPECT_EQ(pixel(5, 5), kWall);
  EXPECT_EQ(pixel(in_x, in_y), kPlank);
  // Onto the door: it swings open and stays so.
  draw_state.pointer_x = door.hot_x + door.hot_width / 2;
  draw_state.pointer_y = door.hot_y + door.hot_height / 2;
  frames(10);
  shot("torture_open");
  EXPECT_EQ(torture_screen.active, 4);
  EXPECT_EQ(torture_screen.state, kDoorOpen);
  EXPECT_EQ(pixel(in_x, in_y), kDoorway);
  // The button held: the door acts and its doorway glows until released.
  draw_state.left_pressed = 1;
  draw_state.left_held = 1;
  frames(10);
  shot("torture_in_action");
  EXPECT_EQ(torture_screen.state, kDoorInAction);
  EXPECT_EQ(pixel(in_x, in_y), kGlow);
  draw_state.left_held = 0;
  draw_state.left_released = 1;
  frames(10);
  EXPECT_EQ(torture_screen.state, kDoorOpen);
  EXPECT_EQ(pixel(in_x, in_y), kDoorway);
  // Off every door: it closes again.
  draw_state.pointer_x = 5;
  draw_state.pointer_y = 470;
  frames(10);
  EXPECT_EQ(torture_screen.state, kDoorIdle);
  EXPECT_EQ(pixel(in_x, in_y), kPlank);
  // Escape leaves for the statistics, with the front end's palette restored.
  keyboard_state.key_down[1] = 1;
  frames(2);
  keyboard_state.key_down[1] = 0;
  EXPECT_EQ(frontend_state, kFrontStatistics);
  EXPECT_EQ(std::vector<uint8_t>(frontend_palette, frontend_palette + 768), menu_palette);
  EXPECT_TRUE(reports.empty());
}

// One scripted run as a player makes it: the options and keys, the high scores and the
// load list from the main menu, then the campaign: level 1 through the real level code
// until it is won and left by Space, the statistics, a name typed into the high
// scores, the campaign map at level 2, and quit.
TEST_F(FrontendTest, OneRunFromTheOptionsThroughLevelOneWonToLevelTwo) {
  ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");
  SaveCatalogueEntry catalogue[kSaveSlots] = {};
  set_save_catalogue_entry(catalogue, 2, "Deep");
  ASSERT_TRUE(save_save_catalogue(catalogue));
  start();
  frames(2);
  const int kBack = 404 + 23;
  click(320, 310 + 23);
  ASSERT_EQ(frontend_state, kFrontOptions);
  click(320, 330 + 23);
  ASSERT_EQ(frontend_state, kFrontDefineKeys);
  click(320, kBack);
  click(320, kBack);
  ASSERT_EQ(frontend_state, kFrontMainMenu);
  click(320, 356 + 23);
  ASSERT_EQ(frontend_state, kFrontHighScores);
  click(320, kBack);
  ASSERT_EQ(frontend_state, kFrontMainMenu);
  click(320, 218 + 23);
  ASSERT_EQ(frontend_state, kFrontLoadGame);
  click(320, kBack);
  ASSERT_EQ(frontend_state, kFrontMainMenu);

  // The campaign: level 1's flag, the zoom, the level.
  click(320, 80 + 23);
  ASSERT_EQ(frontend_state, kFrontCampaignMap);
  frames(2);
  click(792 - (808 - 320) + 5, 546 - (546 - 240) - 5);
  for (int guard = 0; frontend_frame() && guard < 300; ++guard) {
  }
  ASSERT_EQ(frontend_state, kFrontStartLevel);
  frontend_finish();
  ASSERT_EQ(uint32_t(game.level_campaign.current_level), 1u);
  enter_level();
  for (int f = 0; f < 20; ++f) game_loop_frame();
  // The heroes' heart falls (as if the Gaoler's creatures broke it); the level's script
  // sees the good dungeon destroyed and wins the game.
  Thing* heart = thing_get(game.dungeons[game.player_numbers.hero_player_number].heart_thing);
  ASSERT_NE(heart, nullptr);
  heart->health = 0;
  Player& me = game.players[0];
  for (int f = 0; f < 600 && me.victory_state != kVictoryWon; ++f) game_loop_frame();
  ASSERT_EQ(me.victory_state, kVictoryWon);
  // Space at the end of a won level leaves it. The key is set down where the game reads
  // it: a press and release sent through the window thread can both land between two of
  // the game's reads on a loaded machine, and the press is then never seen.
  keyboard_state.key_down[0x39] = 1;
  for (int f = 0; f < 50 && !leave_level; ++f) game_loop_frame();
  keyboard_state.key_down[0x39] = 0;
  ASSERT_TRUE(leave_level);
  end_level_cleanup();

  // Back in the front end: the statistics, the name, level 2 on the map.
  ASSERT_TRUE(frontend_start());
  ASSERT_EQ(frontend_state, kFrontStatistics);
  frames(3);
  shot("statistics_after_level_1");
  EXPECT_GT(shown(kTextNormal), 300);
  click(320, kBack);
  ASSERT_EQ(frontend_state, kFrontHighScores);
  ASSERT_GE(high_score_naming, 0);
  const int place = high_score_naming;
  // Each key goes down and comes up again as the window thread passes them on, with a
  // frame between: one letter per key. Backspace takes one back.
  for (int key : {0x25, 0x12, 0x12, 0x19, 0x12, 0x13, 0x13, 0x0E, 0x1C}) {  // "keeperr", Backspace, Enter
    for (bool released : {false, true}) {
      keyboard_decode(uint32_t(host::key_lparam(uint8_t(key), false, released)));
      frames(1);
    }
  }
  EXPECT_EQ(high_score_naming, -1);
  EXPECT_STREQ(high_scores[place].name, "keeper");
  click(320, kBack);
  if (frontend_state == kFrontMainMenu) click(320, 80 + 23);
  ASSERT_EQ(frontend_state, kFrontCampaignMap);
  EXPECT_EQ(continue_level(), 2);
  frames(2);
  shot("campaign_map_level_2");
  keyboard_state.key_down[1] = 1;  // Escape, once the map has arrived: the main menu
  for (int f = 0; f < 120 && frontend_state == kFrontCampaignMap; ++f) frames(1);
  keyboard_state.key_down[1] = 0;
  ASSERT_EQ(frontend_state, kFrontMainMenu);
  frames(1);
  click(320, 402 + 23);  // quit
  EXPECT_FALSE(frontend_frame());
  EXPECT_TRUE(quit_game);
}

TEST(LevelStatistics, ScoreTable) {
  struct Case {
    const char* name;
    int32_t efficiency, space;
    bool rooms;
    int32_t final_score, won, lost, expected;
  } cases[] = {
      {"no rooms: only the final score and battles", 80, 100, false, 800, 0, 0, 100 * 75},
      {"30 won, 2 lost: 15 %", 50, 100, true, 0, 30, 2, (50 + 50 * 15 / 100) * 75},
      {"5 won, none lost: doubled", 50, 100, true, 0, 5, 0, 100 * 75},
      {"3 won, 3 lost: no bonus", 50, 100, true, 0, 3, 3, 50 * 75},
      {"ratio held at 10..100", 40, 50, true, 0, 300, 1, (20 + 20) * 75},
  };
  for (const Case& c : cases)
    EXPECT_EQ(level_statistics_score(c.efficiency, c.space, c.rooms, c.final_score, c.won, c.lost), c.expected)
        << c.name;
}

}  // namespace

#include <pty.h>
#include <unistd.h>

#include "gui/network_settings.h"
#include "host/serial.h"
#include "network/KyNetwork.h"
#include "network/network_state.h"

namespace {

// The serial screen keeps its lists' scroll positions and choices in range each frame,
// and its start opens the chosen port: the session screen follows and the two-player
// exchange waits a fixed 10 s until the game's fourth turn restores the adaptive wait.
// Each of the serial screen's two lists has its knob on the bar between its arrows: the
// knob's centre (colour 104 in the kit's art) stands there.
TEST_F(FrontendTest, TheSerialListsShowTheirKnobs) {
  start();
  frontend_set_state(kFrontSerial);
  frames(2);
  const host::null::Frame* f = host::null::display_frame();
  ASSERT_NE(f, nullptr);
  for (const int list_y : {150, 280}) EXPECT_EQ(f->pixels[size_t((list_y + 24 + 12) * f->width + 382 + 12)], 104) << list_y;
  frontend_set_state(kFrontMainMenu);
}

TEST_F(FrontendTest, TheSerialScreenKeepsItsChoicesInRangeAndStartsTheLink) {
  start();
  frontend_set_state(kFrontSerial);
  frames(1);
  serial_screen.port_scroll = 40;
  serial_screen.speed_scroll = -3;
  serial_screen.port = 99;
  serial_screen.speed = 99;
  frames(1);
  EXPECT_EQ(serial_screen.port_scroll, kSerialPorts - 1);
  EXPECT_EQ(serial_screen.speed_scroll, 0);
  EXPECT_EQ(serial_screen.port, -1);
  EXPECT_EQ(serial_screen.speed, -1);
  start_serial_service();  // nothing chosen: nothing starts
  EXPECT_EQ(frontend_state, kFrontSerial);

  int master = -1, slave = -1;
  char path[128] = {};
  ASSERT_EQ(openpty(&master, &slave, path, nullptr, nullptr), 0);
  ASSERT_TRUE(host::serial_set_device_path(0, path));
  serial_screen.port_scroll = serial_screen.speed_scroll = 0;
  serial_choose_port(0);
  serial_choose_speed(0);
  game.header.network_flags |= kNetworkGame;
  start_serial_service();
  EXPECT_EQ(frontend_state, kFrontNetSession);
  EXPECT_FALSE(game.header.network_flags & kNetworkGame);  // no game yet while sessions are listed
  EXPECT_TRUE(game.header.flags14 & kSerialLink);
  EXPECT_EQ(network_state().fixedTimeout, 10000u);
  frontend_set_state(kFrontNetLobby);
  EXPECT_TRUE(game.header.network_flags & kNetworkGame);
  // Both ends load the level over the slow link before the first exchange.
  frontend_set_state(kFrontStartNetLevel);
  EXPECT_EQ(network_state().fixedTimeout, 30000u);
  KyNetwork_SetExchangeTimeout(10);
  game.header.network_flags &= uint8_t(~kNetworkGame);

  // The game's loop hands the wait back to the adaptive one on turn 4 of a serial game.
  game.game_turn = 3;
  game_loop_frame();
  EXPECT_EQ(network_state().fixedTimeout, 10000u);
  game.game_turn = 4;
  game_loop_frame();
  EXPECT_EQ(network_state().fixedTimeout, 0u);

  KyNetwork_Stop();
  game.header.flags14 &= uint8_t(~kSerialLink);
  host::serial_reset_device_paths();
  close(slave);
  close(master);
}

}  // namespace
