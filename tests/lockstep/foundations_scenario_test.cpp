// Kit level 17, "Foundations", through the runner's real turn with player 0 looking
// through a possessed creature: the fighters walk at each other and battle, the neutral
// creature joins a side, the hero party comes in as a group. Two runs, and two processes
// with different local players (one of them in the first-person view), agree on every
// turn's checksums and synchronised bytes, the creature records among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "creatures/battle.h"
#include "creatures/group.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "support/lockstep_runs.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"

namespace {

constexpr uint32_t kTurns = 1200;

struct Seen {
  std::map<int, Coord3d> start;  // creature thing index -> where it began
  int neutral = 0;               // the neutral creature's thing index
  int neutral_owner_at_end = -1;
  int walked = 0;                // creatures seen 3 slabs or more from where they began
  int largest_group = 0;
  int turns_with_a_battle = 0;
  int turns_possessed = 0;
};

template <typename Visit>
void each_creature(Visit visit) {
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature) visit(i, t);
  }
}

void look(uint32_t turn, Seen& s) {
  if (turn == 0)
    each_creature([&](int i, const Thing& t) {
      s.start[i] = t.pos;
      if (t.owner == kNeutralPlayer) s.neutral = i;
    });
  std::map<int, bool> moved;
  each_creature([&](int i, Thing& t) {
    const auto at = s.start.find(i);
    if (at != s.start.end() && (std::abs(t.pos.x - at->second.x) >= 768 || std::abs(t.pos.y - at->second.y) >= 768))
      moved[i] = true;
    s.largest_group = std::max(s.largest_group, count_group_members(t));
  });
  s.walked = std::max(s.walked, int(moved.size()));
  if (battle_find_first_for_player(0) != 0 || battle_find_first_for_player(1) != 0) ++s.turns_with_a_battle;
  s.turns_possessed += game.players[0].view_type == 2;
  const Thing& n = game.things[s.neutral];
  if (s.neutral != 0 && (n.flags & kThingInUse)) s.neutral_owner_at_end = n.owner;
}

runner::Result run_scenario(const std::string& dir, Seen& seen) {
  runner::Options o;
  o.data_dir = dir;
  o.level = datakit::kFoundationsLevel;
  o.humans = 0x03;
  o.grant_all_powers = true;
  o.hash_every = 1;
  return runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    if (player == 0) look(turn, seen);
    runner::first_person_packet(turn, player, packet);
  });
}

TEST(FoundationsScenario, FightersWalkAndBattleANeutralJoinsHeroesComeAsAGroupAndEveryRunAgrees) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen;
  const runner::Result first = run_scenario(dir.path(), seen);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.turns.size(), kTurns);
  EXPECT_NE(seen.neutral, 0);
  EXPECT_TRUE(seen.neutral_owner_at_end == 0 || seen.neutral_owner_at_end == 1) << seen.neutral_owner_at_end;
  EXPECT_GE(seen.walked, 4);
  EXPECT_GE(seen.largest_group, 3);  // the party of four, or what is left of it
  EXPECT_GT(seen.turns_with_a_battle, 0);
  EXPECT_GT(seen.turns_possessed, int(kTurns) / 2);

  Seen again;
  const runner::Result second = run_scenario(dir.path(), again);
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));

  // Two machines of a network game: player 0's looks through its creature, player 1's
  // keeps the dungeon view; each has its own clock and display seed.
  const std::string common = "--data " + dir.path() + " --level 17 --first-person --turns " + std::to_string(kTurns) +
                             " --hash-every 1 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, kTurns));
}

}  // namespace
