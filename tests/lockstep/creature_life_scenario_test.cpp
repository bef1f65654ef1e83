// Kit level 7 through the runner's real turn: two creatures more come through the
// entrance, all take lairs, sleep and eat, and are paid from the reserve on the first pay
// day; the second finds the reserve empty, and unpaid they grow very annoyed and leave
// through the entrance. A hero party from the gate then goes for the heart. Two runs, and
// two processes with different local players, agree on every turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/combat_choice.h"
#include "creatures/creature_states.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"

namespace {

constexpr int kLevel = 7;
constexpr uint32_t kTurns = 3000;
constexpr int kGaoler = 0;
constexpr uint8_t kVeryAnnoyed = 0x02;

// The realm at one turn, before that turn's update.
struct Snapshot {
  int creatures = 0, with_lair = 0, owed = 0, very_annoyed = 0, gold = -1;
};

struct Seen {
  std::set<int> arrived, slept, ate, left, present;
  int first_very_annoyed = -1;
  int first_hero = -1;
  Snapshot at[5];  // turns 600, 1200, 1400, 2100, 2999
  bool leader_fights_heart = false;
  int leader_slabs_from_heart = -1;
  int32_t leader_combat_distance = -1;
  int heart_health_at_first_hero = 0, heart_health_at_end = 0;
};
constexpr uint32_t kSnapshotTurns[5] = {600, 1200, 1400, 2100, 2999};

void look(uint32_t turn, Seen& s) {
  Snapshot now;
  std::set<int> present;
  const Dungeon& d = game.dungeons[kGaoler];
  const Thing& heart = game.things[d.heart_thing];
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    const Person* p = person_of(t);
    if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature || p == nullptr) continue;
    if (t.owner == kHeroPlayer) {
      if (s.first_hero < 0) {
        s.first_hero = static_cast<int>(turn);
        s.heart_health_at_first_hero = heart.health;
      }
      if (turn == kTurns - 1 && t.state == kStateFightObject) {
        s.leader_fights_heart = fight_target(*p) == heart.index;
        s.leader_slabs_from_heart = std::max(std::abs(t.pos.x - heart.pos.x), std::abs(t.pos.y - heart.pos.y)) / 768;
        s.leader_combat_distance = get_combat_distance(t, heart);
        s.heart_health_at_end = heart.health;
      }
      continue;
    }
    if (t.owner != kGaoler || t.model == kImpKind) continue;
    present.insert(i);
    s.arrived.insert(i);
    ++now.creatures;
    now.with_lair += p->lair_room != 0;
    now.owed += p->owed_pay;
    if (p->anger_flags & kVeryAnnoyed) {
      ++now.very_annoyed;
      if (s.first_very_annoyed < 0) s.first_very_annoyed = static_cast<int>(turn);
    }
    if (t.state == kStateSleep) s.slept.insert(i);
    if (t.state == kStateEatInGarden || t.state == kStateEating) s.ate.insert(i);
  }
  for (int i : s.present)
    if (!present.count(i)) s.left.insert(i);
  s.present = present;
  now.gold = d.total_gold;
  for (int k = 0; k < 5; ++k)
    if (turn == kSnapshotTurns[k]) s.at[k] = now;
}

runner::Result run_scenario(const std::string& dir, Seen& seen) {
  runner::Options o;
  o.data_dir = dir;
  o.level = kLevel;
  o.hash_every = 1;
  o.clock_start_ms = 1000;
  return runner::run(o, kTurns, [&](uint32_t turn, int, Packet&) { look(turn, seen); });
}

TEST(CreatureLifeScenario, CreaturesArriveLiveGoUnpaidAndLeaveThenHeroesGoForTheHeart) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen;
  const runner::Result first = run_scenario(dir.path(), seen);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.turns.size(), kTurns);

  // Two placed on the map, two more through the entrance; each has a lair, nobody is paid yet.
  EXPECT_EQ(seen.arrived.size(), 4u);
  EXPECT_EQ(seen.at[0].creatures, 4);
  EXPECT_EQ(seen.at[0].with_lair, 4);
  EXPECT_EQ(seen.at[0].gold, 100);
  // The first pay day (turn 650) is paid out of the reserve, which it empties.
  EXPECT_EQ(seen.at[1].creatures, 4);
  EXPECT_EQ(seen.at[1].owed, 0);
  EXPECT_EQ(seen.at[1].gold, 0);
  EXPECT_EQ(seen.at[1].very_annoyed, 0);
  // The second (turn 1300) is forfeited: every creature is very annoyed, then leaves.
  EXPECT_GE(seen.first_very_annoyed, 1300);
  EXPECT_EQ(seen.at[2].very_annoyed, 4);
  EXPECT_EQ(seen.at[3].creatures, 0);
  EXPECT_EQ(seen.left.size(), 4u);
  EXPECT_EQ(seen.slept.size(), 4u);
  EXPECT_GE(seen.ate.size(), 1u);
  // The party comes out of the gate at turn 1800 and its leader fights the heart.
  EXPECT_EQ(seen.first_hero, 1801);
  EXPECT_TRUE(seen.leader_fights_heart);
  EXPECT_GE(seen.leader_slabs_from_heart, 0);
  EXPECT_LE(seen.leader_slabs_from_heart, 1);
  // The heart is wide: the leader strikes from a melee position measured from its edge, not
  // its centre, and the heart loses health.
  EXPECT_GE(seen.leader_combat_distance, 156);
  EXPECT_LE(seen.leader_combat_distance, 284);
  EXPECT_LT(seen.heart_health_at_end, seen.heart_health_at_first_hero);

  Seen again;
  const runner::Result second = run_scenario(dir.path(), again);
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));

  // Two machines of a network game, each with its own local player, clock and seed.
  const std::string common = "--data " + dir.path() + " --level 7 --turns 2200 --hash-every 1 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, 2200u));
}

}  // namespace
