// The first-person scenario of the runner: player 0 sees the game through a possessed
// creature for most of it, drawn every turn, while player 1 keeps the dungeon view.
#include <gtest/gtest.h>

#include <algorithm>

#include "creatures/creature_kinds.h"
#include "core/records/creature_stats.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"

namespace {

TEST(FirstPersonScenario, PlayerZeroLooksThroughACreatureForMostOfTheGame) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 2;
  o.humans = 3;
  o.grant_all_powers = true;
  o.draw = true;
  uint32_t possessed = 0, dungeon_view = 0;
  const runner::Result r = runner::run(o, 2000, [&](uint32_t turn, int player, Packet& packet) {
    if (player == 0) {  // once a turn: the script also answers for the other human
      possessed += game.players[0].view_type == 2;
      dungeon_view += game.players[1].view_type == 1;
    }
    runner::first_person_packet(turn, player, packet);
  });
  ASSERT_TRUE(r.started);
  ASSERT_EQ(r.turns.size(), 2000u);
  EXPECT_GT(possessed, 1500u);
  EXPECT_EQ(dungeon_view, 2000u);
}

// On kit level 18 the first creature player 0 possesses stands in lava: steered about
// until it burns, it leaves only the gold it carried, not a flood of pots that fills
// the thing slots.
TEST(FirstPersonScenario, ACreatureSteeredUntilItBurnsSpillsOnlyItsOwnGold) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 18;
  o.grant_all_powers = true;
  uint32_t possessed = 0, most_objects = 0;
  const runner::Result r = runner::run(o, 600, [&](uint32_t turn, int player, Packet& packet) {
    if (player == 0) {
      possessed += game.players[0].view_type == 2;
      most_objects = std::max<uint32_t>(most_objects, uint32_t(game.thing_lists[kListObjects].count));
    }
    runner::first_person_packet(turn, player, packet);
  });
  ASSERT_TRUE(r.started);
  ASSERT_EQ(r.turns.size(), 600u);
  EXPECT_GT(possessed, 300u);
  ASSERT_FALSE(r.table.empty());
  EXPECT_LT(r.table[0].creatures, 2);  // the burning creature is gone
  EXPECT_LT(most_objects, 100u);
  EXPECT_EQ(r.reports, 0);
}

// Kit level 12 gives player 0 the creatures that see through a lens (the runner has no
// lens memory, so the lens itself is the frame fuzz harness's and the eyelens tests').
TEST(MapAndLensScenario, PlayerZeroFadesThroughTheMapAndPossessesLensCreatures) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 12;
  o.humans = 3;
  o.grant_all_powers = true;
  o.draw = true;
  uint32_t in_map = 0, possessed = 0, lens = 0, fading = 0;
  const runner::Result r = runner::run(o, 960, [&](uint32_t turn, int player, Packet& packet) {
    if (player == 0) {
      const Player& p = game.players[0];
      in_map += p.view_type == 4;
      possessed += p.view_type == 2;
      const Thing& controlled = game.things[p.controlled_thing % kThingSlots];
      lens += p.view_type == 2 && creature_stats_of(controlled.model).lens_effect != 0;
      fading += p.map_fade_progress > 0 && p.map_fade_progress < 32;
    }
    runner::map_and_lens_packet(turn, player, packet);
  });
  ASSERT_TRUE(r.started);
  ASSERT_EQ(r.turns.size(), 960u);
  EXPECT_GT(in_map, 200u);
  EXPECT_GT(possessed, 200u);
  EXPECT_GT(lens, 200u);
  EXPECT_GT(fading, 8u);
}

}  // namespace
