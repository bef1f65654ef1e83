// Kit level 6 "Imp works" through the real turn: after the scenario's clicks the imps
// claim the paths, convert the rival's floor, dig the tagged earth (the unrevealed slab
// too), mine the seam into the treasury, leave the trap the level armed as it is, store
// the door crate and carry the book to the library; the fighters leave a rival's body, which the
// imps take to the graveyard, and knock out another, whom they take to the prison. Two
// runs, and two processes of a network game with other local players, clocks and
// display seeds, agree on every turn, whether they keep the light maps or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/creature_states.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "rooms/traps.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"
#include "world/SLAB.h"
#include "support/lockstep_runs.h"

namespace {

constexpr int kLevel = 6;
constexpr uint32_t kTurns = 4000;

// The first turn (before its update) each piece of work is seen done; -1 never.
struct Seen {
  int paths_claimed = -1;
  int rival_floor_converted = -1;
  int earth_dug = -1;
  int unrevealed_dug = -1;
  int gold_in_treasury = -1;
  int trap_armed = -1;
  int door_crate_stored = -1;
  int book_stored = -1;
  int body_in_graveyard = -1;
  int foe_knocked_out = -1;
  int captive_in_prison = -1;
  int32_t treasury_before = 0;  // the treasury's total on the turn before
};

int slab_kind_at(int x, int y) { return slab_at(uint32_t(x), uint32_t(y)).slab; }
int slab_owner_at(int x, int y) { return slab_owner(slab_at(uint32_t(x), uint32_t(y))); }
bool open_floor(int x, int y) { return slab_kind_at(x, y) == 10 || slab_kind_at(x, y) == 11; }

bool in_room_of_kind(const Thing& t, int kind) {
  const Room* room = room_at_thing_position(t);
  return room != nullptr && room->kind == kind && room->owner == 0;
}

template <typename Test>
bool any_thing(Test test) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && test(t)) return true;
  }
  return false;
}

void mark(int& at, bool done, uint32_t turn) {
  if (at < 0 && done) at = static_cast<int>(turn);
}

void look(uint32_t turn, Seen& s) {
  const Dungeon& d = game.dungeons[0];
  mark(s.paths_claimed, slab_kind_at(14, 3) == 11 && slab_kind_at(15, 4) == 11 && slab_owner_at(15, 4) == 0, turn);
  mark(s.rival_floor_converted, slab_owner_at(18, 10) == 0 && slab_owner_at(20, 10) == 0, turn);
  mark(s.earth_dug, open_floor(3, 2) && open_floor(9, 2), turn);
  mark(s.unrevealed_dug, open_floor(3, 1), turn);
  // Pay days take from the treasury, so what is seen is gold brought in after mining.
  mark(s.gold_in_treasury, open_floor(5, 1) && pv(d.gold_mined) > 0 && d.total_gold > s.treasury_before, turn);
  s.treasury_before = d.total_gold;
  mark(s.trap_armed, any_thing([](const Thing& t) {
         return t.thing_class == kThingTrap && trap_shots(t) != 0 && trap_shots(t) == trap_kind_shots(t.model);
       }), turn);
  mark(s.door_crate_stored, any_thing([](const Thing& t) {
         return t.thing_class == kThingObject && t.model == 106 && in_room_of_kind(t, kRoomWorkshop);
       }), turn);
  mark(s.book_stored, any_thing([](const Thing& t) {
         return t.thing_class == kThingObject && t.model == 12 && in_room_of_kind(t, kRoomResearch);
       }), turn);
  mark(s.body_in_graveyard, any_thing([](const Thing& t) {
         return t.thing_class == kThingDeadCreature && in_room_of_kind(t, kRoomGraveyard);
       }), turn);
  mark(s.foe_knocked_out, any_thing([](const Thing& t) {
         return t.thing_class == kThingCreature && t.owner == 1 && t.state == kStateUnconscious;
       }), turn);
  mark(s.captive_in_prison, any_thing([](const Thing& t) {
         return t.thing_class == kThingCreature && t.owner == 1 && in_room_of_kind(t, kRoomPrison);
       }), turn);
}

// With a save path the run saves its end, and so keeps the light maps that a run which
// never draws, saves or dumps leaves alone.
runner::Result run_scenario(const std::string& dir, Seen& seen, uint32_t turns, const std::string& save_path = "") {
  runner::Options o;
  o.data_dir = dir;
  o.level = kLevel;
  o.hash_every = 1;
  o.clock_start_ms = 1000;
  if (!save_path.empty()) {
    o.save_turn = static_cast<int32_t>(turns);
    o.save_path = save_path;
  }
  return runner::run(o, turns, [&](uint32_t turn, int player, Packet& packet) {
    look(turn, seen);
    runner::imp_works_packet(turn, player, packet);
  });
}

TEST(ImpWorks, TheImpsDoEveryJobOfTheKitLevelAndEveryRunAgrees) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen;
  const runner::Result first = run_scenario(dir.path(), seen, kTurns);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.turns.size(), kTurns);
  const int tagged_by = 4 + 2 * 11;  // the scenario's last click
  EXPECT_GT(seen.unrevealed_dug, tagged_by);
  EXPECT_GT(seen.earth_dug, tagged_by);
  EXPECT_GT(seen.gold_in_treasury, tagged_by);
  EXPECT_GT(seen.paths_claimed, 0);
  EXPECT_GT(seen.rival_floor_converted, 0);  // allied one way only
  // The level's trap holds its kind's shots from the start; no imp arms it again.
  EXPECT_EQ(seen.trap_armed, 0);
  EXPECT_EQ(pv(game.dungeons[0].traps_armed), 0);
  EXPECT_GT(seen.door_crate_stored, 0);
  EXPECT_GT(seen.book_stored, 0);
  EXPECT_GT(seen.body_in_graveyard, 0);
  EXPECT_GT(seen.foe_knocked_out, 0);
  EXPECT_GT(seen.captive_in_prison, seen.foe_knocked_out);
  EXPECT_EQ(pv(game.dungeons[0].imp_task_length), 0);  // every tag dug and the list trimmed

  // The light maps are no part of the game: kept or not, the same game is played.
  Seen again;
  const runner::Result second = run_scenario(dir.path(), again, kTurns, dir.path() + "/end.sav");
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));
  EXPECT_EQ(again.trap_armed, seen.trap_armed);

  // Two machines of a network game, each with its own local player, clock and seed.
  const std::string common = "--data " + dir.path() + " --level 6 --imps --turns " + std::to_string(kTurns) +
                             " --hash-every 50 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, kTurns));
}

// A game saved while the imps are at work loads in fresh processes, with other clocks
// and display seeds, that play on alike turn by turn to the same end. (Against the
// unbroken game it differs from the first turn: the route mesh lies outside the saved
// structure and a load rebuilds it whole, where play had built it step by step.)
TEST(ImpWorks, AGameSavedMidWorkPlaysOnAlikeInEveryProcessThatLoadsIt) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  constexpr int kSaveTurn = 300;
  const std::string saved = dir.path() + "/mid_work.sav";
  const RunnerOutput before = run_runner_program(
      GH_RUNNER, "--data " + dir.path() + " --level 6 --imps --turns " + std::to_string(kSaveTurn) +
                     " --clock 1000 --save " + std::to_string(kSaveTurn) + " " + saved);
  ASSERT_EQ(before.status, 0);
  const std::string common = "--data " + dir.path() + " --imps --hash-every 1 --turns 900 --load " + saved;
  auto a = std::async(std::launch::async, [&] { return run_runner_program(GH_RUNNER, common + " --clock 5 --display-seed 1"); });
  auto b = std::async(std::launch::async,
                      [&] { return run_runner_program(GH_RUNNER, common + " --clock 9999 --display-seed 777 --nosound"); });
  const RunnerOutput la = a.get(), lb = b.get();
  ASSERT_EQ(la.status, 0);
  ASSERT_EQ(la.turns.size(), 900u);
  EXPECT_EQ(la.turns.front().rfind(std::to_string(kSaveTurn) + " ", 0), 0u);  // numbering goes on
  EXPECT_EQ(first_difference(la.turns, lb.turns), la.turns.size());
  EXPECT_EQ(la.players, lb.players);
}

}  // namespace
