#include <gtest/gtest.h>

#include "core/colour_tables.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "gui/dbcfont.h"
#include "gui/text_output.h"
#include "host/null/audio_null.h"
#include "host/null/display_null.h"
#include "core/startup_report.h"
#include "kernel/player_actions.h"
#include "kernel/PACKET.h"
#include "kernel/level_start.h"
#include "core/STRUCTS.h"
#include "kernel/SETUP.h"
#include "kernel/thing_update_table.h"
#include "kernel/thing_updates.h"
#include "platform/Kyfile.h"
#include "render/display_list.h"
#include "render/frame_drawing.h"
#include "render/eyelens.h"
#include "startup_fixture.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"

namespace {

struct SwitchCase {
  std::vector<std::string> words;
  bool accepted;
  int32_t turns_per_second;
  uint8_t no_intro;
  bool sound_off;
  uint8_t flags14;
  uint8_t flags18;
  uint8_t one_player_only;
};

class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_values(); }
  void TearDown() override { reset_program_values(); }
};

TEST_F(SwitchTest, TableOfSwitches) {
  const SwitchCase cases[] = {
      {{}, true, 20, 0, false, 0, 0, 0},
      {{"-nointro"}, true, 20, 1, false, 0, 0, 0},
      {{"/NOCD"}, true, 20, 0, false, 0, 0x10, 0},
      {{"-1player", "-s"}, true, 20, 0, true, 0, 0, 1},
      {{"/nosound", "-usersfont", "-TARN"}, true, 20, 0, true, 0x60, 0, 0},
      {{"-FPS", "30"}, true, 30, 0, false, 0, 0, 0},
      {{"/Fps", "30", "-nointro"}, true, 30, 1, false, 0, 0, 0},
      // "fps" takes the next word whatever it is, and needs a number of 1 or more
      {{"-fps", "-nointro"}, false, 20, 0, false, 0, 0, 0},
      {{"-fps", "0"}, false, 20, 0, false, 0, 0, 0},
      {{"-fps", "30x"}, false, 20, 0, false, 0, 0, 0},
      {{"-fps", "99999999999"}, false, 20, 0, false, 0, 0, 0},
      {{"-fps"}, false, 20, 0, false, 0, 0, 0},
      {{"nointro"}, false, 20, 0, false, 0, 0, 0},
      {{"-nointro", "-bogus"}, false, 20, 1, false, 0, 0, 0},
      {{std::string("-nointro") + std::string(40, 'x')}, false, 20, 0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    reset_program_values();
    std::vector<std::string> words{"gloomhold_xp"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::string name = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(read_switches(int(argv.size()), argv.data()), c.accepted) << name;
    EXPECT_EQ(int32_t(game.program_values.turns_per_second), c.turns_per_second) << name;
    EXPECT_EQ(game.program_values.no_intro, c.no_intro) << name;
    EXPECT_EQ(sound_off, c.sound_off) << name;
    EXPECT_EQ(game.header.flags14, c.flags14) << name;
    EXPECT_EQ(game.header.flags18, c.flags18) << name;
    EXPECT_EQ(game.header.one_player_only, c.one_player_only) << name;
  }
}

TEST_F(StartupTest, AWordThatIsNoSwitchEndsTheProgramBeforeAnyDisplay) {
  EXPECT_EQ(run_main({"nointro"}), startup_report::kBadSwitch);  // named on standard error
  EXPECT_FALSE(host::null::display_is_open());
  EXPECT_EQ(dbc_font12, nullptr);
  EXPECT_STREQ(window_name, "Gloomhold");
  EXPECT_EQ(window_icon_id, 110);
  // the defaults were set before the switches were read
  EXPECT_EQ(int32_t(game.program_values.turns_per_second), 20);
  EXPECT_EQ(packet_file::quit_turn(), -1);
  EXPECT_NE(game.header.flags18 & kFirstFrontEndVisit, 0);
  EXPECT_EQ(game.level_campaign.campaign_level, 1);
}

TEST_F(StartupTest, MissingFontsEndTheProgramWithCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::remove(dir_ / "font16c.fon");
  EXPECT_EXIT(run_main({}), ::testing::ExitedWithCode(1), "");
}

TEST_F(StartupTest, FontsLoadWholeAndShortFilesAreRefused) {
  EXPECT_EQ(dbcfont_load(nullptr), 0);
  ASSERT_NE(dbc_font16, nullptr);
  EXPECT_EQ(dbc_font12[3072 + 24 * 300 + 2], 300 & 0xFF);  // the glyph tells its index
  EXPECT_EQ(dbcfont_load(dir_.path().c_str()), 0);
  dir_.write("font12c.fon", std::vector<uint8_t>(1000, 0));
  EXPECT_EQ(dbcfont_load(nullptr), 3);
  EXPECT_EQ(dbc_font12, nullptr);
  EXPECT_EQ(dbc_font16, nullptr);
  std::filesystem::remove(dir_ / "font12c.fon");
  EXPECT_EQ(dbcfont_load(nullptr), 1);
}

TEST_F(StartupTest, TheProgramRunsALevelAndQuitsAtTheSetTurn) {
  EXPECT_EQ(run_level_directly({"-nointro", "-nosound"}, 12), 0);
  EXPECT_EQ(uint32_t(game.game_turn), 12u);
  EXPECT_TRUE(quit_game);
  EXPECT_GE(frame_state.frames_drawn, 12);
  // shut down afterwards
  EXPECT_EQ(text_buffer, nullptr);
  EXPECT_EQ(KyMemRecordedCount(), 0u);
  EXPECT_EQ(dbc_font12, nullptr);
  EXPECT_EQ(text_font, nullptr);  // no sprite font outlives its set
  // A frame drawn after the shutdown, with the level's view still set, reads
  // nothing the shutdown freed (the texture page above all).
  ASSERT_EQ(set_screen_mode(MODE_320_200_8, 320, 200, nullptr, 2, 0), 1);
  game_loop_frame();
  EXPECT_GE(frame_state.frames_drawn, 13);
}

// With sound off the library hears only the volumes of set-up and the release at
// shutdown, in that order, through a whole run of a level.
TEST_F(StartupTest, WithoutSoundOnlyVolumesAndTheReleaseReachTheLibrary) {
  host::null::audio_clear_calls();
  EXPECT_EQ(run_level_directly({"-nointro", "-nosound"}, 12), 0);
  std::vector<std::string> calls;
  for (const auto& n : host::null::audio_call_names()) calls.push_back(n);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "FreeAudio");
  for (size_t i = 0; i + 1 < calls.size(); ++i)
    EXPECT_TRUE(calls[i] == "SetRedbookVolume" || calls[i] == "SetSoundMasterVolume" ||
                calls[i] == "SetMusicMasterVolume")
        << "unexpected call " << calls[i];
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRedbookVolume"), calls.end());
}

// The level's frame loop on the in-memory display in the low mode.
class LoopTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_EQ(set_screen_mode(MODE_320_200_8, 320, 200, nullptr, 2, 0), 1);
    game_kind = kGameKindOnePlayer;
    Player& p = game.players[0];
    p = Player{};  // no view left from a level an earlier test ran: nothing 3D is drawn
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.view_width = 320;
    p.view_height = 200;
    previous_frame_end = host::null::fake_clock_now();
  }
  // Runs frames and gives the milliseconds they took on the fake clock.
  uint32_t run_frames(int n) {
    uint32_t start = host::null::fake_clock_now();
    for (int i = 0; i < n; ++i) game_loop_frame();
    return host::null::fake_clock_now() - start;
  }
};

TEST_F(LoopTest, FramesArePacedByTheTurnRate) {
  EXPECT_EQ(run_frames(10), 500u);
  game.program_values.turns_per_second = 30;
  EXPECT_EQ(run_frames(10), 330u);
  game.header.flags13 |= kOneTurnASecond;  // one turn a second
  EXPECT_EQ(run_frames(2), 2000u);
  game.header.flags13 = 0;
  game.program_values.turns_per_second = 20;
  // a frame that already took longer than its period does not wait
  previous_frame_end -= 120;
  EXPECT_EQ(run_frames(1), 0u);
  EXPECT_EQ(run_frames(1), 50u);
  EXPECT_EQ(uint32_t(game.game_turn), 24u);
}

TEST_F(LoopTest, SkippedFramesRunUnpacedAndDrawEveryNthTurn) {
  game.program_values.skip_frames = 4;
  uint32_t shown = host::null::display_frames_shown();
  EXPECT_EQ(run_frames(16), 0u);
  EXPECT_EQ(uint32_t(game.game_turn), 16u);
  // drawn on the turns 0, 4, 8, 12 (the turn number before its update)
  EXPECT_EQ(frame_state.frames_drawn, 4);
  EXPECT_EQ(host::null::display_frames_shown() - shown, 4u);
}

TEST_F(LoopTest, FastForwardedReplayDrawsEvery64thTurnAndNeverWaits) {
  game.packet_recording.load_active = 1;
  game.packet_recording.fast_forward_turns = 1000;
  // The rate's five-second window starts here: the window thread's waits during set-up
  // move the shared fake clock on by as much as the machine's load makes them.
  frame_rate.turns = 0;
  frame_rate.turns_start = host::null::fake_clock_now();
  EXPECT_EQ(run_frames(128), 0u);
  EXPECT_EQ(frame_state.frames_drawn, 2);
  EXPECT_EQ(frame_rate.turns, 128u);
}

TEST_F(LoopTest, PausedGameDrawsEveryFrameWhileTurnsStandStill) {
  game.program_values.skip_frames = 4;
  game.header.flags12 |= kGamePaused;
  run_frames(5);
  EXPECT_EQ(uint32_t(game.game_turn), 0u);
  EXPECT_EQ(frame_state.frames_drawn, 5);
}

TEST_F(LoopTest, QuitAtTurnEndsTheProgramAfterThatFrame) {
  packet_file::set_quit_turn(3);
  run_frames(2);
  EXPECT_FALSE(quit_game);
  run_frames(1);
  EXPECT_TRUE(quit_game);
  EXPECT_EQ(uint32_t(game.game_turn), 3u);
}

TEST_F(LoopTest, LostFocusFreezesAOnePlayerGameButNotANetworkGame) {
  SdkWindow* window = current_window();
  ASSERT_NE(window, nullptr);
  window->active = 0;
  std::atomic<bool> done{false};
  std::thread wake([&] {
    // the loop sleeps while it waits, so the fake clock shows the wait
    while (host::null::fake_clock_now() < previous_frame_end + 2000 && !done) std::this_thread::yield();
    window->active = 1;
  });
  uint32_t took = run_frames(1);
  done = true;
  wake.join();
  EXPECT_GE(took, 2000u);
  EXPECT_EQ(uint32_t(game.game_turn), 1u);

  // a network game plays on
  window->active = 0;
  game.header.network_flags |= kNetworkGame;
  EXPECT_EQ(run_frames(2), 100u);
  EXPECT_EQ(uint32_t(game.game_turn), 3u);
  window->active = 1;
}

TEST_F(LoopTest, ACloseRequestQuitsOutsideANetworkGameAndLeavesTheLevelInOne) {
  game.header.network_flags |= kNetworkGame;
  quit_word = 1;
  run_frames(1);
  // The others play on: the level is left through the turn, as the quit button does.
  EXPECT_FALSE(quit_game);
  EXPECT_EQ(game.packets[game.players[local_player_number].packet_slot].action, PCKT_QUIT_LEVEL);
  game.header.network_flags = 0;
  // an inactive window does not hold a program that is closing
  current_window()->active = 0;
  run_frames(1);
  EXPECT_TRUE(quit_game);
  current_window()->active = 1;
  quit_word = 0;
}

TEST_F(LoopTest, OutOfSyncTextsAreReportedAndDrawn) {
  ErrorCapture errors;
  game.game_turn = 41;
  game.header.network_flags = kNetworkGame;
  // Two human players whose checksum bytes of the previous turn differ.
  game.players[1].flags = kPlayerInUse;
  game.players[1].packet_slot = 1;
  game.packets[0].checksum = 1;
  game.packets[1].checksum = 2;
  run_frames(1);
  // The turn resynchronises at once, which clears the bit before the frame's warnings;
  // with no peer the resynchronisation fails, and its report is the shared buffer's last
  // text after the out-of-sync one.
  EXPECT_TRUE(errors.saw("Unable to send compressed file size to player 1"));
  EXPECT_STREQ(packet_message, "Unable to send compressed file size to player 1");
  EXPECT_EQ(game.header.network_flags & kOutOfSync, 0);
  EXPECT_FALSE(errors.saw("OUT OF SYNC (GameTurn 42)"));
  // The seed bit is raised during the turn, after the packets were compared.
  game.players[1].flags = 0;
  init_thing_tables();
  Thing* creature = alloc_thing();
  ASSERT_NE(creature, nullptr);
  creature->thing_class = kThingCreature;
  add_thing_to_class_list(*creature, thing_class_list(kThingCreature));
  const ThingUpdateFunction saved = thing_update_table[kThingCreature];
  thing_update_table[kThingCreature] = [](Thing&) {
    game.header.network_flags |= kSeedOutOfSync;
    return 1;
  };
  run_frames(1);
  thing_update_table[kThingCreature] = saved;
  EXPECT_TRUE(errors.saw("SEED OUT OF SYNC (GameTurn 43)"));
  EXPECT_FALSE(errors.saw("OUT OF SYNC (GameTurn 43)"));
}

TEST_F(LoopTest, HighModePictureSitsInTheMiddle) {
  ASSERT_EQ(set_screen_mode(MODE_640_480_8, 640, 480, nullptr, 1, 0), 1);
  game.players[0].view_width = 640;
  game.players[0].view_height = 400;
  game.players[0].current_camera = 0;
  game.players[0].view_mode = kViewIsometric;
  Camera& camera = game.players[0].cameras[0];
  camera = Camera{};
  camera.x = camera.y = 128 * 256;
  camera.view_mode = kViewIsometric;
  camera.pitch = -266;
  camera.zoom = 10000;
  KySetGraphicsWindow(0, 0, 640, 400);
  // Every triangle marks the view window's first 16 pixels.
  const DisplayRasteriser saved = display_rasteriser;
  display_rasteriser.triangle = [](const TriangleVertex&, const TriangleVertex&, const TriangleVertex&) {
    std::memset(polygon_target.buffer, 15, 16);
  };
  run_frames(1);
  display_rasteriser = saved;
  const auto* frame = host::null::display_frame();
  ASSERT_NE(frame, nullptr);
  // window row 0 is shown at row 40
  auto at = [&](int x, int y) { return frame->pixels[size_t(y) * 640 + size_t(x)]; };
  EXPECT_EQ(at(0, 39), 0);
  EXPECT_EQ(at(0, 40), 15);
  EXPECT_EQ(at(15, 40), 15);
  EXPECT_EQ(at(16, 40), 0);
}

TEST_F(LoopTest, EndOfLevelCleansUp) {
  Thing* t = alloc_thing();
  ASSERT_NE(t, nullptr);
  map_set_first_thing(game.map[5], 77);
  game.header.flags18 |= kLensMemoryAvailable;
  game.header.lens_kind_in_use = 3;
  leave_level = true;
  KyFileHandle h = KyFileOpen("packets.tmp", 0);
  ASSERT_GE(h, 0);
  game.packet_recording.file_open = 1;
  game.packet_recording.file_handle = static_cast<uint32_t>(h);
  end_level_cleanup();
  EXPECT_FALSE(leave_level);
  EXPECT_EQ(map_first_thing(game.map[5]), 0u);
  EXPECT_EQ(uint16_t(game.free_things.used), 0u);
  EXPECT_EQ(game.packet_recording.file_open, 0);
  EXPECT_EQ(uint32_t{game.packet_recording.file_handle}, 0u);
  EXPECT_EQ(KyFileClose(h), -1);  // already closed
  EXPECT_EQ(game.header.flags18 & kLensMemoryAvailable, 0) << "the lens buffers are freed";
  EXPECT_EQ(game.header.lens_kind_in_use, 0);
}

// A possessed creature's lens needs its buffers in every game, not only in one started
// without the front end; a game that arrives with them (a loaded one) keeps them.
TEST_F(LoopTest, EnteringALevelGivesTheLensesTheirBuffersOnce) {
  eyelens_free_memory();
  game.header.flags12 = 0;
  game.header.load_slot = 0xFF;
  enter_level();
  EXPECT_NE(game.header.flags18 & kLensMemoryAvailable, 0);
  const int allocations = lens_allocation_count();
  enter_level();
  EXPECT_EQ(lens_allocation_count(), allocations);
  eyelens_free_memory();
}

TEST_F(StartupTest, OuterLoopStartsTheLevelAndRecordsItsStartTime) {
  packet_file::set_quit_turn(2);
  game.header.flags12 |= kStartWithoutFrontEnd;  // start without the front end
  game.header.next_level = 1;
  host::null::fake_clock_advance(5000);
  ASSERT_EQ(set_screen_mode(MODE_320_200_8, 320, 200, nullptr, 2, 0), 1);
  // The level's dungeon view is drawn, so the textures it draws with are loaded.
  ASSERT_NE(setup_game_data(), 0);
  setup_colour_tables(palette_buffer, texture_page);
  const int allocations = lens_allocation_count();
  uint32_t start = host::null::fake_clock_now();
  game_loop();
  const uint32_t end = host::null::fake_clock_now();
  EXPECT_TRUE(quit_game);
  // the mode switch re-initialises the lens buffers, which entering the level keeps
  EXPECT_EQ(lens_allocation_count(), allocations + 1);
  const uint8_t* dungeon = reinterpret_cast<const uint8_t*>(&game.dungeons[0]);
  uint32_t recorded;
  std::memcpy(&recorded, dungeon + 4663 - (5388 - variant::kDungeonSize), 4);
  // The screen-mode switch before the level takes its time.
  EXPECT_GE(recorded, start);
  EXPECT_LE(recorded, end);
}

}  // namespace
