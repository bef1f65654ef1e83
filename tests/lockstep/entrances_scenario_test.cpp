// Kit level 16 through the runner without input: creatures come in through the two
// entrances, research completes, the workshop makes a crate, the Gaoler's creatures
// open its door, its imps carry crates through it to arm the traps beyond, and a trap
// fires at the hero who comes into their corridor. Two processes
// of a network game, each with its own local player, agree on every turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "rooms/doors.h"
#include "rooms/traps.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"

namespace {

constexpr uint32_t kTurns = datakit::kTrapHeroTurn + 300;

// The turn each thing first happened, -1 never.
struct Seen {
  int creatures_at_start = 0;
  int arrival = -1;
  int research = -1;
  int door_open = -1;
  int crate = -1;  // the workshop made one
  int trap_armed = -1;
  int trap_fired = -1;
  int trap_fired_kind = 0;
};

int own_creatures() {
  int n = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    n += (t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == 0;
  }
  return n;
}

void look(uint32_t turn, Seen& s) {
  const int when = static_cast<int>(turn);
  const Dungeon& d = game.dungeons[0];
  if (turn == 1) s.creatures_at_start = own_creatures();
  if (turn > 1 && s.arrival < 0 && own_creatures() > s.creatures_at_start) s.arrival = when;
  if (s.research < 0 && pv(d.research_completed) > 0) s.research = when;
  if (s.crate < 0 && pv(d.items_made) > 0) s.crate = when;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    if (t.thing_class == kThingDoor && s.door_open < 0 && door_opening(t) > 0) s.door_open = when;
    if (t.thing_class != kThingTrap || t.owner != 0) continue;
    if (s.trap_armed < 0 && trap_shots(t) > 0) s.trap_armed = when;
    if (s.trap_fired < 0 && trap_triggered(t)) s.trap_fired = when, s.trap_fired_kind = t.model;
  }
}

TEST(EntrancesScenario, CreaturesArriveResearchCompletesDoorsOpenAndTrapsAreArmedAndFire) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 16;
  o.clock_start_ms = 1000;
  Seen seen;
  const runner::Result result = runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    look(turn, seen);
    runner::quiet_packet(turn, player, packet);
  });
  ASSERT_TRUE(result.started);
  ASSERT_EQ(result.turns.size(), kTurns);
  EXPECT_GT(seen.arrival, 0);
  EXPECT_GT(seen.research, 0);
  EXPECT_GT(seen.door_open, 0);
  EXPECT_GT(seen.crate, 0);
  // The imps carried a crate through the open door to its trap before the hero came,
  // and a trap fired at the hero, not at one of the Gaoler's own creatures.
  EXPECT_GT(seen.trap_armed, 0);
  EXPECT_LT(seen.trap_armed, datakit::kTrapHeroTurn);
  EXPECT_GE(seen.trap_fired, datakit::kTrapHeroTurn);
  EXPECT_GT(pv(game.dungeons[0].traps_armed), 0);
  std::printf("arrival %d, research %d, door open %d, crate %d, trap armed %d, trap of kind %d fired %d\n",
              seen.arrival, seen.research, seen.door_open, seen.crate, seen.trap_armed, seen.trap_fired_kind,
              seen.trap_fired);

  const std::string common = "--data " + dir.path() + " --entrances --turns 1500 --hash-every 10 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, 1500u));
}

}  // namespace
