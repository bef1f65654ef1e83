#include "kernel/creature_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "creatures/instances.h"
#include "creatures/shot_model.h"
#include "core/GameStructure.h"
#include "core/model_tables.h"
#include "rooms/research.h"
#include "program_directory_fixture.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tools/datakit/creature_text.h"

namespace {

// Offsets of the expansion build's game structure, which the tests link.
uint32_t read_at(uint32_t offset, int bytes) {
  auto* p = reinterpret_cast<const uint8_t*>(&game) + offset;
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}
constexpr uint32_t kStats = 1359990;
uint32_t stat(int kind, uint32_t offset, int bytes) { return read_at(kStats + 230 * kind + offset, bytes); }

// The door kinds' health is a static table that DOOR lines change: put it back.
struct DoorHealthGuard {
  DoorHealthGuard() {
    for (int k = 0; k < kDoorKinds; ++k) saved[k] = door_health(k, 0);
  }
  ~DoorHealthGuard() {
    for (int k = 0; k < kDoorKinds; ++k) set_door_health(k, saved[k]);
  }
  int16_t saved[kDoorKinds];
};

struct CreatureDataText : ::testing::Test {
  DoorHealthGuard doors;
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
  }
  void read(const std::string& text) { read_creature_data_text(text.data(), static_cast<int32_t>(text.size())); }
};

TEST_F(CreatureDataText, GameRowsTakeTheSecondNumberOnly) {
  read("GAME\t1\t1000\t5\nGAME\t58\t70000\nGAME\t31\t0x1FF\nGAME\t31\t511\nGAME\t4\t300\n");
  EXPECT_EQ(read_at(1370451, 2), 1000u);
  EXPECT_EQ(read_at(1370453, 2), 0u);  // the 5 goes nowhere
  EXPECT_EQ(read_at(1377124, 4), 70000u);
  EXPECT_EQ(read_at(64857, 4), 70000u);  // row 58 lands in both places
  EXPECT_EQ(read_at(1370473, 2), 511u);
  EXPECT_EQ(read_at(1351312, 1), 0xFFu);  // low byte of row 31, copied at the end
  EXPECT_EQ(read_at(1370712, 1), 300u & 0xFF);  // truncated to its width
}

TEST_F(CreatureDataText, KeywordsMatchByTheirComparedLength) {
  read("MAGICAL\t3\t7\t8\nGame\t1\t99\nGAMES\t2\t42\nRESEARCH_ROOMY\t5\t100\nINSTANTLY\t2\t11\n");
  EXPECT_EQ(read_at(1367418 + 76 * 3, 4), 7u);
  EXPECT_EQ(read_at(1367418 + 76 * 3 + 4, 4), 8u);
  EXPECT_EQ(power_config_value(game.game_config, 3, 2), 8);
  EXPECT_EQ(power_cost(game.game_config, 3, 0), 7);
  EXPECT_EQ(read_at(1370451, 2), 0u);  // mixed case is no keyword
  EXPECT_EQ(read_at(1370455, 2), 42u);
  ASSERT_EQ(game.dungeons[0].research_count, 1);
  EXPECT_EQ(instance_info[2].time, 11);
}

TEST_F(CreatureDataText, CreatureRowFieldsAndAngle) {
  std::string line = "CREATURE\t5";
  for (int field = 1; field <= 130; ++field) line += "\t" + std::to_string(field == 43 ? 90 : field * 3);
  read(line + "\n");
  EXPECT_EQ(stat(5, 0, 2), 3u);            // field 1
  EXPECT_EQ(stat(5, 206, 2), 12u);         // field 4
  EXPECT_EQ(stat(5, 83, 2), 512u);         // field 43: 90 degrees
  EXPECT_EQ(stat(5, 38 + 4 * 9, 4), 120u);  // field 40
  EXPECT_EQ(stat(5, 147, 1), 213u);        // field 71
  EXPECT_EQ(stat(5, 219, 1), 366u & 0xFF);  // field 122
  EXPECT_EQ(stat(5, 6, 1), 330u & 0xFF);    // field 110
  EXPECT_EQ(stat(4, 0, 2), 0u);            // other rows untouched
  // Fields 107 and 108 and the gaps of the row are written by nothing.
  for (uint32_t b = 87; b < 117; ++b) EXPECT_EQ(stat(5, b, 1), 0u) << b;
}

TEST_F(CreatureDataText, NegativeDegreesTruncateTowardsZero) {
  std::string line = "CREATURE\t1";
  for (int field = 1; field <= 43; ++field) line += field == 43 ? "\t-1" : "\t0";
  read(line + "\n");
  EXPECT_EQ(static_cast<int16_t>(stat(1, 83, 2)), -5);  // -2048 / 360
}

TEST_F(CreatureDataText, NumbersAndSeparators) {
  // Runs of tabs are one separator; blanks lead a number; other characters end it.
  read("GAME\t\t\t2\t\t  -7x\nGAME\t3\tabc\nBLOCK\t1\t+250\r\nSPELL\t2\t\t\n");
  EXPECT_EQ(static_cast<int16_t>(read_at(1370455, 2)), -7);
  EXPECT_EQ(read_at(1370457, 2), 0u);  // no digits give 0
  EXPECT_EQ(read_at(1370397 + 2, 2), 250u);
  EXPECT_EQ(read_at(71897 + 8, 4), 0u);  // a trailing tab starts no field
}

TEST_F(CreatureDataText, SectionsLandInTheirTables) {
  read(
      "ROOM\t16\t500\t70000\n"
      "TRAP\t6\t1\t2\t3\t4\t5\t6\n"
      "DOOR\t4\t10\t20\t30\t400\n"
      "HEALTH\t6\t77\nHEALTH\t0\t12\n"
      "SHOT\t29\t100\t-20\t300\t9\n"
      "INSTANCE\t47\t1\t2\t3\t4\t5\t6\t1\t99\n"
      "BLOCK\t8\t1234\n"
      "SPELL\t29\t-1\n");
  EXPECT_EQ(read_at(1367350 + 64, 2), 500u);
  EXPECT_EQ(read_at(1367350 + 66, 2), 70000u & 0xFFFF);
  EXPECT_EQ(room_config_value(game.game_config, 16, 1), 500);
  EXPECT_EQ(room_config_value(game.game_config, 16, 2), 70000 & 0xFFFF);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(read_at(71657 + 120 + 4 * k, 4), k + 1);
  EXPECT_EQ(read_at(71657 + 140, 4), 0u);  // the sixth value is dropped
  EXPECT_EQ(read_at(71797 + 80, 4), 10u);
  EXPECT_EQ(read_at(71797 + 84, 4), 20u);
  EXPECT_EQ(read_at(71797 + 88, 4), 0u);
  EXPECT_EQ(read_at(71797 + 96, 4), 30u);
  EXPECT_EQ(door_health(4, 0), 400);
  EXPECT_EQ(door_health(4, 1), 400);
  EXPECT_EQ(read_at(1371064, 2), 77u);
  EXPECT_EQ(read_at(1371055, 2), 12u);
  EXPECT_EQ(shot_model[29].lifetime, 100);
  EXPECT_EQ(shot_model[29].damage, -20);
  EXPECT_EQ(shot_model[29].speed, 300);
  EXPECT_EQ(instance_info[47].reset_time_possessed, 6);
  EXPECT_EQ(instance_info[47].reveals, 1);
  EXPECT_EQ(read_at(1370397 + 16, 2), 1234u);
  EXPECT_EQ(read_at(71897 + 116, 4), 0xFFFFFFFFu);
}

TEST_F(CreatureDataText, ResearchLinesAddToEveryPlayerInOrder) {
  read("RESEARCH_ROOM\t2\t100\nRESEARCH_MAGIC\t3\t200\nRESEARCH_ROOM\t4\t300\n");
  for (int p = 0; p < kPlayerCount; ++p) {
    ASSERT_EQ(game.dungeons[p].research_count, 3);
    EXPECT_EQ(research_entry(game.dungeons[p], 0).kind, 2);
    EXPECT_EQ(research_entry(game.dungeons[p], 0).item, 2);
    EXPECT_EQ(research_entry(game.dungeons[p], 1).kind, 1);
    EXPECT_EQ(research_entry(game.dungeons[p], 1).cost, 200);
    EXPECT_EQ(research_entry(game.dungeons[p], 2).item, 4);
  }
}

TEST_F(CreatureDataText, RowsOutsideTheTablesAreIgnored) {
  ErrorCapture errors;
  std::memset(&game, 0xEE, sizeof game);
  auto before = std::make_unique<uint8_t[]>(sizeof game);
  std::memcpy(before.get(), &game, sizeof game);
  read(
      "GAME\t80\t1\nGAME\t-1\t1\nHEALTH\t3\t9\nHEALTH\t7\t9\nCREATURE\t32\t1\t2\nCREATURE\t-1\t5\n"
      "ROOM\t17\t1\nMAGIC\t20\t1\nTRAP\t7\t1\nDOOR\t5\t1\t2\t3\t4\nBLOCK\t9\t1\nSPELL\t30\t1\n"
      "INSTANCE\t48\t1\nSHOT\t30\t1\nRESEARCH_ROOM\t17\t1\nRESEARCH_MAGIC\t-2\t1\nGAME\t10\t5\n"
      "UNKNOWN\t1\t2\n\n\t\t\n");
  // Only the copy of row 31's low byte may change, and it copies the same value.
  EXPECT_EQ(std::memcmp(before.get(), &game, sizeof game), 0);
  // GAME and HEALTH rows outside theirs are unused rows, passed over silently as GAME 10
  // and HEALTH 3 are; the other tables' stray rows are reported.
  EXPECT_EQ(errors.all().size(), 12u);
}

TEST_F(CreatureDataText, NulEndsALineAndTheLastLineNeedsNoLineFeed) {
  static const char kText[] = "GAME\t1\t12\0\tjunk\nGAME\t2\t34";
  std::string text(kText, sizeof kText - 1);
  read(text);
  EXPECT_EQ(read_at(1370451, 2), 12u);
  EXPECT_EQ(read_at(1370455, 2), 34u);
}

// The data kit's text, read from data\creature.txt in the current directory.
class CreatureDataFile : public ProgramDirectoryTest {
 protected:
  DoorHealthGuard doors;
  void SetUp() override {
    ProgramDirectoryTest::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::memset(&game, 0, sizeof game);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    ProgramDirectoryTest::TearDown();
  }
  std::filesystem::path previous_;
};

TEST_F(CreatureDataFile, DataKitTextFillsEveryTable) {
  ASSERT_EQ(datakit::write_creature_text_files(dir_.string()), "");
  ErrorCapture errors;
  ASSERT_EQ(load_creature_data(), 1);
  EXPECT_TRUE(errors.all().empty());
  for (int kind = 1; kind < 32; ++kind) {
    const CreatureStats& s = game.creature_stats[kind];
    EXPECT_EQ(+s.health, datakit::creature_text_value(kind, 5));
    EXPECT_EQ(+s.eye_height, datakit::creature_text_value(kind, 44));
    EXPECT_EQ(+s.max_turn_rate, datakit::creature_text_value(kind, 43) * 2048 / 360);
    EXPECT_EQ(+s.experience_for_level[9], static_cast<uint32_t>(datakit::creature_text_value(kind, 40)));
    EXPECT_EQ(+s.instance_levels[0], datakit::creature_text_value(kind, 62));
    EXPECT_EQ(+s.anger_eating, datakit::creature_text_value(kind, 119));
  }
  EXPECT_EQ(+game.level_values.gold_per_hoard, datakit::creature_text_game_value(1));
  EXPECT_EQ(game.dungeons[0].research_count, 15 + 18);
  EXPECT_EQ(shot_model[29].speed, 24 + 58);
  EXPECT_EQ(+game.settings.doors[4].values[4], 600);  // value 3 of DOOR lands at +16

  ASSERT_EQ(datakit::write_creature_text_files(dir_.string()), "");
  load_ceiling_table();
  for (int n : {0, 15, 16, 591}) EXPECT_EQ(ceiling_table[n], datakit::ceiling_table_value(n)) << n;
}

TEST_F(CreatureDataFile, MissingOrTooLargeTextIsRefused) {
  ErrorCapture errors;
  EXPECT_EQ(load_creature_data(), 0);
  EXPECT_TRUE(errors.saw("Cannot load XLS file"));
  write("DATA/creature.txt", std::string(kCreatureDataBufferBytes, '\n'));
  EXPECT_EQ(load_creature_data(), 0);
  EXPECT_TRUE(errors.saw("Cannot load XLS file, scratch too small"));
  write("DATA/creature.txt", "GAME\t1\t77\n" + std::string(kCreatureDataBufferBytes - 12, ' '));
  EXPECT_EQ(load_creature_data(), 1);  // one byte under the limit
  EXPECT_EQ(+game.level_values.gold_per_hoard, 77);
}

TEST(CeilingTable, SeparatorsMixAndTokensStopAtThree) {
  std::string text = "1,2 3\n4\r\n\t5,,  600\n-7,12345,8";
  int n = read_ceiling_text(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
  ASSERT_EQ(n, 9);
  const uint16_t expected[9] = {1, 2, 3, 4, 5, 600, static_cast<uint16_t>(-7), 123, 8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ceiling_table[i], expected[i]) << i;
}

TEST(CeilingTable, StopsAfter592Entries) {
  std::string text;
  for (int i = 0; i < 600; ++i) text += std::to_string(i % 1000) + " ";
  int n = read_ceiling_text(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
  EXPECT_EQ(n, 592);
  EXPECT_EQ(ceiling_table[591], 591);
}

}  // namespace

namespace {

// The GAME rules write into the block of program values; the values the program keeps
// there (frame skipping, pacing, the intro switch, the sound options) lie clear of them.
TEST_F(CreatureDataText, GameRulesLeaveTheProgramValuesAlone) {
  ProgramValues& v = game.program_values;
  v.skip_frames = 3;
  v.turns_per_second = 20;
  v.no_intro = 1;
  std::memset(v.audio_options, 0x5A, sizeof v.audio_options);
  std::string text = datakit::creature_data_text();
  for (int row = 1; row <= 74; ++row)  // every rule set, all bits on
    text += "GAME\t" + std::to_string(row) + "\t-1\n";
  read(text);
  EXPECT_EQ(pv(v.skip_frames), 3);
  EXPECT_EQ(pv(v.turns_per_second), 20);
  EXPECT_EQ(v.no_intro, 1);
  for (uint8_t b : v.audio_options) EXPECT_EQ(b, 0x5A);
}

}  // namespace
