// Kit level 20, "Room kinds", through the runner and the real turn: player 0's hand
// drops two creatures into its temple's pool (they sink and are sacrificed, and the
// pair of kinds raises a new creature), one onto the rack (it dies there and a ghost
// rises), one into the prison (it starves and a skeleton rises); its scavenger lures
// the rival's creature of its kind, which changes sides; a barracks party formed on
// possession follows its leader. Two creatures slapped to death leave bodies that the
// imps take to the graveyard, where they decompose and a vampire rises. The leader of
// the script's party, dropped into the training room, trains, and its member follows
// it there. A lair slab sold under a totem takes the totem and the creature's lair.
// Two runs, and two processes with different local players, agree on every
// turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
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
#include "support/lockstep_runs.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_levels.h"
#include "tools/runner/runner.h"

namespace {

constexpr uint32_t kTurns = 1100;
constexpr int kSacrificed[2] = {26, 19}, kSacrificeResult = 21;
constexpr int kStatSacrificed = 4679, kStatSacrifices = 4687, kStatGhosts = 4767, kStatSkeletons = 4771,
              kStatDecomposed = 4787, kStatVampires = 4791;
constexpr int kStats[] = {kStatSacrificed, kStatSacrifices, kStatGhosts, kStatSkeletons, kStatDecomposed, kStatVampires};
constexpr int kStatCount = sizeof kStats / sizeof kStats[0];
constexpr int kPartyLeaderDrop = 8;

bool creature_in_use(const Thing& t) { return (t.flags & kThingInUse) && t.thing_class == kThingCreature; }

// The first creature of the kind the player owns, not in a hand; 0 none.
uint16_t creature_of_kind(int kind, int owner) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (creature_in_use(t) && !(t.flags & kThingInLimbo) && t.owner == owner && t.model == kind) return uint16_t(i);
  }
  return 0;
}

// A creature followed from the turn it is chosen until its slot is freed (or taken by
// another thing).
struct Watched {
  uint16_t index = 0;
  int kind = -1;
  std::set<int> states;
  int owner_at_end = -1;
  bool gone = false;
  void look() {
    if (index == 0 || gone) return;
    const Thing& t = game.things[index];
    if (kind < 0) kind = t.model;
    if (!creature_in_use(t) || t.model != kind) {
      gone = true;
      return;
    }
    states.insert(t.state);
    owner_at_end = t.owner;
  }
};

struct Seen {
  Watched drops[runner::kKindsScenarioDropCount];
  Watched rival;
  Watched slapped[2];
  std::set<int> kinds_at_start;     // player 0's creature kinds at the start
  uint16_t lair_holder = 0, lair_totem = 0;  // the lair sold, as the sale's turn begins
  uint32_t totem_made = 0;                   // the totem's creation turn: its slot may be reused
  bool totem_gone = false, lair_lost = false;  // ... and the turn after it
  std::set<int> kinds_risen;        // ... and those it gains later
  std::set<int> states_of_risen[32];
  int members_following = 0;        // turns both barracks members follow the possessed leader
  Coord3d leader_start{};           // where the possessed leader starts to walk
  int leader_walked = 0;            // how far it went, in map units
  int members_behind = -1;          // the farther member's distance from it when it is left
  uint32_t stats[kStatCount] = {};
  // The script's party: its member, the turn its leader first trains, and whether the
  // member, still led by it, trains in the same room afterwards (and not before).
  Watched member;
  uint32_t leader_trains_at = 0;
  bool member_trained_before = false;
  bool member_trains_led = false;
};

const Person* person(uint16_t index) { return index != 0 ? person_of(game.things[index]) : nullptr; }

void look(uint32_t turn, Seen& seen) {
  if (turn == runner::kKindsSellLair + 1 && (seen.lair_holder = runner::kinds_lair_holder()) != 0) {
    seen.lair_totem = person(seen.lair_holder)->lair_totem;
    seen.totem_made = game.things[seen.lair_totem].creation_turn;
  }
  if (turn == runner::kKindsSellLair + 2 && seen.lair_holder != 0) {
    const Thing& totem = game.things[seen.lair_totem];
    // A thing made in the sale's turn may take the freed slot.
    seen.totem_gone = !(totem.flags & kThingInUse) || totem.thing_class != kThingObject ||
                      totem.creation_turn != seen.totem_made;
    const Person* holder = person(seen.lair_holder);
    seen.lair_lost = holder != nullptr && holder->lair_room == 0 && holder->lair_totem == 0;
  }
  if (turn == 0) {
    for (int i = 1; i < kThingSlots; ++i)
      if (creature_in_use(game.things[i]) && game.things[i].owner == 0) seen.kinds_at_start.insert(game.things[i].model);
    seen.rival.index = creature_of_kind(datakit::RoomKindsPlaces{}.scavenger_kind, 1);
    seen.member.index = creature_of_kind(datakit::RoomKindsPlaces{}.party[1], 0);
    for (int i = 0; i < 2; ++i) seen.slapped[i].index = creature_of_kind(runner::kKindsScenarioSlapped[i], 0);
  }
  for (int i = 0; i < runner::kKindsScenarioDropCount; ++i) {
    const runner::KindsScenarioDrop& d = runner::kKindsScenarioDrops[i];
    if (turn == d.turn) seen.drops[i].index = creature_of_kind(d.creature_kind, 0);
    seen.drops[i].look();
  }
  seen.rival.look();
  seen.member.look();
  for (Watched& w : seen.slapped) w.look();
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!creature_in_use(t) || t.owner != 0 || t.model >= 32 || seen.kinds_at_start.count(t.model)) continue;
    seen.kinds_risen.insert(t.model);
    seen.states_of_risen[t.model].insert(t.state);
  }
  // The barracks party: drops 5 (the leader), 6 and 7.
  const uint16_t leader = seen.drops[5].index;
  const Person* members[2] = {person(seen.drops[6].index), person(seen.drops[7].index)};
  if (leader != 0 && members[0] && members[1]) {
    const bool led = group_leader_index(*members[0]) == leader && group_leader_index(*members[1]) == leader;
    const Thing& l = game.things[leader];
    if (led && (l.flags & kThingControlled) && game.things[seen.drops[6].index].state == kStateFollowLeader &&
        game.things[seen.drops[7].index].state == kStateFollowLeader)
      ++seen.members_following;
  }
  if (leader != 0 && members[0] && members[1]) {
    auto distance = [](const Coord3d& a, const Coord3d& b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); };
    const Coord3d at = game.things[leader].pos;
    if (turn == runner::kKindsPossess + 1) seen.leader_start = at;
    if (turn == runner::kKindsLeavePossession) {
      seen.leader_walked = distance(at, seen.leader_start);
      seen.members_behind = std::max(distance(at, game.things[seen.drops[6].index].pos),
                                     distance(at, game.things[seen.drops[7].index].pos));
    }
  }
  for (int i = 0; i < kStatCount; ++i) seen.stats[i] = dungeon_counter(game.dungeons[0], size_t(kStats[i]));

  const uint16_t party_leader = seen.drops[kPartyLeaderDrop].index;
  const Person* member = seen.member.gone ? nullptr : person(seen.member.index);
  const Person* lp = party_leader != 0 && !seen.drops[kPartyLeaderDrop].gone ? person(party_leader) : nullptr;
  if (member != nullptr && lp != nullptr) {
    const bool member_trains = game.things[seen.member.index].state == kStateTrain;
    if (seen.leader_trains_at == 0) {
      if (game.things[party_leader].state == kStateTrain) seen.leader_trains_at = turn;
      else seen.member_trained_before |= member_trains;
    } else if (member_trains && member->work_room == lp->work_room && group_leader_index(*member) == party_leader) {
      seen.member_trains_led = true;
    }
  }
}

runner::Result run_scenario(const std::string& dir, Seen& seen) {
  runner::Options o;
  o.data_dir = dir;
  o.level = datakit::kRoomKindsLevel;
  o.hash_every = 1;
  o.clock_start_ms = 1000;
  o.humans = 0x03;
  return runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    look(turn, seen);
    runner::kinds_packet(turn, player, packet);
  });
}

TEST(KindsScenario, TheRoomKindsOutcomesComeThroughTheRealTurnAndEveryRunAgrees) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  Seen seen;
  const runner::Result first = run_scenario(dir.path(), seen);
  ASSERT_TRUE(first.started);
  ASSERT_EQ(first.turns.size(), kTurns);
  EXPECT_EQ(first.reports, 0);
  for (int k : {kSacrificeResult, kGhostKind, kSkeletonKind, kVampireKind}) EXPECT_FALSE(seen.kinds_at_start.count(k)) << k;

  // The pool: both sink and die; the second kind, with the first already given, raises
  // a new creature that rises out of the pool.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "sacrificed " << kSacrificed[i]);
    ASSERT_NE(seen.drops[i].index, 0);
    EXPECT_TRUE(seen.drops[i].states.count(kStateSinkInTemplePool));
    EXPECT_TRUE(seen.drops[i].states.count(kStateBeingSacrificed));
    EXPECT_TRUE(seen.drops[i].gone);
  }
  EXPECT_EQ(seen.stats[0], 2u);
  EXPECT_GE(seen.stats[1], 1u);
  EXPECT_TRUE(seen.kinds_risen.count(kSacrificeResult));
  EXPECT_TRUE(seen.states_of_risen[kSacrificeResult].count(kStateSacrificeResult));

  // The rack: the victim dies there and a ghost rises for its torturer.
  EXPECT_TRUE(seen.drops[2].states.count(kStateBeingTortured));
  EXPECT_TRUE(seen.drops[2].gone);
  EXPECT_GE(seen.stats[2], 1u);
  EXPECT_TRUE(seen.kinds_risen.count(kGhostKind));

  // The prison: the prisoner starves and a skeleton rises for the jailer.
  EXPECT_TRUE(seen.drops[3].states.count(kStateInPrison));
  EXPECT_TRUE(seen.drops[3].gone);
  EXPECT_GE(seen.stats[3], 1u);
  EXPECT_TRUE(seen.kinds_risen.count(kSkeletonKind));

  // The scavenger: the rival's creature is lured, carried over and changes sides.
  ASSERT_NE(seen.rival.index, 0);
  EXPECT_TRUE(seen.rival.states.count(kStateBeingScavenged));
  EXPECT_TRUE(seen.rival.states.count(kStateScavengeConverted));
  EXPECT_EQ(seen.rival.owner_at_end, 0);

  // The barracks party forms when its leader is possessed and follows it.
  EXPECT_GT(seen.members_following, 0);
  EXPECT_GT(seen.leader_walked, 512);
  EXPECT_GE(seen.members_behind, 0);
  EXPECT_LE(seen.members_behind, 768);
  for (int i : {6, 7}) {
    EXPECT_TRUE(seen.drops[i].states.count(kStateBarrack));
    EXPECT_TRUE(seen.drops[i].states.count(kStateFollowLeader));
  }

  // The graveyard: both creatures slapped to death leave bodies that decompose there,
  // and the second raises a vampire.
  for (const Watched& w : seen.slapped) {
    ASSERT_NE(w.index, 0);
    EXPECT_TRUE(w.states.count(kStateSlapped));
    EXPECT_TRUE(w.gone);
  }
  EXPECT_GE(seen.stats[4], 2u);
  EXPECT_GE(seen.stats[5], 1u);
  EXPECT_TRUE(seen.kinds_risen.count(kVampireKind));

  // The script's party: its leader trains, and its member, not training before, joins
  // it in the same room while still in its group.
  ASSERT_NE(seen.member.index, 0);
  EXPECT_NE(seen.leader_trains_at, 0u);
  EXPECT_FALSE(seen.member_trained_before);
  EXPECT_TRUE(seen.member_trains_led);

  // The sold lair slab: its totem goes and its holder has no lair.
  ASSERT_NE(seen.lair_holder, 0);
  EXPECT_TRUE(seen.totem_gone);
  EXPECT_TRUE(seen.lair_lost);

  Seen again;
  const runner::Result second = run_scenario(dir.path(), again);
  ASSERT_EQ(second.turns.size(), kTurns);
  ASSERT_TRUE(same_turns(first, second));

  // Two machines of a network game, each with its own local player, clock and seed.
  const std::string common = "--data " + dir.path() + " --kinds --turns " + std::to_string(kTurns) +
                             " --hash-every 10 --humans 3";
  EXPECT_TRUE(two_machines_agree(GH_RUNNER, common, kTurns));
}

}  // namespace
