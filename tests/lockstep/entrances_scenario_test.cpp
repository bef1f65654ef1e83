// Kit level 16 through the runner without input: creatures come in through the two
// entrances, research completes, the workshop makes a crate, the Gaoler's creatures
// open its door, and a trap beyond it, armed since the level started, fires at the hero
// who comes into their corridor. Two processes
// of a network game, each with its own local player, agree on every turn.
// The lava trap turns its own slab to lava, which burns the trap within the same turn,
// so its firing shows as the armed trap gone and lava where it stood.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/records/slab_map.h"
#include "rooms/doors.h"
#include "rooms/traps.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"
#include "world/SLAB.h"

namespace {

constexpr uint32_t kTurns = datakit::kTrapHeroTurn + 300;

struct ArmedTrap {
  int index, model;
  uint32_t sx, sy;
};

// Whether an armed lava trap seen last turn has since burnt in the lava of its firing.
bool consumed_by_its_firing(const ArmedTrap& a) {
  const Thing& t = game.things[a.index];
  const bool same_trap = (t.flags & kThingInUse) && t.thing_class == kThingTrap && t.model == a.model;
  return a.model == kTrapLava && !same_trap && slab_at(a.sx, a.sy).slab == kSlabLava;
}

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
  std::vector<ArmedTrap> armed;  // the Gaoler's armed traps at the last look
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
  for (const ArmedTrap& a : s.armed)
    if (s.trap_fired < 0 && consumed_by_its_firing(a)) s.trap_fired = when, s.trap_fired_kind = a.model;
  s.armed.clear();
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    if (t.thing_class == kThingDoor && s.door_open < 0 && door_opening(t) > 0) s.door_open = when;
    if (t.thing_class != kThingTrap || t.owner != 0) continue;
    if (s.trap_armed < 0 && trap_shots(t) > 0) s.trap_armed = when;
    if (trap_shots(t) > 0) s.armed.push_back({i, t.model, uint32_t(t.pos.x >> 8) / 3, uint32_t(t.pos.y >> 8) / 3});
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
  // The traps were armed as the level started, and a trap fired at the hero, not at
  // one of the Gaoler's own creatures before it came.
  EXPECT_EQ(seen.trap_armed, 0);
  EXPECT_GE(seen.trap_fired, datakit::kTrapHeroTurn);
  std::printf("arrival %d, research %d, door open %d, crate %d, trap armed %d, trap of kind %d fired %d\n",
              seen.arrival, seen.research, seen.door_open, seen.crate, seen.trap_armed, seen.trap_fired_kind,
              seen.trap_fired);

  const std::string common = "--data " + dir.path() + " --entrances --turns 1500 --hash-every 10 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, 1500u));
}

}  // namespace
