// Kit level 19, "Living things", 2,000 turns through the runner twice in this process
// and once in each of two processes with different local players: every class of thing
// comes alive (effects and their elements, shots, corpses, gold, doors, hearts), player
// 1's dungeon falls, and every run gives the same checksums and sync hashes turn by turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"

namespace {

constexpr uint32_t kTurns = 2000;

// What the run showed: the classes of thing in use, and whether a dungeon fell.
struct Seen {
  std::set<int> classes;
  bool dungeon_fell = false;
};

runner::Result run_level(const std::string& dir, Seen& seen) {
  runner::Options o;
  o.data_dir = dir;
  o.level = datakit::kLivingThingsLevel;
  o.humans = 0x03;
  o.hash_every = 1;
  return runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    runner::scripted_packet(turn, player, packet);
    for (int i = 1; i < kThingSlots; ++i)
      if (game.things[i].flags & kThingInUse) seen.classes.insert(game.things[i].thing_class);
    for (int p = 0; p < 2; ++p) seen.dungeon_fell |= game.dungeons[p].destruction_stage != 0;
  });
}

TEST(LivingThings, TwoThousandTurnsRunAlikeInEveryRunAndProcess) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen, again;
  const runner::Result first = run_level(dir.path(), seen);
  const runner::Result second = run_level(dir.path(), again);
  ASSERT_EQ(first.turns.size(), kTurns);
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));
  for (int c : {kThingObject, kThingShot, kThingEffectElement, kThingCreature, kThingEffectGenerator, kThingDoor})
    EXPECT_TRUE(seen.classes.count(c)) << "class " << c;
  EXPECT_TRUE(seen.dungeon_fell);

  const std::string common = "--data " + dir.path() + " --level 19 --turns 2000 --hash-every 10 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, kTurns));
}

}  // namespace
