// Game actions: the table of actions with their power gates, parameter checks and
// results, on a small map of claimed floor, earth and lava.
#include "kernel/game_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/game_config.h"
#include "creatures/imptool.h"
#include "creatures/spells.h"
#include "kernel/thing_create.h"
#include "kernel/kernel_fixture.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "rooms/MAGIC.h"
#include "tools/datakit/map_builder.h"
#include "world/SLAB.h"

namespace {

class GameActions : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    ASSERT_EQ(datakit::build_ascii_map(game, {"#######", "#cc.=~#", "#######"},
                                       {"", " 00", ""}),
              "");
    for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
    set_room_cost(kRoomTreasureKind, 50);
    give_gold(0, 100);
  }
  static constexpr int kRoomTreasureKind = 2;
  static void set_room_cost(int kind, int16_t cost) {
    auto* row = reinterpret_cast<uint8_t*>(&game.game_config.values[kind]);
    std::memcpy(row, &cost, 2);  // value 1, the low half
  }
  static void give_gold(int player, int32_t gold) {
    game.dungeons[player].total_gold = gold;
    game.dungeons[player].reserve_gold = gold;
  }
  static int cell(int slab) { return slab * 3 + 1; }
};

TEST_F(GameActions, RefusalsChangeNothing) {
  struct Case {
    int player;
    uint16_t action, level, x, y, param;
  } cases[] = {
      {0, 0, 0, 4, 4, 0},                   // no such action
      {0, 27, 0, 4, 4, 0},                  // no such action
      {0, 29, 0, 4, 4, 0},                  // beyond the table
      {0, 1, 0, 4, 4, 0},                   // GA_NONE
      {0, 4, 0, 4, 4, 0},                   // imp power not held
      {7, 17, 0, 0, 0, 3},                  // no such player
      {0, 14, 0, 255, 4, 0},                // cell off the map
      {0, 6, 9, 4, 4, 0},                   // level above 8
      {0, 21, 0, 4, 4, 9999},               // speed on no creature
      {0, 18, 0, static_cast<uint16_t>(cell(1)), 4, 2},  // trap without a crate
  };
  game.dungeons[0].power_count[kPowerSpeed] = 1;
  game.dungeons[0].power_count[kPowerSight] = 1;
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&game), reinterpret_cast<uint8_t*>(&game) + sizeof game);
  for (const Case& c : cases) {
    EXPECT_EQ(execute_game_action(c.player, c.action, c.level, c.x, c.y, c.param, 0), 0) << c.action;
    EXPECT_TRUE(std::memcmp(before.data(), &game, sizeof game) == 0) << c.action;
  }
  ErrorCapture errors;
  execute_game_action(0, 27, 0, 4, 4, 0, 0);
  EXPECT_TRUE(errors.saw("UNKNOWN GAME ACTION -27"));
}

TEST_F(GameActions, TagTurnsLavaAndWaterIntoPathAndTagsEarth) {
  EXPECT_EQ(execute_game_action(0, 14, 0, cell(4), cell(1), 0, 0), 1);
  EXPECT_EQ(pv(slab_at(4, 1).slab), 10);
  EXPECT_EQ(slab_owner(slab_at(4, 1)), 0);
  EXPECT_EQ(execute_game_action(0, 13, 0, cell(5), cell(1), 0, 0), 1);
  EXPECT_EQ(pv(slab_at(5, 1).slab), 10);
  EXPECT_EQ(execute_game_action(0, 14, 0, cell(3), cell(1), 0, 0), 1);
  EXPECT_EQ(imp_task_count(0), 1);
  EXPECT_EQ(execute_game_action(0, 14, 0, cell(3), cell(1), 0, 0), 0);  // tagged already
}

TEST_F(GameActions, BuildRoomPaysExactlyOrRefuses) {
  const int idx = execute_game_action(0, 16, 0, cell(1), cell(1), 0, kRoomTreasureKind);
  EXPECT_GT(idx, 0);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 50);
  give_gold(0, 49);
  EXPECT_EQ(execute_game_action(0, 15, 0, cell(2), cell(1), 0, kRoomTreasureKind), 0);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 49);
  EXPECT_EQ(pv(slab_at(2, 1).room), 0);
}

TEST_F(GameActions, BuildRoomWithoutAFreeRecordGoesUnpaid) {
  for (int r = 1; r < kRoomSlots; ++r) game.rooms[r].flags |= kRoomInUse;
  EXPECT_EQ(execute_game_action(0, 15, 0, cell(1), cell(1), 0, kRoomTreasureKind), 0);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 100);
}

// With every record in use a slab can still join a room of its kind beside it, and is
// paid for like any other.
TEST_F(GameActions, BuildRoomJoiningARoomWithoutAFreeRecordPays) {
  const int idx = execute_game_action(0, 16, 0, cell(1), cell(1), 0, kRoomTreasureKind);
  ASSERT_GT(idx, 0);
  give_gold(0, 100);
  for (int r = 1; r < kRoomSlots; ++r) game.rooms[r].flags |= kRoomInUse;
  EXPECT_EQ(execute_game_action(0, 15, 0, cell(2), cell(1), 0, kRoomTreasureKind), idx);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 50);
}

TEST_F(GameActions, SimpleWritesAndFixedResults) {
  EXPECT_EQ(execute_game_action(0, 17, 0, 0, 0, 3, 0), 1);
  EXPECT_EQ(pv(game.dungeons[0].tendencies), 3);
  game.dungeons[0].hold_audience_start_turn = 55;
  EXPECT_EQ(execute_game_action(0, 12, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(pv(game.dungeons[0].hold_audience_start_turn), 0);
  game.dungeons[0].power_count[kPowerHoldAudience] = 1;
  EXPECT_EQ(execute_game_action(0, 24, 0, 0, 0, 0, 0), 0);  // cast, but always 0
}

// The creature and lightning casts ask the dungeon for no power: the cast takes its
// cost and the action gives 1 all the same.
TEST_F(GameActions, CastsOnCreaturesAskForNoPower) {
  game.game_config.values[kRoomConfigRows + 11 * kPowerConfigValues + 11 - 1] = 50;  // speed at level 0 lasts
  Thing* c = create_creature({static_cast<uint16_t>(cell(1) * 256 + 128), static_cast<uint16_t>(cell(1) * 256 + 128), 0},
                             1, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(game.dungeons[0].power_count[kPowerSpeed], 0);
  EXPECT_EQ(execute_game_action(0, 21, 0, 0, 0, c->index, 0), 1);
  EXPECT_GT(get_spell_duration_left(*c, 11), 0);
  EXPECT_EQ(execute_game_action(0, 20, 0, cell(1), cell(1), 0, 0), 1);
}

// A trap placed from a crate is counted, and the placed timer runs as for the tool.
TEST_F(GameActions, PlacedTrapIsCountedAndStartsThePlacedTimer) {
  game.dungeons[0].trap_crates[2] = 1;
  EXPECT_EQ(execute_game_action(0, 18, 0, cell(1), cell(1), 2, 0), 1);
  EXPECT_EQ(pv(game.dungeons[0].trap_crates[2]), 0);
  EXPECT_EQ(pv(game.dungeons[0].traps_placed), 1);
  EXPECT_EQ(pv(game.dungeons[0].placed_timer), 192);
}

TEST_F(GameActions, DoorsNeedAPlaceAndAKnownModel) {
  // A claimed path between rock, without a door crate, takes no door; model 9 is no door.
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&game), reinterpret_cast<uint8_t*>(&game) + sizeof game);
  EXPECT_EQ(execute_game_action(0, 19, 0, cell(1), cell(1), 2, 0), 0);
  EXPECT_EQ(execute_game_action(0, 19, 0, cell(1), cell(1), 9, 0), 0);
  EXPECT_TRUE(std::memcmp(before.data(), &game, sizeof game) == 0);
}

}  // namespace
