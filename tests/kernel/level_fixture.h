#pragma once
// Levels started the way the program starts them: the program is started once per test
// suite on a demo data directory (switches, fonts, set-up's data loads), and every test
// begins from the structure that set-up left, cleared as the level start clears it
// before it loads a level's files, with the kit's level files written afresh (tests
// damage them).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/null/display_null.h"
#include "host/null/fake_clock.h"
#include "host/null/input_null.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "tests/support/error_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/datakit/demo.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"

class LevelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    ASSERT_EQ(datakit::write_demo_directory(dir_->path()), "");
    dir_->enter();  // the creature data text is read from the current directory
    host::null::fake_clock_install(1000);
    // Escape on the next frame, as a player skips the legal screen.
    host::null::input_script(host::null::display_frames_shown() + 1, host::null::key_message(0x01, false, false));
    if (datakit::start_program(dir_->path())) set_up_ = std::make_unique<GameStructure>(game);
    levels_fresh_ = true;
  }

  static void TearDownTestSuite() {
    if (set_up_) {
      end_level_cleanup();
      datakit::end_program();
    }
    set_up_.reset();
    host::null::fake_clock_uninstall();
    dir_.reset();
  }

  void SetUp() override {
    ASSERT_NE(set_up_, nullptr) << "the program's set-up failed on the demo data";
    if (!levels_fresh_) {
      ASSERT_EQ(datakit::write_kit_levels(dir_->path()), "");
    }
    levels_fresh_ = false;
    clear_game();
  }

  // The level (if any) ended as the program ends it, and the structure back to what
  // set-up left, cleared for a level's files.
  static void clear_game() {
    end_level_cleanup();
    std::memcpy(&game, set_up_.get(), sizeof game);
    clear_level_state();
    local_player_number = 0;
    game_kind = kGameKindOnePlayer;
  }

  // The level's files read from a directory.
  static LevelFileSet read_set(const std::string& levels, int level) {
    LevelFileSet set;
    read_level_file_set(levels, level, set);
    return set;
  }

  static TempDir& data_dir() { return *dir_; }
  static std::string levels_dir() { return *dir_ / "LEVELS"; }

 private:
  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<GameStructure> set_up_;
  static inline bool levels_fresh_ = false;  // as written with the data directory
};
