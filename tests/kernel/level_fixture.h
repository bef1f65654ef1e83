#pragma once
// A data directory with the kit's shared map data and levels, set as both the program
// directory and the installation path, and a cleared game structure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/STRUCTS.h"
#include "kernel/install_config.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "kernel/program_state.h"
#include "tests/support/error_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(datakit::write_shared_map_data(dir_ / "DATA"), "");
    ASSERT_EQ(datakit::write_kit_levels(dir_.path()), "");
    ASSERT_EQ(datakit::write_creature_text_files(dir_.path()), "");
    dir_.enter();  // the creature data text is read from the current directory
    use_directory(dir_.path());
    clear_game();
  }

  static void use_directory(const std::string& path) {
    ASSERT_LT(path.size(), sizeof install_path);
    std::snprintf(install_path, sizeof install_path, "%s", path.c_str());
    std::snprintf(program_directory, sizeof program_directory, "%s", path.c_str());
  }

  // The structure as start-up leaves it before a level: the one-time tables in place.
  static void clear_game() {
    datakit::clear_game_for_level();
    local_player_number = 0;
    game_kind = kGameKindOnePlayer;
  }

  // The level's files read from a directory.
  static LevelFileSet read_set(const std::string& levels, int level) {
    LevelFileSet set;
    read_level_file_set(levels, level, set);
    return set;
  }

  std::string levels_dir() const { return dir_ / "LEVELS"; }

  TempDir dir_;
};
