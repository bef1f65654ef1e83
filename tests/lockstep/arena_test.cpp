// Kit level 14, "Arena", through the runner: duels in closed pits fought by the real
// turn from the creatures' own sight of each other, with no input but player 0's
// imprison tendency. Two runs, two processes and a game saved mid-fight and loaded
// again all agree turn by turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/creature_states.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "kernel/saved_games.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"

namespace {

constexpr uint32_t kTurns = 900;

// One duellist, found on its start slab before the first turn.
struct Duellist {
  int slab_x = 0, slab_y = 0, owner = 0;
  uint16_t index = 0;
  uint32_t created = 0;
  int first_fight = -1;  // the turn it was first seen in combat
  int fled = -1;         // ... first seen fleeing
  int knocked_out = -1;  // ... first seen unconscious
  int gone = -1;         // ... its thing first seen freed (or reused)
};

bool is_same(const Duellist& d) {
  const Thing& t = game.things[d.index];
  return d.index != 0 && (t.flags & kThingInUse) && t.thing_class == kThingCreature && t.creation_turn == d.created;
}

void find(Duellist& d) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == d.owner &&
        t.pos.x / 768 == d.slab_x && t.pos.y / 768 == d.slab_y) {
      d.index = static_cast<uint16_t>(i);
      d.created = t.creation_turn;
    }
  }
}

void look(int turn, Duellist& d) {
  if (d.gone >= 0) return;
  if (!is_same(d)) {
    d.gone = turn;
    return;
  }
  const Thing& t = game.things[d.index];
  const int state = t.state == kStateMoveToPosition ? t.pending_state : t.state;
  if (state == kStateInCombat && d.first_fight < 0) d.first_fight = turn;
  if (state == kStateFlee && d.fled < 0) d.fled = turn;
  if (t.state == kStateUnconscious && d.knocked_out < 0) d.knocked_out = turn;
}

struct Arena {
  Duellist melee[2], knockout[2], ranged[2], flee[2];  // [0] player 0's, [1] player 1's
  int shots = 0;                                       // shots in flight, summed over the turns
  int fighting = 0;                                    // duellists in combat at the last look
  std::vector<Duellist*> all() {
    return {&melee[0], &melee[1], &knockout[0], &knockout[1], &ranged[0], &ranged[1], &flee[0], &flee[1]};
  }
  Arena() {
    const datakit::ArenaPlaces p;
    melee[0] = {p.melee_pit[0], p.melee_pit[1], 0};
    melee[1] = {p.melee_pit[0] + 1, p.melee_pit[1], 1};
    knockout[0] = {p.knockout_pit[0], p.knockout_pit[1], 0};
    knockout[1] = {p.knockout_pit[0] + 1, p.knockout_pit[1], 1};
    ranged[0] = {p.ranged_hall[0], p.ranged_hall[1], 0};
    ranged[1] = {p.ranged_hall[2], p.ranged_hall[3], 1};
    flee[0] = {p.flee_ground[0], p.flee_ground[1], 0};
    flee[1] = {p.flee_ground[2], p.flee_ground[3], 1};
  }
  void look_at(int turn) {
    fighting = 0;
    for (Duellist* d : all()) {
      look(turn, *d);
      fighting += is_same(*d) && game.things[d->index].state == kStateInCombat;
    }
    for (int i = 1; i < kThingSlots; ++i)
      shots += (game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingShot;
  }
};

// Extra work of the local machine before a turn (after its packet is written).
using BeforeTurn = std::function<void(uint32_t turn)>;

runner::Result run_arena(const std::string& dir, Arena& arena, uint32_t turns, const BeforeTurn& before = nullptr) {
  runner::Options o;
  o.data_dir = dir;
  o.level = datakit::kArenaLevel;
  o.humans = 0x03;
  o.hash_every = 1;
  return runner::run(o, turns, [&](uint32_t turn, int player, Packet& packet) {
    packet.action = 0;
    packet.param1 = packet.param2 = 0;
    packet.control_bits = 0;
    packet.flag_byte = 0;
    // Player 0 takes its beaten enemies prisoner; player 1 kills them.
    if (turn == 0 && player == 0) set_packet_action(packet, PCKT_TOGGLE_TENDENCY, 1, 0);
    if (player != 0) return;
    if (turn == 0)
      for (Duellist* d : arena.all()) find(*d);
    arena.look_at(static_cast<int>(turn));
    if (before) before(turn);
  });
}

void expect_same_turns(const runner::Result& a, size_t from_a, const runner::Result& b, size_t from_b, size_t count) {
  ASSERT_GE(a.turns.size(), from_a + count);
  ASSERT_GE(b.turns.size(), from_b + count);
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(a.turns[from_a + i].things_checksum, b.turns[from_b + i].things_checksum) << i;
    ASSERT_EQ(a.turns[from_a + i].sync_hash, b.turns[from_b + i].sync_hash) << i;
  }
}

class ArenaTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(runner::write_kit_data(dir_.path()), ""); }
  TempDir dir_;
};

TEST_F(ArenaTest, DuelsEndInDeathsAKnockOutAndAFlightAndTwoRunsAgree) {
  Arena arena;
  const runner::Result result = run_arena(dir_.path(), arena, kTurns);
  ASSERT_TRUE(result.started);
  ASSERT_EQ(result.turns.size(), kTurns);
  EXPECT_EQ(result.reports, 0);
  for (Duellist* d : arena.all()) ASSERT_NE(d->index, 0) << d->slab_x << "," << d->slab_y;

  // Blades: the weak one of player 0 is killed, as player 1 takes no prisoners.
  EXPECT_GE(arena.melee[0].first_fight, 0);
  EXPECT_GT(arena.melee[0].gone, 0);
  EXPECT_EQ(arena.melee[0].knocked_out, -1);
  EXPECT_EQ(arena.melee[1].gone, -1);
  // Player 0 has a prison and the tendency: its beaten enemy is knocked out instead.
  EXPECT_GT(arena.knockout[1].knocked_out, 0);
  EXPECT_EQ(arena.knockout[1].gone, -1);
  EXPECT_EQ(arena.knockout[0].gone, -1);
  // Casters shoot across the water until the weaker one dies.
  EXPECT_GT(arena.shots, 0);
  EXPECT_GT(arena.ranged[0].gone, 0);
  EXPECT_EQ(arena.ranged[1].gone, -1);
  // A caster that flees from other kinds runs first; cornered in its pit it turns and
  // fights, and beats the blade.
  EXPECT_GE(arena.flee[0].fled, 0);
  EXPECT_GT(arena.flee[0].first_fight, arena.flee[0].fled);
  EXPECT_GT(arena.flee[1].knocked_out, 0);

  Arena again;
  const runner::Result second = run_arena(dir_.path(), again, kTurns);
  expect_same_turns(result, 0, second, 0, kTurns);
  EXPECT_EQ(again.melee[0].gone, arena.melee[0].gone);
}

// A load rebuilds the navigation and every creature plans its route afresh, so the game
// does not go on byte for byte as an unbroken one would; it goes on the same way on
// every machine, and the fights it holds are fought to their end.
TEST_F(ArenaTest, AGameSavedMidFightLoadsAndEveryRunGoesOnAlike) {
  constexpr uint32_t kSaveTurn = 100, kLoadTurn = 137, kTotal = 700;
  struct Run {
    Arena arena;
    int fighting_at_save = 0;
    runner::Result result;
  };
  auto run = [&](Run& r) {
    Arena at_save;
    r.result = run_arena(dir_.path(), r.arena, kTotal, [&](uint32_t turn) {
      if (turn == kSaveTurn) {
        r.fighting_at_save = r.arena.fighting;
        at_save = r.arena;
        EXPECT_EQ(save_game(0), 1);
      }
      if (turn == kLoadTurn) {
        EXPECT_EQ(load_game(0), 1);
        r.arena = at_save;  // what is seen from here on follows the loaded game
      }
    });
  };
  Run first, second;
  run(first);
  run(second);
  EXPECT_GE(first.fighting_at_save, 4);
  expect_same_turns(first.result, 0, second.result, 0, kTotal);
  EXPECT_GT(first.arena.melee[0].gone, static_cast<int>(kLoadTurn));
  EXPECT_GT(first.arena.ranged[0].gone, static_cast<int>(kLoadTurn));
}

TEST_F(ArenaTest, TwoMachinesWithDifferentLocalPlayersAgree) {
  const std::string common = "--data " + dir_.path() + " --level 14 --turns 500 --hash-every 5 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, 500));
}

}  // namespace
