// The one-time tables of start-up and the small initialisers of the level start.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/GameStructure.h"
#include "core/key_bindings.h"
#include "kernel/INITS.h"
#include "tests/support/error_capture.h"
#include "world/SLAB.h"

namespace {

// Runs the start-up and level-start initialisers and checks the tables and records they leave
// behind. The tests share the global game structure, so the fixture zeroes it before each one;
// tables outside it, such as random_offsets and key_name_table, are not reset here. A test that
// tries several cases zeroes game again itself, because an earlier repair or setting would
// otherwise carry over. ErrorCapture gathers the reports, which lets a test check both the mended
// value and the message.
class Inits : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(&game, 0, sizeof game); }
};

TEST_F(Inits, RandomOffsetsAreAlwaysTheSameAndWithinRange) {
  init_random_offsets();
  // The second call writes into the same global table, so the first result has to be copied out to
  // be compared.
  int32_t first[kRandomOffsets];
  std::memcpy(first, random_offsets, sizeof first);
  init_random_offsets();
  EXPECT_EQ(std::memcmp(first, random_offsets, sizeof first), 0);
  // A table left all zero would pass both the repeat and the range checks; this catches it.
  bool differ = false;
  for (int32_t v : random_offsets) {
    EXPECT_GE(v, -63);
    EXPECT_LE(v, 63);
    differ |= v != random_offsets[0];
  }
  EXPECT_TRUE(differ);
}

TEST_F(Inits, KeyNamesAndViewGraphicsFollowTheirTables) {
  init_key_name_table();
  // The index is the keyboard scan code, with 128 added for extended keys (right arrow: 77 + 128 =
  // 205). Letters are stored as negated ASCII, so A, 65, gives -65.
  EXPECT_EQ(key_name_table[30], -65);   // A
  EXPECT_EQ(key_name_table[44], -90);   // Z
  EXPECT_EQ(key_name_table[59], 515);   // F1
  EXPECT_EQ(key_name_table[205], 530);  // extended right arrow
  EXPECT_EQ(key_name_table[1], 0);
  init_view_graphic_tables();
  EXPECT_EQ(dungeon_view_graphic[0], 1);
  EXPECT_EQ(first_person_graphic[1], 0);
  EXPECT_EQ(dungeon_view_graphic[1], -1);
  // Every graphic named in one table names its counterpart back in the other.
  for (int g = 0; g < kViewGraphics; ++g)
    if (dungeon_view_graphic[g] >= 0) {
      // Entries of -1 have no counterpart and must be skipped before they are used as an index.
      // For example 0 names 1, and 1 names 0 back.
      EXPECT_EQ(first_person_graphic[dungeon_view_graphic[g]], g);
    }
}

TEST_F(Inits, ObjectModelSettingsMarkTheHeart) {
  init_object_model_settings();
  for (int m = 0; m < kObjectModels; ++m)
    EXPECT_EQ(game.settings.object_models[m].heart, m == 5 ? 1 : 0) << m;
  const ObjectModelSettings heart = game.settings.object_models[5];
  EXPECT_EQ(int{heart.light_radius}, 3584);
  EXPECT_EQ(game.settings.object_models[109].shot_shield, 1);
  EXPECT_EQ(game.settings.object_models[134].light_intensity, 62);
}

// Both offsets count bytes from the start of one creature's stats record, so they depend on its
// exact layout.
struct StatFix {
  const char* report;
  int offset;
  uint8_t value;
  int check_offset;
  uint8_t expected;
};

TEST_F(Inits, CreatureStatsAreRepairedOneFaultAtATime) {
  const StatFix fixes[] = {
      {"XLS - Creature:3 No LairSize But Heal Requirment - Fixing", 9, 50, 9, 0},
      {"XLS - Creature:3 SleepSlab & SleepExperience = 0 - Fixing", 25, 12, 25, 0},
      {"XLS - Creature:3 Invalid GrowUp - Fixing", 79, 31, 79, 0},
      {"XLS - Creature:3 Rebirth Invalid - Fixing", 215, 11, 215, 0},
      {"XLS - Creature:3 Instance Level For Not Used Spell 2 - Fixing", 139, 4, 139, 0},
  };
  for (const StatFix& f : fixes) {
    SCOPED_TRACE(f.report);
    // With all else zero, the poked byte is the only fault, which the count of exactly one report
    // relies on.
    std::memset(&game, 0, sizeof game);
    reinterpret_cast<uint8_t*>(&game.creature_stats[3])[f.offset] = f.value;
    ErrorCapture errors;
    fix_creature_stats();
    EXPECT_TRUE(errors.saw(f.report));
    EXPECT_EQ(errors.all().size(), 1u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&game.creature_stats[3])[f.check_offset], f.expected);
  }
  // An instance slot in use learnt at level 0 is learnt at level 1.
  std::memset(&game, 0, sizeof game);
  // Index 4 is reported as slot 5, since the message counts from 1.
  game.creature_stats[7].learned_instances[4] = 9;
  ErrorCapture errors;
  fix_creature_stats();
  EXPECT_TRUE(errors.saw("XLS - Creature:7 Instance Level For Slot 5 Invalid - Fixing"));
  EXPECT_EQ(game.creature_stats[7].instance_levels[4], 1);
}

TEST_F(Inits, CreatureScoresScaleToTheStrongestKind) {
  // Health rises with the kind, so the highest kind filled is the strongest and its last level
  // reaches 200.
  for (int k = 1; k < kCreatureKinds - 1; ++k) game.creature_stats[k].health = static_cast<int16_t>(10 * k);
  ErrorCapture errors;
  compute_creature_scores();
  EXPECT_EQ(game.level_values.creature_scores[30][9], 200);
  EXPECT_LT(game.level_values.creature_scores[1][0], game.level_values.creature_scores[1][9]);
  EXPECT_TRUE(errors.all().empty());
  // With every stat zero there is no strongest creature to scale to.
  std::memset(&game, 0, sizeof game);
  compute_creature_scores();
  EXPECT_TRUE(errors.saw("CREATURES HAVE NO SCORE"));
}

TEST_F(Inits, FloorVariantsStandOnlyOnTheirSlabKinds) {
  game.slab_map[0].slab = 12;  // lava takes 1
  game.slab_map[1].slab = 0;   // rock refuses 1
  game.slab_map[2].slab = 51;  // a bridge takes 2
  game.slab_map[3].slab = 12;  // lava refuses 2
  std::vector<uint8_t> wlb(kSlabCount, 0);
  wlb[0] = 1;
  wlb[1] = 1;
  wlb[2] = 2;
  wlb[3] = 2;
  ErrorCapture errors;
  load_map_wlb_from(&wlb);
  // Each slab that holds a variant of another kind is reported as it is mended.
  int muddled = 0;
  // Counts only this message, adding 1 for each match; slabs 1 and 3 make the two.
  for (const ReportedError& r : errors.all()) muddled += r.message == "WLB file is muddled - Fixing";
  EXPECT_EQ(muddled, 2);
  EXPECT_EQ(slab_floor_variant(game.slab_map[0]), 1);
  EXPECT_EQ(slab_floor_variant(game.slab_map[1]), 0);
  EXPECT_EQ(slab_floor_variant(game.slab_map[2]), 2);
  EXPECT_EQ(slab_floor_variant(game.slab_map[3]), 0);
}

}  // namespace
