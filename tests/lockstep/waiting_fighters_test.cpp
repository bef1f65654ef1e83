// "Four realms" played by its computers and a clicking player: the creatures fight, and
// those waiting their turn at an enemy hop about; every creature on the map stays open to
// attack, none marked as taken off the map while it stands on it.
#include <gtest/gtest.h>

#include <string>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"

namespace {

constexpr int kFourRealms = 8;
constexpr uint32_t kTurns = 5000;

TEST(WaitingFighters, NoCreatureOnTheMapIsMarkedAsTakenOffIt) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = kFourRealms;
  int first_marked = -1, fights = 0;
  const runner::Result r = runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    runner::scripted_packet(turn, player, packet);
    if (player != 0) return;
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& t = game.things[i];
      if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature) continue;
      const Person* p = person_of(t);
      fights += p != nullptr && p->combat_flags != 0;
      const bool on_map = (t.flags & kThingInMapwho) && !(t.flags & kThingInLimbo);
      if (on_map && (t.move_flags & kMoveCarriedOff) && first_marked < 0) first_marked = int(turn);
    }
  });
  ASSERT_EQ(r.turns.size(), kTurns);
  EXPECT_GT(fights, 0);
  EXPECT_EQ(first_marked, -1) << "a creature on the map marked as taken off it at turn " << first_marked;
}

}  // namespace
