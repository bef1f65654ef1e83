// Kit level 10, "Rooms", through the runner and the real turn: the loaded rooms' measures;
// then player 0's hand drops one creature into each of eight rooms and each takes up the
// room's work; lairs are made, chickens hatch and are eaten, creatures arrive at the entrance; a training
// slab is built onto the room, the room is split by selling with its trainee inside, and
// a lone temple slab is built; player 1's hand carries its own creature into its training
// room; a neutral creature beside the heart joins player 0; player 0's imps claim the
// neutral barracks slab on its paths. No turn reports anything.
// Two runs, and two processes with different local players, both sending packets, agree
// on every turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/thing.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kinds.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"
#include "support/lockstep_runs.h"

namespace {

constexpr int kLevel = 10;
// Room for the imps' randomly ordered jobs: the neutral barracks is claimed by turn 300 or
// by turn 410, as the game's random stream runs, and must be before the end.
constexpr uint32_t kTurns = 480;
constexpr int kStatFoodEaten = 4755;
constexpr int kNeutralBarracksSlab = 5 * kSlabsPerSide + 5;
constexpr int kBlockKinds[15] = {kRoomHeart,    kRoomEntrance, kRoomTreasure, kRoomResearch, kRoomPrison,
                                 kRoomTorture,  kRoomTraining, kRoomWorkshop, kRoomScavenger, kRoomTemple,
                                 kRoomGraveyard, kRoomBarracks, kRoomHatchery, kRoomLair,     kRoomGuardPost};

struct Tally {
  int rooms = 0, slabs = 0, used = 0;
};
using Tallies = std::map<std::pair<int, int>, Tally>;  // (owner, kind)

Tallies tally_rooms() {
  Tallies out;
  for (int i = 1; i < kRoomSlots; ++i) {
    const Room& r = game.rooms[i];
    if (!(r.flags & kRoomInUse)) continue;
    Tally& t = out[{r.owner, pv(r.kind)}];
    t.rooms += 1;
    t.slabs += pv(r.slab_count);
    t.used += pv(r.used_capacity);
  }
  return out;
}

bool is_own_creature(const Thing& t) {
  return (t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == 0;
}

uint16_t own_creature_of_kind(int kind, int owner = 0) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == owner &&
        !(t.flags & kThingInLimbo) && t.model == kind)
      return uint16_t(i);
  }
  return 0;
}

struct Seen {
  Tallies at_start, before_building, at_end;
  uint16_t entrance_count = 0;
  int creatures_at_start = 0, creatures_most = 0;
  int lairs_made = 0, food = 0, levels_gained = 0;
  uint32_t food_eaten = 0;  // player 0's chickens eaten so far
  int lair_mismatches = 0;  // turns where the lair rooms' used capacity is not their holders' lair sizes
  int32_t gold_before_training = 0, gold_after_training = 0;
  uint16_t dropped[runner::kRoomsScenarioDropCount] = {};
  std::set<int> states_of_drop[runner::kRoomsScenarioDropCount];
  uint16_t neutral = 0;         // the neutral creature beside player 0's heart
  int neutral_owner_at_end = -1;
  uint16_t second_dropped = 0;  // player 1's creature
  int barracks_owner_at_start = -1, barracks_owner_at_end = -1;  // the neutral barracks slab's
  int barracks_health = 0, barracks_claim_steps = 0;
  std::set<int> states_of_second;
};

int own_creatures() {
  int n = 0;
  for (int i = 1; i < kThingSlots; ++i) n += is_own_creature(game.things[i]);
  return n;
}

// What the level shows before each turn's update.
void look(uint32_t turn, Seen& seen) {
  const Dungeon& d = game.dungeons[0];
  if (turn == 0) {
    seen.at_start = tally_rooms();
    seen.entrance_count = pv(game.level_values.entrance_count);
    seen.creatures_at_start = own_creatures();
    for (int i = 1; i < kThingSlots && seen.neutral == 0; ++i) {
      const Thing& t = game.things[i];
      if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == 5) seen.neutral = uint16_t(i);
    }
  }
  if (seen.neutral != 0 && (game.things[seen.neutral].flags & kThingInUse))
    seen.neutral_owner_at_end = game.things[seen.neutral].owner;
  if (const Room* barracks = room_get(game.slab_map[kNeutralBarracksSlab].room)) {
    if (turn == 0) seen.barracks_owner_at_start = barracks->owner;
    seen.barracks_owner_at_end = barracks->owner;
    seen.barracks_claim_steps += turn > 0 && pv(barracks->health) < seen.barracks_health;
    seen.barracks_health = pv(barracks->health);
  }
  if (turn == 299) seen.before_building = tally_rooms();
  if (turn == kTurns - 1) seen.at_end = tally_rooms();
  seen.creatures_most = std::max(seen.creatures_most, own_creatures());
  for (int i = 0; i < runner::kRoomsScenarioDropCount; ++i) {
    const runner::RoomsScenarioDrop& drop = runner::kRoomsScenarioDrops[i];
    if (turn == drop.turn) seen.dropped[i] = own_creature_of_kind(drop.creature_kind);
    const Thing& t = game.things[seen.dropped[i]];
    if (seen.dropped[i] != 0 && is_own_creature(t) && t.model == drop.creature_kind) seen.states_of_drop[i].insert(t.state);
  }
  const runner::RoomsScenarioSecondDrop& second = runner::kRoomsScenarioSecondPlayer;
  if (turn == second.drop.turn) seen.second_dropped = own_creature_of_kind(second.drop.creature_kind, second.owner);
  const Thing& s = game.things[seen.second_dropped];
  if (seen.second_dropped != 0 && (s.flags & kThingInUse) && s.owner == second.owner) seen.states_of_second.insert(s.state);
  int lairs = 0, food = 0, lair_sizes = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.owner != 0) continue;
    if (t.thing_class == kThingCreature && person_of(t) && person_of(t)->lair_room != 0) {
      ++lairs;
      lair_sizes += game.creature_stats[t.model].lair_size;
    }
    food += t.thing_class == kThingObject && t.model == 10;
  }
  seen.lairs_made = std::max(seen.lairs_made, lairs);
  const Tallies now = tally_rooms();
  seen.lair_mismatches += (now.count({0, kRoomLair}) ? now.at({0, kRoomLair}).used : 0) != lair_sizes;
  seen.food = std::max(seen.food, food);
  seen.food_eaten = dungeon_counter(d, kStatFoodEaten);
  const runner::RoomsScenarioDrop& training = runner::kRoomsScenarioDrops[0];
  const Thing& trainee = game.things[seen.dropped[0]];
  if (turn == training.turn) seen.gold_before_training = pv(d.total_gold);
  if (turn == 290) {
    seen.gold_after_training = pv(d.total_gold);
    if (const Person* p = person_of(trainee)) seen.levels_gained = p->experience_level;
  }
}

runner::Result run_scenario(const std::string& dir, Seen& seen) {
  runner::Options o;
  o.data_dir = dir;
  o.level = kLevel;
  o.hash_every = 1;
  o.clock_start_ms = 1000;
  o.humans = 0x03;  // player 1 sends its own packets too
  return runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    look(turn, seen);
    runner::rooms_packet(turn, player, packet);
  });
}

TEST(RoomsScenario, TheKitLevelsRoomsWorkThroughTheRealTurnAndEveryRunAgrees) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen;
  const runner::Result first = run_scenario(dir.path(), seen);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.turns.size(), kTurns);
  EXPECT_EQ(first.reports, 0);  // no illegal state, no creature left in a room list, no lost thing

  // The loaded rooms: a block of every kind for players 0-3 and the heroes.
  const Tallies& start = seen.at_start;
  for (int owner = 0; owner <= 4; ++owner)
    for (int kind : kBlockKinds) {
      SCOPED_TRACE(testing::Message() << "owner " << owner << " kind " << kind);
      const Tally t = start.count({owner, kind}) ? start.at({owner, kind}) : Tally{};
      EXPECT_EQ(t.rooms, owner == 0 && kind == kRoomTreasure ? 2 : owner == 0 && kind == kRoomLair ? 4 : 1);
    }
  EXPECT_EQ(start.at({0, kRoomTreasure}).slabs, 9 + 3);          // with the 1 x 3 room
  EXPECT_EQ(start.at({0, kRoomLair}).slabs, 9 + 57 + 4 + 4);     // the wide lair and two a slab apart
  EXPECT_EQ(start.at({0, kRoomBridge}).slabs, 3);
  EXPECT_EQ(start.at({5, kRoomEntrance}).rooms, 2);               // neutral entrances
  EXPECT_EQ(start.at({5, kRoomPrison}).rooms, 1);
  EXPECT_EQ(seen.entrance_count, 5 + 2);                          // one global list
  EXPECT_EQ(start.at({0, kRoomResearch}).used, 1);                // the level's book
  EXPECT_EQ(start.at({0, kRoomWorkshop}).used, 1);                // and crate
  EXPECT_GT(start.at({0, kRoomTreasure}).used, 0);

  // Each dropped creature takes up its room's work.
  const int kWorkStates[runner::kRoomsScenarioDropCount][2] = {
      {kStateArriveAtTraining, kStateTrain},       {kStateArriveAtTorture, kStateBeingTortured},
      {kStateArriveAtTemple, kStatePray},          {kStateArriveAtScavenger, kStateScavenge},
      {kStateArriveAtBarracks, kStateBarrack},     {kStateArriveAtGuardPost, kStateGuard},
      {kStateArriveAtPrison, kStateInPrison},      {kStateArriveAtResearch, kStateResearching}};
  for (int i = 0; i < runner::kRoomsScenarioDropCount; ++i) {
    SCOPED_TRACE(testing::Message() << "drop " << i);
    ASSERT_NE(seen.dropped[i], 0);
    EXPECT_TRUE(seen.states_of_drop[i].count(kStateInHand));
    EXPECT_TRUE(seen.states_of_drop[i].count(kWorkStates[i][0]));
    EXPECT_TRUE(seen.states_of_drop[i].count(kWorkStates[i][1]));
  }
  // Player 1's packets: its hand carries its creature into its own training room.
  ASSERT_NE(seen.second_dropped, 0);
  EXPECT_TRUE(seen.states_of_second.count(kStateInHand));
  EXPECT_TRUE(seen.states_of_second.count(kStateArriveAtTraining));
  EXPECT_TRUE(seen.states_of_second.count(kStateTrain));
  // The trainee pays and rises; lairs, food and arrivals.
  EXPECT_LT(seen.gold_after_training, seen.gold_before_training);
  EXPECT_GT(seen.levels_gained, 0);
  EXPECT_GT(seen.lairs_made, 0);
  EXPECT_GT(seen.food, 0);
  EXPECT_GE(seen.food_eaten, 1u);  // a hungry creature walks to the hatchery and eats
  EXPECT_GT(seen.creatures_most, seen.creatures_at_start);
  ASSERT_NE(seen.neutral, 0);  // the neutral creature near the heart joins player 0
  EXPECT_EQ(seen.neutral_owner_at_end, 0);
  EXPECT_EQ(seen.barracks_owner_at_start, 5);  // the imps claim the neutral barracks slab step by step
  EXPECT_GE(seen.barracks_claim_steps, 9);
  EXPECT_EQ(seen.barracks_owner_at_end, 0);
  // The lair rooms count exactly the lairs their holders think they have. The first lair is
  // the trainee's, after its training: the arrivals walk from the heart to a random slab of
  // the wide lair, far beyond turn 300 at their kinds' speeds.
  EXPECT_EQ(seen.lair_mismatches, 0);
  EXPECT_GT(seen.at_end.at({0, kRoomLair}).used, 0);

  // Built onto, split by three sales into three parts, a lone temple slab beside.
  const Tally training_before = seen.before_building.at({0, kRoomTraining});
  const Tally training_after = seen.at_end.at({0, kRoomTraining});
  EXPECT_EQ(training_before.rooms, 1);
  EXPECT_EQ(training_before.slabs, 9);
  EXPECT_EQ(training_after.rooms, 3);
  EXPECT_EQ(training_after.slabs, 9 + 1 - 3);
  EXPECT_EQ(seen.at_end.at({0, kRoomTemple}).rooms, seen.before_building.at({0, kRoomTemple}).rooms + 1);

  Seen again;
  const runner::Result second = run_scenario(dir.path(), again);
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));

  // Two machines of a network game, each with its own local player, clock and seed.
  const std::string common = "--data " + dir.path() + " --level 10 --rooms --turns 320 --hash-every 10 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, 320u));
}

}  // namespace
