// Kit level 5 plays its script by itself through the runner: the objective on the first
// turn, a hero party with its leader at action point 1, a tunneller from gate 1 that
// tunnels its way onto PLAYER0's slabs, then the win, after which the script stops.
// Two runs, and two processes with different local players, agree on every turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/group.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "gui/side_panel.h"
#include "world/SLAB.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"

namespace {

constexpr int kScenarioLevel = 5;
constexpr uint32_t kTurns = 360;

struct Seen {
  int objective_turn = -1;
  int party_turn = -1;
  int party_leader_kind = -1;
  int party_members = 0;
  int tunneller_turn = -1;
  int tunneller_target = -1;
  int tunneller_on_player0_turn = -1;
  int won_turn = -1;
  uint8_t win_status_at_win = 0;
  bool status_changed_after_win = false;
};

// What the level shows before the turn's update: each event at the turn it appears.
void look(uint32_t turn, Seen& seen) {
  if (seen.objective_turn < 0 && ingame.objective_text_number == 31) seen.objective_turn = static_cast<int>(turn);
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature || t.owner != 4) continue;
    if (t.model == 6 && seen.party_turn < 0) {
      seen.party_turn = static_cast<int>(turn);
      if (const Thing* leader = get_group_leader(t)) {
        seen.party_leader_kind = leader->model;
        seen.party_members = count_group_members(*leader);
      }
    }
    if (t.model == 8 && seen.tunneller_turn < 0) {
      seen.tunneller_turn = static_cast<int>(turn);
      seen.tunneller_target = hero_target_player(*person_of(t));
    }
    if (t.model == 8 && seen.tunneller_on_player0_turn < 0 && slab_owner(slab_at_cell(t.pos.x >> 8, t.pos.y >> 8)) == 0)
      seen.tunneller_on_player0_turn = static_cast<int>(turn);
  }
  const ScriptTables& tables = game.level_values.script;
  const int win = tables.win_conditions[0];
  if (seen.won_turn < 0 && game.players[0].victory_state == kVictoryWon) {
    seen.won_turn = static_cast<int>(turn);
    seen.win_status_at_win = tables.conditions[win].status;
  } else if (seen.won_turn >= 0 && tables.conditions[win].status != seen.win_status_at_win) {
    seen.status_changed_after_win = true;
  }
}

runner::Result run_scenario(const std::string& dir, Seen& seen) {
  runner::Options o;
  o.data_dir = dir;
  o.level = kScenarioLevel;
  o.hash_every = 1;
  o.clock_start_ms = 1000;
  ingame.objective_text_number = -1;
  return runner::run(o, kTurns, [&](uint32_t turn, int, Packet&) { look(turn, seen); });
}

TEST(ScriptScenario, TheKitLevelPlaysItsScriptWithoutInputAndEveryRunAgrees) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen;
  const runner::Result first = run_scenario(dir.path(), seen);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.turns.size(), kTurns);
  EXPECT_EQ(seen.objective_turn, 2);  // set in turn 1, seen before turn 2
  EXPECT_EQ(seen.party_turn, 41);
  EXPECT_EQ(seen.party_leader_kind, 6);  // the level 4 knight leads the two archers
  EXPECT_EQ(seen.party_members, 3);
  EXPECT_EQ(seen.tunneller_turn, 61);
  EXPECT_EQ(seen.tunneller_target, 0);  // digging toward PLAYER0
  EXPECT_GT(seen.tunneller_on_player0_turn, seen.tunneller_turn);  // and standing on its slabs
  EXPECT_EQ(seen.won_turn, 301);
  EXPECT_EQ(seen.win_status_at_win, kConditionTrueNow | kConditionHasBeenTrue | kConditionFirstTrueNow);
  EXPECT_FALSE(seen.status_changed_after_win);  // the script no longer runs

  Seen again;
  const runner::Result second = run_scenario(dir.path(), again);
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));

  // Two machines of a network game, each with its own local player, clock and seed.
  const std::string common = "--data " + dir.path() + " --level 5 --turns 200 --hash-every 10 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, 200u));
}

// The kit's two-Gaoler levels played alone: the empty second seat has no heart, which
// must not win the level at the first check; alone, the level is won by holding out to
// turn 100,000 (the clock is moved there at turn 400); with a person in that seat the win
// is armed (FLAG7 of PLAYER0) and taken once the rival's heart is gone (at turn 400).
TEST(ScriptScenario, TwoGaolerLevelsAreNotWonByAnEmptySeat) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  for (int level : {3, 4, 11, 12, datakit::kArenaLevel, datakit::kPossessionAndHandLevel, datakit::kLivingThingsLevel}) {
    for (uint8_t humans : {uint8_t{0x01}, uint8_t{0x03}}) {
      runner::Options o;
      o.data_dir = dir.path();
      o.level = level;
      o.humans = humans;
      o.clock_start_ms = 1000;
      int won_turn = -1;
      const bool rival = humans == 0x03;
      const runner::Result r = runner::run(o, 1000, [&](uint32_t turn, int, Packet&) {
        if (won_turn < 0 && game.players[0].victory_state == kVictoryWon) won_turn = int(turn);
        if (turn == 400) {
          if (rival) game.dungeons[1].heart_thing = 0;
          if (!rival) game.game_turn = 100000;
        }
      });
      ASSERT_TRUE(r.started) << level;
      EXPECT_EQ(game.dungeons[0].script_flags[7], rival ? 1 : 0) << level;
      EXPECT_GT(won_turn, 400) << "level " << level;
    }
  }
}

}  // namespace
