// The base build's saved games, language text, level list and creature data: its own
// file names, its shorter game structure, its own continue file beside the expansion's,
// and the creature data text's places moved with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/creature_data.h"
#include "kernel/game_support.h"
#include "kernel/program_directory_fixture.h"
#include "kernel/saved_games.h"
#include "kernel/startup_fixture.h"
#include "gui/level_list.h"
#include "kernel/thing_delete.h"
#include "support/temp_dir.h"

namespace {

using BaseBuild = ProgramDirectoryTest;

TEST_F(BaseBuild, SavesUnderTheBaseNames) {
  std::memset(&game, 0, sizeof game);
  free_all_structures();
  set_save_catalogue_entry(game.save_catalogue, 2, "base");
  ASSERT_EQ(save_game(2), 1);
  EXPECT_EQ(read("SAVE/GAME0002.SAV").size(), 1382437u);
  EXPECT_EQ(read("SAVE/SAVE.CAT").size(), 136u);
  EXPECT_FALSE(exists("SAVE/XP1G0002.SAV"));
  game.game_turn = 5;
  ASSERT_EQ(load_game(2), 1);
  EXPECT_EQ(uint32_t{game.game_turn}, 0u);
}

// The base build keeps its progress under its own name; the expansion's continue file is
// neither read, renamed nor written over.
TEST_F(BaseBuild, KeepsItsContinueFileBesideTheExpansions) {
  const std::string expansion(1382458, '\x07');
  write("SAVE/CONTINUE.SAV", expansion);
  EXPECT_EQ(read_continue_level(), -1);
  EXPECT_EQ(save_continue_game(3, 1), 1382437);
  EXPECT_EQ(read_continue_level(), 3);
  EXPECT_EQ(read("SAVE/GAMECONT.SAV").size(), 1382437u);
  EXPECT_EQ(read("SAVE/CONTINUE.SAV"), expansion);
  EXPECT_FALSE(exists("SAVE/CONTINUE.BAD"));
}

// A continue file this build wrote under the shared name before it had its own goes on.
TEST_F(BaseBuild, ContinuesFromItsFileUnderTheSharedName) {
  std::memset(&game, 0, sizeof game);
  ASSERT_EQ(save_continue_game(5, 1), 1382437);
  std::filesystem::rename(path("SAVE/GAMECONT.SAV"), path("SAVE/CONTINUE.SAV"));
  EXPECT_EQ(read_continue_level(), 5);
  EXPECT_EQ(read("SAVE/GAMECONT.SAV").size(), 1382437u);
  EXPECT_FALSE(exists("SAVE/CONTINUE.SAV"));
}

TEST(BaseBuildCreatureData, PlacesFollowTheShorterStructure) {
  std::memset(&game, 0, sizeof game);
  const char text[] = "GAME\t1\t1000\nGAME\t31\t0x\nGAME\t31\t258\nGAME\t33\t9\nCREATURE\t3\t7\n";
  read_creature_data_text(text, sizeof text - 1);
  EXPECT_EQ(+game.level_values.gold_per_hoard, 1000);
  EXPECT_EQ(+game.armageddon.delay, 9);  // row 33 opens the Armageddon block
  EXPECT_EQ(+game.creature_stats[3].main_job, 7);
  EXPECT_EQ(game.packet_recording[1351312 - 1351299], 2);  // low byte of row 31
}

// Extra levels are the expansion's: a level won here leaves no record of them behind.
TEST(BaseBuildWin, WritesNoExtraLevelCompletionFile) {
  TempDir dir;
  dir.enter();  // where the completion file would go
  std::filesystem::create_directories(dir / "SAVE");
  std::memset(&game, 0, sizeof game);
  free_all_structures();
  local_player_number = 0;
  Player& p = game.players[0];
  p.flags = kPlayerInUse;
  p.kind = kPlayerKindGaoler;
  game.level_campaign.current_level = 7;
  set_player_as_won(p);
  EXPECT_EQ(+p.victory_state, kVictoryWon);
  EXPECT_FALSE(std::filesystem::exists(dir / "SAVE/XLVCOMP.DAT"));
}

}  // namespace

// The base build reads its language text and level list under its own names, beside
// the expansion's files of one installation.
TEST_F(StartupTest, ReadsItsOwnLanguageTextAndLevelList) {
  auto put = [&](const char* rel, const std::string& bytes) {
    std::ofstream(dir_ / rel, std::ios::binary) << bytes;
  };
  put("DATA/TEXT.DAT", std::string("base text\0", 10));
  put("DATA/XP1TEXT.DAT", std::string("expansion text\0", 15));
  put("LEVELS/LEVELS.TXT", "7,2,10,10,Base\r\n\r\n");
  put("LEVELS/XP1LEV.TXT", "9,2,10,10,Expansion\r\n\r\n");
  load_text_strings();
  EXPECT_STREQ(text_strings[0], "base text");
  ASSERT_EQ(KyDataLoadAll(vres256_load_files_minimal), 0);
  EXPECT_EQ(parse_level_name_file(), 1);
  EXPECT_EQ(+level_entries[0].level, 7);
  free_text_strings();
}
