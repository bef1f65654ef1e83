#pragma once
// Start-up on the in-memory host: the demo data kit in a temporary directory that is
// also the current directory, the fake clock, and every program value the start-up
// and the loop keep put back between tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/FRONTEND.h"
#include "host/null/fake_clock.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/startup_report.h"
#include "core/STRUCTS.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/install_config.h"
#include "kernel/level_start.h"
#include "kernel/local_input.h"
#include "kernel/thing_delete.h"
#include "platform/Kymem.h"
#include "platform/platform_fixture.h"
#include "render/frame_drawing.h"
#include "render/eyelens.h"
#include "support/temp_dir.h"
#include "tools/datakit/demo.h"

inline void reset_program_values() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  quit_game = false;
  leave_level = false;
  sound_off = false;
  local_player_number = 0;
  game_kind = 0;
  memory_class = 16;
  minimal_files_loaded = false;
  frontend_state = kFrontNone;
  frame_state = {};
  eyelens_free_memory();
  frame_rate = {};
  previous_frame_end = 0;
  set_heap_allocator(nullptr);
  game.program_values.turns_per_second = 20;
  packet_file::set_quit_turn(-1);
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_platform();
    reset_program_values();
    std::string error = datakit::write_demo_directory(dir_.path());
    ASSERT_EQ(error, "");
    dir_.enter();
    std::snprintf(program_directory, sizeof program_directory, "%s", dir_.path().c_str());
    std::snprintf(install_path, sizeof install_path, "%s", dir_.path().c_str());
    host::null::fake_clock_install(1000);
  }
  void TearDown() override {
    game_shutdown();
    host::null::fake_clock_uninstall();
    reset_platform();
    reset_program_values();
  }

  // Runs game_main as the program would, from the demo directory.
  int run_main(std::vector<std::string> switches) {
    words_.clear();
    words_.push_back(dir_.path() + "/gloomhold_xp");
    for (auto& s : switches) words_.push_back(s);
    std::vector<char*> argv;
    for (auto& w : words_) argv.push_back(w.data());
    return game_main(int(argv.size()), argv.data());
  }

  // As run_main, but the level starts without the front end (header +12 bit 1, level
  // 1) and quits at the given turn.
  int run_level_directly(std::vector<std::string> switches, int32_t quit_turn) {
    words_.clear();
    words_.push_back(dir_.path() + "/gloomhold_xp");
    for (auto& s : switches) words_.push_back(s);
    std::vector<char*> argv;
    for (auto& w : words_) argv.push_back(w.data());
    const int started = game_start(int(argv.size()), argv.data());
    if (started == kStartReady) {
      game.header.flags12 |= kStartWithoutFrontEnd;
      game.header.next_level = 1;
      packet_file::set_quit_turn(quit_turn);
      game_loop();
    }
    game_end();
    return startup_report::exit_status();
  }

  TempDir dir_;
  std::vector<std::string> words_;
};
