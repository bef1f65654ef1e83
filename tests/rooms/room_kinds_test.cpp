// The room kinds at work: lairs, hatchery food, fees, torture, prison, temple,
// graveyard, scavenging and arrivals, on small maps of slabs set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/game_config.h"
#include "core/model_tables.h"
#include "core/records/map_element.h"
#include "creatures/Anger.h"
#include "creatures/player_instances.h"
#include "creatures/reaction_states.h"
#include "creatures/Evil.h"
#include "creatures/angtool.h"
#include "creatures/combat_choice.h"
#include "creatures/fight_record.h"
#include "creatures/hand.h"
#include "creatures/instances.h"
#include "creatures/spells.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/angles.h"
#include "core/records/creature_stats.h"
#include "creatures/group.h"
#include "core/records/person.h"
#include "kernel/creature_update.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "core/records/event.h"
#include "rooms/barracks.h"
#include "rooms/entrances.h"
#include "rooms/graveyard.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/prison.h"
#include "rooms/room_building.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/research.h"
#include "rooms/room_workers.h"
#include "rooms/scavenger.h"
#include "rooms/temple.h"
#include "rooms/torture.h"
#include "rooms/workshop.h"
#include "kernel/objects.h"
#include "core/player.h"
#include "rooms/training.h"
#include "sound/SOUND3D.h"
#include "sound/creature_sound_set.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"

namespace {

class RoomKindsTest : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    game.columns[1].height_bits = (1 << 4) | (1 << 1);
    game.program_values.unnamed_45[12] = 10;
    reset_creature_kind_tables();
  }
  void TearDown() override {
    clear_creature_state_registrations();
    RoomsTest::TearDown();
  }
  static void rule(std::size_t xp_offset, int bytes, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(xp_offset), &value, std::size_t(bytes));
  }
  static Room* build(int kind, int owner, int x0, int y0, int w, int h) {
    Room* room = nullptr;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        SlabMap& s = slab_at(x, y);
        s.slab = room_kind_row(kind).slab_kind;
        slab_set_owner(s, owner);
        for (int c = 0; c < 9; ++c) map_set_column_index(map_element_at(x * 3 + c % 3, y * 3 + c / 3), 1);
        room = create_room(owner, kind, x * 3 + 1, y * 3 + 1);
        for (int c = 0; c < 9; ++c) map_element_at(x * 3 + c % 3, y * 3 + c / 3).flags |= kCellRoom;
      }
    if (room) recompute_room(*room);
    init_navigation_map();  // routes into the room are searched on the real mesh
    navigation_map_built = 1;
    return room;
  }
  static Thing& creature(int kind, int owner, int cx, int cy) {
    Thing* t = create_creature(cell_centre(cx, cy), kind, owner);
    EXPECT_NE(t, nullptr);
    return *t;
  }
};

// ---- lairs ----

TEST_F(RoomKindsTest, LairRoomsAreChosenByClassThenDistance) {
  struct Case {
    const char* what;
    int near_kinds[2];  // lairs in the near room (kind 0: none)
    int far_kinds[2];
    bool far_wins;
  };
  // The creature is of kind 5 and hates kind 7.
  const Case cases[] = {
      {"own kind beats empty", {0, 0}, {5, 0}, true},
      {"empty beats others", {6, 0}, {0, 0}, true},
      {"others beat the hated", {7, 0}, {6, 0}, true},
      {"own with others beats empty", {0, 0}, {5, 6}, true},
      {"hated with own loses to others", {5, 7}, {6, 0}, true},
      {"same class: nearer", {0, 0}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    game.creature_stats[5].lair_size = 1;
    game.creature_stats[5].field104 = 7;
    Room* near_room = build(kRoomLair, 0, 10, 10, 2, 2);
    Room* far_room = build(kRoomLair, 0, 30, 10, 2, 2);
    near_room->total_capacity = far_room->total_capacity = 20;
    for (int k : c.near_kinds)
      if (k) ++near_room->kind_data[k];
    for (int k : c.far_kinds)
      if (k) ++far_room->kind_data[k];
    Thing& t = creature(5, 0, 28, 31);
    EXPECT_EQ(lair_choose_room(t), c.far_wins ? far_room : near_room) << c.what;
  }
}

TEST_F(RoomKindsTest, LairsAreMadeMovedAndLostWithTheirRoomsCapacity) {
  game.creature_stats[5].lair_size = 2;
  Room* a = build(kRoomLair, 0, 10, 10, 3, 1);
  Room* b = build(kRoomLair, 0, 20, 10, 1, 1);
  a->total_capacity = 6;
  b->total_capacity = 6;
  Thing& t = creature(5, 0, 31, 31);
  ASSERT_EQ(create_lair_totem(t, *a), 1);
  const Person& p = *person_of(t);
  EXPECT_EQ(pv(p.lair_room), pv(a->index));
  EXPECT_EQ(pv(a->used_capacity), 2);
  EXPECT_EQ(+a->kind_data[5], 1);
  EXPECT_EQ(create_lair_totem(t, *a), 0);  // the cell already holds a totem
  // At its lair means on the totem's own cell, not beside it.
  EXPECT_EQ(creature_in_own_lair(t), 1);
  move_thing_in_map(t, cell_centre(32, 31));
  EXPECT_EQ(creature_in_own_lair(t), 0);

  move_thing_in_map(t, cell_centre(61, 31));
  ASSERT_EQ(create_lair_totem(t, *b), 1);  // the old lair goes first
  EXPECT_EQ(pv(a->used_capacity), 0);
  EXPECT_EQ(+a->kind_data[5], 0);
  EXPECT_EQ(pv(p.lair_room), pv(b->index));
  EXPECT_EQ(cell_lair_totem(31, 31), nullptr);

  // Two lairs in a room that shrinks: the one that no longer fits goes, in slab order.
  Thing& u = creature(5, 0, 34, 31);
  Thing& w = creature(5, 0, 37, 31);
  ASSERT_EQ(create_lair_totem(u, *a), 1);
  ASSERT_EQ(create_lair_totem(w, *a), 1);
  a->total_capacity = 3;
  count_lairs(*a);
  EXPECT_EQ(pv(a->used_capacity), 2);
  const int kept = (person_of(u)->lair_room != 0) + (person_of(w)->lair_room != 0);
  EXPECT_EQ(kept, 1);  // the first that fits stays, the next no longer fits
  EXPECT_EQ(+a->kind_data[5], 1);
}

TEST_F(RoomKindsTest, SulkingStartsItsInstanceLateAndRestartsAt250) {
  game.creature_stats[5].lair_size = 1;
  game.creature_stats[5].annoy_level = 10;
  Room* lair = build(kRoomLair, 0, 10, 10, 1, 1);
  lair->total_capacity = 4;
  Thing& t = creature(5, 0, 31, 31);
  ASSERT_EQ(create_lair_totem(t, *lair), 1);
  Person& p = *person_of(t);
  set_creature_anger(t, 100, 1);
  internal_set_creature_state(t, kStateSulkInLair);
  kSulkCounter.set(p, 199);
  int first_instance = 0, last_instance = 0;
  for (int turn = 0; turn < 60; ++turn) {
    p.current_instance = 0;
    lair_sulk_state(t);
    const uint32_t counter = kSulkCounter(p);
    if (p.current_instance == 44) {
      if (!first_instance) first_instance = int(counter);
      last_instance = int(counter);
    }
    if (counter == 0) break;
  }
  EXPECT_EQ(first_instance, 202);
  EXPECT_EQ(last_instance, 249);
  EXPECT_EQ(kSulkCounter(p), 0u);
}

// ---- hatchery, fees ----

TEST_F(RoomKindsTest, FoodGrowsEveryPeriodOverCapacityPlusOne) {
  struct Case {
    int capacity;
    uint32_t period;
  };
  for (const Case& c : {Case{1, 101}, Case{4, 26}}) {
    SetUp();
    rule(1370717, 2, 100);
    Room* hatchery = build(kRoomHatchery, 0, 10, 10, 2, 2);
    hatchery->total_capacity = uint16_t(c.capacity);
    hatchery->used_capacity = 0;
    int grown = 0;
    uint32_t first = 0, second = 0;
    for (game.game_turn = 1; game.game_turn <= 2 * c.period + 1; ++game.game_turn) {
      const int before = hatchery->used_capacity;
      hatchery_grow_food(*hatchery);
      if (hatchery->used_capacity > before) {
        ++grown;
        (first ? second : first) = game.game_turn;
        hatchery->used_capacity = 0;  // eaten at once
      }
    }
    EXPECT_EQ(second - first, c.period) << c.capacity;
    EXPECT_GE(grown, 2);
    hatchery->used_capacity = hatchery->total_capacity;
    hatchery_grow_food(*hatchery);  // full: nothing
    EXPECT_EQ(pv(hatchery->used_capacity), c.capacity);
  }
}

TEST_F(RoomKindsTest, FeesArePaidAfterTheIntervalAndThenEveryInterval) {
  game.dungeons[0].total_gold = game.dungeons[0].reserve_gold = 100000;
  Thing& t = creature(5, 0, 31, 31);
  struct Case {
    int32_t interval;
    int paid_in_250;
  };
  // The counter must pass the interval: with 0 the first turn pays nothing.
  for (const Case& c : {Case{100, 2}, Case{0, 249}}) {
    game.dungeons[0].total_gold = game.dungeons[0].reserve_gold = 100000;
    uint32_t counter = 0;
    for (int turn = 0; turn < 250; ++turn) pay_room_fee(t, counter, c.interval, 10);
    EXPECT_EQ(100000 - game.dungeons[0].total_gold, 10 * c.paid_in_250) << c.interval;
  }
}

// ---- torture, prison ----

TEST_F(RoomKindsTest, VictimsBreakNoEarlierThanTheirTimeAndOwnCreaturesNever) {
  game.creature_stats[5].field88 = 1000;  // time to break
  Room* torture = build(kRoomTorture, 0, 10, 10, 2, 2);
  torture->efficiency = 256;
  torture->total_capacity = 4;
  for (int owner : {1, 0}) {
    Thing& v = creature(5, owner, 31, 31);
    ASSERT_EQ(add_creature_to_room(v, *torture), 1);
    internal_set_creature_state(v, kStateBeingTortured);
    Person& p = *person_of(v);
    kTortureStart.set(p, game.game_turn);
    kTortureDevice.set(p, 1);
    v.health = 30000;
    for (int turn = 0; turn < 999; ++turn) {
      ++game.game_turn;
      kTortureDamageTurn.set(p, game.game_turn);
      ASSERT_EQ(torture_outcome(v), 0) << owner;
    }
    int changed = 0;
    for (int turn = 0; turn < 3000 && !changed; ++turn) {
      ++game.game_turn;
      kTortureDamageTurn.set(p, game.game_turn);
      changed = torture_outcome(v);
    }
    if (owner == 0) EXPECT_EQ(v.owner, 0);
    remove_creature_from_room(v);
  }
}

// Leaving the rack or the pool gives a creature back the flight its kind was made with
// and nothing more: a walker whose steps are heard must not float, and a flier whose
// steps are not heard must fly again.
TEST_F(RoomKindsTest, LeavingTheRackOrThePoolGivesBackOnlyTheKindsFlight) {
  struct Case {
    const char* name;
    int kind;
    uint8_t flies, footsteps;
  };
  const Case cases[] = {
      {"walker, steps heard", 5, 0, 1},
      {"flier, steps unheard", 6, 1, 0},
  };
  for (const Case& c : cases)
    for (int pool : {0, 1}) {
      SetUp();
      game.creature_stats[c.kind].flies = c.flies;
      game.creature_stats[c.kind].field72 = c.footsteps;
      Room* room = build(pool ? kRoomTemple : kRoomTorture, 0, 10, 10, 2, 2);
      room->total_capacity = 4;
      Thing& v = creature(c.kind, 1, 31, 31);
      ASSERT_EQ((v.physics_flags & kPhysNoGravity) != 0, c.flies != 0) << c.name;
      ASSERT_EQ(add_creature_to_room(v, *room), 1);
      v.physics_flags &= uint8_t(~kPhysNoGravity);  // stood on the rack or walked into the pool
      if (pool) temple_pool_cleanup(v);
      else torture_state_cleanup(v);
      EXPECT_EQ((v.physics_flags & kPhysNoGravity) != 0, c.flies != 0) << c.name << (pool ? " pool" : " rack");
      // Left to itself a flier starts to rise off the floor; a walker stays on it.
      remove_creature_from_room(v);
      person_of(v)->state_pause_turns = 100;  // no state runs to move it
      const int32_t floor = int32_t(get_floor_height(v.pos));
      update_creature(v);
      EXPECT_EQ(int32_t(v.pos.z) - floor, c.flies ? 32 : 0) << c.name << (pool ? " pool" : " rack");
    }
}

TEST_F(RoomKindsTest, DeathsOnTheRackAndInPrisonRaiseTheirUndeadByChance) {
  struct Case {
    int room_kind;
    std::size_t rule_at;
    int chance;
    int risen_kind;
  };
  for (const Case& c : {Case{kRoomTorture, 1371066, 0, 28}, Case{kRoomPrison, 1371061, 1, 15}}) {
    SetUp();
    rule(c.rule_at, 1, c.chance);
    game.creature_stats[5].field73 = 1;  // skeleton kind
    Room* room = build(c.room_kind, 0, 10, 10, 2, 2);
    room->total_capacity = 4;
    Thing& v = creature(5, 1, 31, 31);
    ASSERT_EQ(add_creature_to_room(v, *room), 1);
    internal_set_creature_state(v, c.room_kind == kRoomTorture ? kStateBeingTortured : kStateInPrison);
    v.health = -1;
    const int result = c.room_kind == kRoomTorture ? torture_outcome(v) : prison_rules(v);
    EXPECT_EQ(result, -1) << c.room_kind;
    EXPECT_FALSE(v.flags & kThingInUse);
    EXPECT_EQ(+game.dungeons[0].creatures_of_kind[c.risen_kind], 1) << c.room_kind;
  }
}

// ---- temple ----

TEST_F(RoomKindsTest, SacrificesFollowTheirTable) {
  Dungeon& d = game.dungeons[0];
  auto sacrifice = [&](int kind, int level) {
    d.sacrificed_of_kind[kind] = uint8_t(d.sacrificed_of_kind[kind] + 1);
    d.sacrificed_levels_of_kind[kind] = uint8_t(d.sacrificed_levels_of_kind[kind] + level + 1);
    return temple_sacrifice_result(cell_centre(31, 31), kind, 0);
  };
  EXPECT_EQ(sacrifice(26, 2), 1);
  EXPECT_EQ(sacrifice(19, 4), 2);  // kind 21 at (3 + 5) / 2
  EXPECT_EQ(+d.creatures_of_kind[21], 1);
  EXPECT_EQ(d.sacrificed_of_kind[26] + d.sacrificed_of_kind[19], 0);

  EXPECT_EQ(sacrifice(26, 0), 1);
  EXPECT_EQ(sacrifice(26, 0), 1);
  EXPECT_EQ(sacrifice(26, 0), 2);  // the third makes kind 22
  EXPECT_EQ(+d.creatures_of_kind[22], 1);
  EXPECT_EQ(sacrifice(14, 0), 3);
  EXPECT_EQ(sacrifice(23, 0), 1);
  EXPECT_EQ(sacrifice(3, 0), 0);
  EXPECT_EQ(temple_sacrifice_result(cell_centre(31, 31), 14, 0), -1);  // n[14] is 0 again
}

// ---- graveyard ----

TEST_F(RoomKindsTest, EveryFourthDecomposedCorpseRaisesAVampireWhenTheRuleIsThree) {
  rule(1377208, 1, 3);
  rule(1370471, 2, 50);
  Room* graveyard = build(kRoomGraveyard, 0, 10, 10, 3, 3);
  graveyard->total_capacity = 9;
  int vampires_at = 0;
  for (int i = 1; i <= 4; ++i) {
    Thing* corpse = create_dead_creature(cell_centre(31, 31), 5, 2, 0, 1);
    ASSERT_NE(corpse, nullptr);
    add_body_to_graveyard(*corpse, *graveyard);
    EXPECT_EQ(pv(corpse->health), 50);
    remove_body_from_graveyard(*corpse);
    if (game.dungeons[0].creatures_of_kind[25] && !vampires_at) vampires_at = i;
  }
  EXPECT_EQ(vampires_at, 4);
  EXPECT_EQ(+game.dungeons[0].vampire_counter, 1);

  graveyard->used_capacity = graveyard->total_capacity;
  Thing* late = create_dead_creature(cell_centre(31, 31), 5, 2, 0, 1);
  ErrorCapture errors;
  add_body_to_graveyard(*late, *graveyard);
  EXPECT_TRUE(errors.saw("Graveyard has no space for another corpse"));
}

// The recount after the room changed: corpses past the capacity go, and a corpse on a
// cell that became a wall moves to the next free floor cell, keeping its kind and data.
TEST_F(RoomKindsTest, ARecountDropsCorpsesPastTheCapacityAndMovesThoseInWalls) {
  rule(1370471, 2, 50);
  Room* graveyard = build(kRoomGraveyard, 0, 10, 10, 3, 3);
  struct Corpse {
    int cx, cy, kind;
    uint8_t data;
  };
  // Slab (10,10)'s first cells, then the centre cell of slab (10,11): cells are read
  // slab by slab, row by row.
  const auto lay = [](const std::vector<Corpse>& corpses) {
    for (const Corpse& c : corpses) {
      Thing* corpse = create_dead_creature(cell_centre(c.cx, c.cy), c.kind, 2, 0, 1);
      ASSERT_NE(corpse, nullptr);
      set_thing_data_u8(*corpse, kCorpseDataAt, c.data);
      set_thing_data_u8(*corpse, kCorpseInGraveyardAt, 1);
    }
  };
  // Where the flagged corpses lie after the recount: "cx,cy kind data" each.
  const auto lying = [] {
    std::vector<std::string> out;
    const ThingList* list = thing_list_get(kListDeadCreatures);
    for (int32_t i = list->head; i != 0;) {
      const Thing* t = thing_get(uint32_t(i));
      i = t->class_next;
      if (!thing_data_u8(*t, kCorpseInGraveyardAt)) continue;
      out.push_back(std::to_string(t->pos.x >> 8) + "," + std::to_string(t->pos.y >> 8) + " " +
                    std::to_string(t->model) + " " + std::to_string(thing_data_u8(*t, kCorpseDataAt)));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto clear = [] {
    while (const int32_t head = thing_list_get(kListDeadCreatures)->head) delete_thing(*thing_get(uint32_t(head)));
  };
  map_element_at(31, 34).flags |= kCellSolid;  // the centre of slab (10,11) is now a wall

  graveyard->total_capacity = 2;
  lay({{30, 30, 5, 1}, {31, 30, 6, 2}, {32, 30, 7, 3}});
  count_graveyard_bodies(*graveyard);
  EXPECT_EQ(pv(graveyard->used_capacity), 2);
  EXPECT_EQ(lying(), (std::vector<std::string>{"30,30 5 1", "31,30 6 2"}));
  clear();

  graveyard->total_capacity = 5;
  lay({{30, 30, 5, 1}, {31, 34, 9, 12}});
  count_graveyard_bodies(*graveyard);
  EXPECT_EQ(pv(graveyard->used_capacity), 2);
  // The first free floor cell after the wall, in the same pass.
  EXPECT_EQ(lying(), (std::vector<std::string>{"30,30 5 1", "32,34 9 12"}));
  clear();

  // A wall in the last slab sends its corpse round to a second pass, which places it
  // on the first free cell without counting again the corpses already counted.
  map_element_at(31, 34).flags &= ~kCellSolid;
  map_element_at(38, 38).flags |= kCellSolid;
  lay({{30, 30, 5, 1}, {38, 38, 9, 4}});
  count_graveyard_bodies(*graveyard);
  EXPECT_EQ(lying(), (std::vector<std::string>{"30,30 5 1", "31,30 9 4"}));
  EXPECT_EQ(pv(graveyard->used_capacity), 2);
  for (const Thing* t = thing_get(uint32_t(thing_list_get(kListDeadCreatures)->head)); t != nullptr;
       t = thing_get(t->class_next))
    if (t->model == 9) EXPECT_EQ(pv(t->health), 50);  // the moved corpse decays anew
}

// The decay's end on a corpse that the graveyard does not hold changes nothing.
TEST_F(RoomKindsTest, ADecayEndingOutsideTheGraveyardsAccountIsRefused) {
  Room* graveyard = build(kRoomGraveyard, 0, 10, 10, 2, 2);
  graveyard->total_capacity = 4;
  Thing* corpse = create_dead_creature(cell_centre(31, 31), 5, 2, 0, 1);
  ASSERT_NE(corpse, nullptr);
  ErrorCapture errors;
  remove_body_from_graveyard(*corpse);  // empty graveyard
  EXPECT_TRUE(errors.saw("Graveyard had no capacity to remove body from"));
  graveyard->used_capacity = 1;
  remove_body_from_graveyard(*corpse);  // not flagged
  EXPECT_TRUE(errors.saw("Thing was not in graveyard to be removed"));
  EXPECT_EQ(pv(graveyard->used_capacity), 1);
  add_body_to_graveyard(*corpse, *graveyard);
  add_body_to_graveyard(*corpse, *graveyard);
  EXPECT_TRUE(errors.saw("Creature already decomposing in graveyard"));
  EXPECT_EQ(pv(graveyard->used_capacity), 2);
}

// ---- scavenging ----

// A scavenging step with no target and nothing to draw from the pool counts a miss (for
// kinds that count them) and ends before the fee; a step that can draw pays it.
TEST_F(RoomKindsTest, AScavengerWithNothingToDrawPaysNoFee) {
  Room* room = build(kRoomScavenger, 0, 20, 10, 2, 2);
  room->total_capacity = 4;
  game.creature_stats[5].field27 = 10;  // the fee, due every turn after the first
  game.creature_stats[5].field49 = 1;   // its misses count
  Dungeon& d = game.dungeons[0];
  d.total_gold = d.reserve_gold = 1000;
  d.max_creatures = 50;
  Thing& s = creature(5, 0, 61, 31);
  ASSERT_EQ(add_creature_to_room(s, *room), 1);
  internal_set_creature_state(s, kStateScavenge);
  game.creature_pool.count[5] = 0;
  for (int turn = 0; turn < 5; ++turn, ++game.game_turn) EXPECT_EQ(scavenge_step(s), 0);
  EXPECT_EQ(pv(d.total_gold), 1000);
  EXPECT_EQ(pv(d.scavenge_misses_this_turn), 5);
  game.creature_pool.count[5] = 1;
  for (int turn = 0; turn < 5; ++turn, ++game.game_turn) EXPECT_EQ(scavenge_step(s), 0);
  EXPECT_LT(pv(d.total_gold), 1000);
}

// A lured creature heads for one of its own dungeon's creatures and hears the lure, also
// when no walk there can be set.
TEST_F(RoomKindsTest, ALuredCreatureHearsTheLureEvenWithoutAWalk) {
  build(kRoomScavenger, 0, 20, 10, 1, 1);
  for (int y = 98; y <= 102; ++y)  // a pocket at cell 100,100 walled off by solid cells
    for (int x = 98; x <= 102; ++x)
      if (x == 98 || x == 102 || y == 98 || y == 102) map_element_at(uint32_t(x), uint32_t(y)).flags |= kCellSolid;
  init_navigation_map();
  Thing& friend_of_it = creature(5, 1, 61, 31);
  Thing& lured = creature(5, 1, 100, 100);
  Dungeon& d = game.dungeons[1];
  d.creature_list = friend_of_it.index;  // the only creature its walk can be drawn to
  person_of(friend_of_it)->owner_list_next = 0;
  d.creature_count = 1;
  sound3d_set_listener_position(lured.pos.x, lured.pos.y, 0);
  EXPECT_EQ(scavenge_lured_state(lured), 0);
  EXPECT_EQ(sound_count(3, 156), 1);
  move_thing_in_map(lured, cell_centre(64, 31));
  host::null::audio_clear_calls();
  EXPECT_EQ(scavenge_lured_state(lured), 1);
  EXPECT_EQ(lured.pending_state, kStateLuredByScavenger);
}

TEST_F(RoomKindsTest, ScavengingPricesRiseWithEachTakenAndPrayerProtects) {
  game.creature_stats[5].field30 = 100;  // scavenge value
  EXPECT_EQ(scavenge_value(5, 0), 100);
  EXPECT_EQ(scavenge_value(5, 2), 170);
  rule(1377203, 4, 500);
  Thing& enemy = creature(5, 1, 31, 31);
  person_of(enemy)->temple_timer = game.game_turn - 100;
  EXPECT_FALSE(creature_may_be_scavenged(enemy, 0, 5));
  person_of(enemy)->temple_timer = game.game_turn - 501;
  EXPECT_TRUE(creature_may_be_scavenged(enemy, 0, 5));
  internal_set_creature_state(enemy, kStateInPrison);
  EXPECT_FALSE(creature_may_be_scavenged(enemy, 0, 5));
}

// ---- entrances ----

TEST_F(RoomKindsTest, TheFirstArrivalOfAKindIsAnnouncedOnce) {
  Room* entrance = build(kRoomEntrance, 0, 10, 10, 1, 1);
  Thing* a = create_creature_at_entrance(*entrance, 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(+game.dungeons[0].came_before_of_kind[5], 1);
  EXPECT_EQ(pv(room_arrivals(*entrance)), 1);
  auto arrival_events = [] {
    int n = 0;
    for (const Event& e : game.events) n += (e.flags & 1) && e.kind == 6 && e.player == 0;
    return n;
  };
  EXPECT_EQ(arrival_events(), 1);
  game.game_turn += 5000;  // past any repeat guard
  Thing* b = create_creature_at_entrance(*entrance, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(arrival_events(), 1);
  EXPECT_EQ(dungeon_statistic(0, 4507), 2);
}

TEST_F(RoomKindsTest, ACreatureDismissedInAnEntranceLeavesItsFarewellBehindOnAnEffect) {
  Room* entrance = build(kRoomEntrance, 0, 10, 10, 1, 1);
  auto sound_sources = [] {
    std::vector<const Thing*> found;
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& t = game.things[i];
      if ((t.flags & kThingInUse) && t.thing_class == kThingEffect && t.model == 49) found.push_back(&t);
    }
    return found;
  };
  Thing& away = creature(5, 0, 40, 40);  // not in the entrance: back to its default work
  EXPECT_NE(dismiss_at_entrance_state(away), -1);
  EXPECT_TRUE(away.flags & kThingInUse);
  EXPECT_TRUE(sound_sources().empty());

  Thing& leaver = creature(5, 0, entrance->centre_x, entrance->centre_y);
  const Coord3d where = leaver.pos;
  sound3d_set_listener_position(where.x, where.y, 0);
  const SoundSetPair farewell = *creature_sound_pair(5, 4);
  EXPECT_EQ(dismiss_at_entrance_state(leaver), -1);
  EXPECT_FALSE(leaver.flags & kThingInUse);
  const std::vector<const Thing*> sources = sound_sources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0]->pos.x, where.x);
  EXPECT_EQ(sources[0]->pos.y, where.y);
  int played = 0;
  for (int s = farewell.first; s < farewell.first + farewell.count; ++s) played += sound_count(3, s);
  EXPECT_EQ(played, 1);
}

// ---- barracks, guard posts, prison escapes ----

TEST_F(RoomKindsTest, ControlInABarracksMakesAPartyThatFollowsTheLeadersWork) {
  Room* barracks = build(kRoomBarracks, 0, 10, 10, 2, 2);
  barracks->total_capacity = 8;
  Thing& leader = creature(5, 0, 31, 31);
  Thing* others[3] = {&creature(6, 0, 32, 31), &creature(6, 0, 34, 31), &creature(6, 0, 31, 34)};
  for (Thing* t : others) ASSERT_EQ(add_creature_to_room(*t, *barracks), 1);
  ASSERT_EQ(add_creature_to_room(leader, *barracks), 1);
  ASSERT_EQ(barracks_gather_party(leader), 1);
  EXPECT_EQ(get_group_leader(*others[0]), &leader);
  EXPECT_EQ(count_group_members(leader), 4);

  Room* training = build(kRoomTraining, 0, 20, 10, 2, 2);
  training->total_capacity = 8;
  game.creature_stats[6].field29 = 1;  // kind 6 trains
  game.dungeons[0].max_level_of_kind[6] = 10;
  game.dungeons[0].total_gold = game.dungeons[0].reserve_gold = 1000;
  remove_creature_from_room(leader);
  person_of(leader)->work_room = training->index;
  internal_set_creature_state(leader, kStateTrain);
  party_member_update(*others[0]);  // training is joinable: the member heads there
  EXPECT_EQ(pv(person_of(*others[0])->target_room), pv(training->index));
  internal_set_creature_state(leader, kStateHeroGoesToPosition);
  party_member_update(*others[1]);  // a walking leader is followed in formation
  EXPECT_EQ(others[1]->state, kStateFollowLeader);
}

TEST_F(RoomKindsTest, AFollowerFailingNineMovesLeavesTheParty) {
  Thing& leader = creature(5, 0, 31, 31);
  Thing& member = creature(6, 0, 40, 40);
  add_creature_to_group_as_leader(leader, member);
  internal_set_creature_state(member, kStateFollowLeader);
  Person& p = *person_of(member);
  person_of(leader)->formation_places[2] = 0x02;  // one valid place
  kFailedMoves.set(p, 9);
  party_follow_state(member);
  EXPECT_EQ(get_group_leader(member), nullptr);
  EXPECT_EQ(+member.state, kStateFollowLeader);  // leaving ends the turn
  party_follow_state(member);
  EXPECT_NE(+member.state, kStateFollowLeader);  // no leader: its default state
}

TEST_F(RoomKindsTest, PrisonersEscapeWhenThePrisonTouchesTheirOwnersLand) {
  Room* prison = build(kRoomPrison, 0, 10, 10, 2, 2);
  prison->total_capacity = 4;
  Thing& prisoner = creature(5, 1, 31, 31);
  ASSERT_EQ(add_creature_to_room(prisoner, *prison), 1);
  internal_set_creature_state(prisoner, kStateInPrison);
  auto escapes_within_64 = [&] {
    for (int turn = 0; turn < 64; ++turn, ++game.game_turn)
      if (prison_rules(prisoner) == 1) return true;
    return false;
  };
  EXPECT_FALSE(escapes_within_64());
  SlabMap& beside = slab_at(12, 10);
  beside.slab = 11;  // claimed floor of the prisoner's owner
  slab_set_owner(beside, 1);
  EXPECT_TRUE(escapes_within_64());
  EXPECT_NE(prisoner.state, kStateInPrison);
}

// A hungry prisoner is sent for a chicken in its prison only on its feeding turn (one
// in 64) and eats one it stands on at once, and the chicken goes.
TEST_F(RoomKindsTest, AHungryPrisonerWalksToAChickenOnItsTurnAndEatsIt) {
  Room* prison = build(kRoomPrison, 0, 10, 10, 2, 2);
  prison->total_capacity = 4;
  Thing& prisoner = creature(5, 1, 31, 31);
  ASSERT_EQ(add_creature_to_room(prisoner, *prison), 1);
  internal_set_creature_state(prisoner, kStateInPrison);
  Thing* chicken = create_object(cell_centre(34, 34), kModelFood, 0, -1);
  ASSERT_NE(chicken, nullptr);
  const uint16_t chicken_index = chicken->index;
  game.creature_stats[5].hunger_rate = 0;  // a kind that never eats
  game.game_turn = uint32_t(64 - prisoner.index % 64);
  EXPECT_EQ(prison_feed(prisoner, *prison), 0);
  game.creature_stats[5].hunger_rate = 10;
  game.game_turn += 1;  // not its turn
  EXPECT_EQ(prison_feed(prisoner, *prison), 0);
  game.game_turn += 63;
  ASSERT_EQ(prison_feed(prisoner, *prison), 1);
  EXPECT_EQ(pv(person_of(prisoner)->move_target.x >> 8), 34);
  EXPECT_EQ(pv(person_of(prisoner)->move_target.y >> 8), 34);
  EXPECT_EQ(prisoner.pending_state, kStateInPrison);
  move_thing_in_map(prisoner, cell_centre(34, 34));  // the walk, done
  game.game_turn += 1;  // eating does not wait for the turn
  EXPECT_EQ(prison_feed(prisoner, *prison), 1);
  EXPECT_FALSE(thing_get(chicken_index) != nullptr && (thing_get(chicken_index)->flags & kThingInUse) &&
               thing_get(chicken_index)->model == kModelFood);
  EXPECT_NE(person_of(prisoner)->current_instance, 0);
}

// A chicken at the end of a prisoner's walk keeps it from looking for another, even one
// that a player possesses.
TEST_F(RoomKindsTest, APrisonerWalkingToAChickenLooksForNoOther) {
  Room* prison = build(kRoomPrison, 0, 10, 10, 2, 2);
  prison->total_capacity = 4;
  Thing& prisoner = creature(5, 1, 31, 31);
  ASSERT_EQ(add_creature_to_room(prisoner, *prison), 1);
  internal_set_creature_state(prisoner, kStateInPrison);
  ASSERT_NE(create_object(cell_centre(34, 34), kModelFood, 0, -1), nullptr);
  Thing* ridden = create_object(cell_centre(50, 50), kModelFood, 0, -1);
  ASSERT_NE(ridden, nullptr);
  Player& gaoler = game.players[0];
  gaoler.work_state = 11;  // possessing
  gaoler.player_instance = kPlayerInstanceNone;
  gaoler.controlled_thing = ridden->index;
  person_of(prisoner)->move_target = cell_centre(50, 50);
  game.creature_stats[5].hunger_rate = 10;
  game.game_turn = uint32_t(64 - prisoner.index % 64);
  EXPECT_EQ(prison_feed(prisoner, *prison), 0);
  gaoler.controlled_thing = 0;
  EXPECT_EQ(prison_feed(prisoner, *prison), 0);
  delete_thing(*ridden);
  EXPECT_EQ(prison_feed(prisoner, *prison), 1);
}

// A trainer's round: it walks to its dungeon's post, takes the first free side of it in
// the room, turns to face the post and strikes it every eighth turn of the bout.
TEST_F(RoomKindsTest, ATrainerWalksToAPostTakesASideFacesItAndStrikes) {
  enum { kWalk = 1, kAtPost = 2, kToSide = 3, kFacePost = 4, kStrike = 5 };
  Room* room = build(kRoomTraining, 0, 20, 10, 3, 3);
  ASSERT_NE(create_object(cell_centre(64, 34), kTrainingPostModel, 0, -1), nullptr);  // the middle slab
  Thing& c = creature(1, 0, 61, 31);
  Person* p = person_of(c);
  p->training_mode = kWalk;
  kPostCountdown.set(*p, 1);
  training_step(c, *room);
  const Coord3d to_post = room_kind_target(*p, kTrainingTargetAt);
  EXPECT_EQ(pv(to_post.x >> 8), 64);
  EXPECT_EQ(pv(to_post.y >> 8), 34);
  EXPECT_EQ(pv(kPostCountdown(*p)), 50);
  move_thing_in_map(c, cell_centre(64, 34));  // the walk, done
  training_step(c, *room);
  EXPECT_EQ(pv(p->training_mode), kAtPost);
  // The side above the post is room and free.
  training_step(c, *room);
  EXPECT_EQ(pv(p->training_mode), kToSide);
  const Coord3d side = room_kind_target(*p, kTrainingTargetAt);
  EXPECT_EQ(pv(side.x >> 8), 64);
  EXPECT_EQ(pv(side.y >> 8), 33);
  EXPECT_EQ(pv(kPostCellX(*p)), 64);
  move_thing_in_map(c, cell_centre(64, 33));
  training_step(c, *room);
  EXPECT_EQ(pv(p->training_mode), kFacePost);
  c.heading = uint16_t((get_angle_xy(c.pos, cell_centre(64, 34)) + 1024) & 2047);  // its back to the post
  training_step(c, *room);
  EXPECT_EQ(pv(p->training_mode), kFacePost);
  c.heading = uint16_t(get_angle_xy(c.pos, cell_centre(64, 34)));  // turned round
  training_step(c, *room);
  ASSERT_EQ(pv(p->training_mode), kStrike);
  EXPECT_EQ(pv(kBoutCountdown(*p)), 75);
  int first_strike = -1;
  for (int i = 0; i < 16 && first_strike < 0; ++i) {
    training_step(c, *room);
    if (p->current_instance != 0) first_strike = int(kBoutCountdown(*p));
  }
  EXPECT_EQ(first_strike, 72);  // the first multiple of eight under 75
}

// A trainer's walk that finds no route gives -1, which ends the creature's turn in its
// update; a walk under way and a turn give their own results.
TEST_F(RoomKindsTest, ATrainersFailedWalkGivesMinusOne) {
  enum { kWalk = 1, kToSide = 3, kFacePost = 4 };
  Room* room = build(kRoomTraining, 0, 20, 10, 3, 3);
  for (int y = 98; y <= 102; ++y)  // a pocket at cell 100,100 walled off by solid cells
    for (int x = 98; x <= 102; ++x)
      if (x == 98 || x == 102 || y == 98 || y == 102) map_element_at(uint32_t(x), uint32_t(y)).flags |= kCellSolid;
  init_navigation_map();
  Thing& c = creature(1, 0, 61, 31);
  Person* p = person_of(c);
  for (int mode : {kWalk, kToSide}) {
    SCOPED_TRACE(mode);
    internal_set_creature_state(c, kStateTrain);
    p->training_mode = uint8_t(mode);
    kPostCountdown.set(*p, 10);
    set_room_kind_target(*p, kTrainingTargetAt, cell_centre(100, 100));
    ErrorCapture errors;
    EXPECT_EQ(training_step(c, *room), -1);
    EXPECT_NE(+c.state, kStateTrain);
  }
  internal_set_creature_state(c, kStateTrain);
  p->training_mode = kFacePost;
  kPostCellX.set(*p, 64);
  kPostCellY.set(*p, 34);
  c.heading = uint16_t((get_angle_xy(c.pos, cell_centre(64, 34)) + 1024) & 2047);
  EXPECT_GT(training_step(c, *room), 56);
}

TEST_F(RoomKindsTest, ARefusedJobAndATrainingLevelUpLastTheirFiftyTurns) {
  Room* post = build(kRoomGuardPost, 0, 10, 10, 1, 1);
  game.creature_stats[5].refused_jobs = 512;  // the guard post's job
  Thing& refuser = creature(5, 0, 31, 31);
  ASSERT_EQ(setup_creature_job_in_room(refuser, post), 0);
  ASSERT_EQ(+refuser.state, kStateRefuseJob);
  for (int turn = 0; turn < 10; ++turn) refuse_job_state(refuser);
  EXPECT_EQ(+refuser.state, kStateRefuseJob);

  Room* training = build(kRoomTraining, 0, 20, 10, 3, 3);
  training->total_capacity = 8;
  game.creature_stats[6].field29 = 1;  // kind 6 trains, for nothing
  game.creature_stats[6].field25 = 0;
  game.creature_stats[6].experience_for_level[0] = 1;
  game.dungeons[0].max_level_of_kind[6] = 10;
  game.dungeons[0].total_gold = game.dungeons[0].reserve_gold = 1000;
  Thing& trainee = creature(6, 0, 64, 34);
  ASSERT_EQ(add_creature_to_room(trainee, *training), 1);
  internal_set_creature_state(trainee, kStateTrain);
  person_of(trainee)->experience = 256;  // a new level is due
  training_state(trainee);
  ASSERT_EQ(+trainee.state, kStateCelebrate);
  for (int turn = 0; turn < 10; ++turn) celebrate_state(trainee);
  EXPECT_EQ(+trainee.state, kStateCelebrate);
}

TEST_F(RoomKindsTest, TheLoadCheckRefusesRoomKindIndicesOutOfRange) {
  struct Case {
    const char* what;
    void (*damage)(Thing&);
  };
  const Case cases[] = {
      {"lair totem", [](Thing& t) { person_of(t)->lair_totem = kThingSlots; }},
      {"sparring partner", [](Thing& t) {
         t.state = kStateTrain;
         kPartner.set(*person_of(t), kThingSlots);
       }},
      {"torture device", [](Thing& t) {
         t.state = kStateBeingTortured;
         kTortureDevice.set(*person_of(t), kThingSlots);
       }},
      {"scavenge target", [](Thing&) { game.dungeons[1].scavenge_target[3] = kThingSlots; }},
  };
  for (const Case& c : cases) {
    SetUp();
    Thing& t = creature(5, 0, 31, 31);
    EXPECT_EQ(room_kind_indices_valid(), 1) << c.what;
    c.damage(t);
    EXPECT_EQ(room_kind_indices_valid(), 0) << c.what;
  }
}

// A creature walking to a room, or just arrived, still holds its last role's bytes where
// the room's own fields will go: a game saved then must load.
TEST_F(RoomKindsTest, TheLoadCheckAcceptsOldRoleBytesBeforeTheRoomsStartState) {
  const uint8_t before_start[][2] = {{kStateMoveToPosition, kStateArriveAtTraining},
                                     {kStateArriveAtTraining, 0},
                                     {kStateMoveToPosition, kStateArriveAtTorture},
                                     {kStateArriveAtTortureOwn, 0}};
  for (const auto& states : before_start) {
    SetUp();
    Thing& t = creature(5, 0, 31, 31);
    t.state = states[0];
    t.pending_state = states[1];
    kTortureDevice.set(*person_of(t), 0xFFFF);
    kPartner.set(*person_of(t), 0xFFFF);
    EXPECT_EQ(room_kind_indices_valid(), 1) << int(states[0]) << " " << int(states[1]);
  }
}

// ---- research ----

// A researcher of a kind that lives for research, on its turn, casts at the first other
// creature it sees in the room and sends it out; with nobody in sight it walks toward
// the nearest one. Off its turn, or of another main job, it only researches.
TEST_F(RoomKindsTest, AResearcherDisturbsTheCreatureItSeesOrWalksTowardTheNearest) {
  struct Case {
    const char* what;
    int main_job, sight, turn_offset;
    bool casts, walks;
  };
  const Case cases[] = {
      {"in sight", 4, 20, 0, true, false},
      {"out of sight", 4, 1, 0, false, true},
      {"not its turn", 4, 20, 1, false, false},
      {"another main job", 8, 20, 0, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    CreatureStats& s = game.creature_stats[8];
    s.main_job = uint16_t(c.main_job);
    s.research_skill = 10;
    s.field23 = 5;  // turns between disturbances
    const int16_t anger = 30;
    std::memcpy(s.unread_196, &anger, sizeof anger);
    s.annoy_level = 1000;
    s.sight_range = uint8_t(c.sight);
    s.eye_height = 256;
    Room* lab = build(kResearchRoomKind, 0, 10, 10, 3, 3);
    ASSERT_NE(lab, nullptr);
    game.dungeons[0].room_researchable[2] = 1;
    add_research_item(0, kResearchRoom, 2, 100);
    game.dungeons[0].current_research = 0;
    Thing& researcher = creature(8, 0, 31, 31);
    Thing& other = creature(5, 0, 37, 37);
    for (Thing* t : {&researcher, &other}) t->pos.z = uint16_t(get_floor_height(t->pos));
    Person& p = *person_of(researcher);
    p.work_room = lab->index;
    p.instances_known[5] = 1;
    game.game_turn += (5 - (game.game_turn + researcher.index) % 5) % 5 + uint32_t(c.turn_offset);
    const int other_state = other.state;
    creature_research_step(researcher);
    EXPECT_GT(pv(game.dungeons[0].research_progress), 0) << c.what;
    EXPECT_EQ(p.current_instance, c.casts ? 5 : 0) << c.what;
    EXPECT_EQ(pv(p.instance_target), c.casts ? other.index : 0) << c.what;
    EXPECT_EQ(pv(p.anger[4]), c.casts ? 30 : 0) << c.what;
    EXPECT_EQ(int(other.state), c.casts ? int(kStateLeaveRoom) : other_state) << c.what;
    if (c.casts) {
      EXPECT_EQ(pv(person_of(other)->state_sound_turn) & 0xFFFF, pv(lab->index)) << c.what;
    }
    EXPECT_EQ(researcher.pending_state == 31, c.walks) << c.what;
  }
}

}  // namespace

// ---- temple and hatchery: what reaches the whole dungeon ----

// The table rows that act on the whole dungeon: a blessing or curse on every one of the
// player's creatures at the sacrifices' mean level, the current manufacture finished
// (never set back), and every chicken of the player ended.
TEST_F(RoomKindsTest, SacrificePairsActOnEveryCreatureTheManufactureAndTheChickens) {
  for (int row : {14, 15})  // durations of spells 26 and 27 by level
    for (int level = 0; level <= 8; ++level)
      game.game_config.values[kRoomConfigRows + row * kPowerConfigValues + 11 + level - 1] = 100 * row + level;
  Dungeon& d = game.dungeons[0];
  auto sacrifice = [&](int kind, int level) {
    d.sacrificed_of_kind[kind] = uint8_t(d.sacrificed_of_kind[kind] + 1);
    d.sacrificed_levels_of_kind[kind] = uint8_t(d.sacrificed_levels_of_kind[kind] + level + 1);
    return temple_sacrifice_result(cell_centre(31, 31), kind, 0);
  };
  Thing* ours[] = {&creature(3, 0, 20, 20), &creature(5, 0, 22, 20)};
  Thing& theirs = creature(3, 1, 24, 20);

  EXPECT_EQ(sacrifice(22, 2), 1);
  EXPECT_EQ(sacrifice(22, 4), 3);  // spell 27 at (3 + 5) / 2
  for (Thing* t : ours) EXPECT_EQ(get_spell_duration_left(*t, 27), 1504);
  EXPECT_EQ(get_spell_duration_left(theirs, 27), 0);
  EXPECT_EQ(d.sacrificed_of_kind[22] + d.sacrificed_levels_of_kind[22], 0);

  EXPECT_EQ(sacrifice(25, 0), -1);  // one alone is refused
  EXPECT_EQ(sacrifice(25, 2), 3);   // spell 26 at (1 + 3) / 2
  for (Thing* t : ours) EXPECT_EQ(get_spell_duration_left(*t, 26), 1402);
  EXPECT_EQ(get_spell_duration_left(theirs, 26), 0);

  game.settings.traps[2].values[1] = 50;
  for (int32_t progress : {10 * 256, 60 * 256}) {
    SCOPED_TRACE(progress);
    d.manufacture_class = 8;  // a trap
    d.manufacture_kind = 2;
    d.manufacture_progress = progress;
    EXPECT_EQ(sacrifice(24, 0), 1);
    EXPECT_EQ(sacrifice(24, 0), 2);
    EXPECT_EQ(pv(d.manufacture_progress), std::max(progress, 50 * 256));
    EXPECT_EQ(d.sacrificed_of_kind[24], 0);
  }

  Thing* free_chicken = create_object(cell_centre(12, 12), kModelFood, 0, -1);
  Thing* held_chicken = create_object(cell_centre(13, 12), kModelFood, 0, -1);
  Thing* their_chicken = create_object(cell_centre(14, 12), kModelFood, 1, -1);
  ASSERT_TRUE(free_chicken && held_chicken && their_chicken);
  held_chicken->flags |= kThingInLimbo;
  EXPECT_EQ(sacrifice(28, 0), 3);
  EXPECT_EQ(thing_data_u8(*free_chicken, kFoodKillAt), 1);
  EXPECT_EQ(thing_data_u8(*held_chicken, kFoodKillAt), 0);
  EXPECT_EQ(thing_data_u8(*their_chicken, kFoodKillAt), 0);
  EXPECT_EQ(temple_sacrifice_result(cell_centre(31, 31), 28, 0), -1);  // n[28] was cleared
  // The chicken-spelled creatures are chickens with no time left until their own next
  // turn takes the spell off and they start turning back.
  for (Thing* t : ours) {
    EXPECT_NE(person_of(*t)->creature_flags & kCreatureChicken, 0);
    EXPECT_GE(creature_spell_slot(*t, 27), 0);
    EXPECT_EQ(get_spell_duration_left(*t, 27), 0);
    update_creature_spell_timers(*t);
    EXPECT_LT(creature_spell_slot(*t, 27), 0);
    EXPECT_EQ(+t->state, kStateStopBeingChicken);
  }
}

// A chicken-spelled creature that is eaten dies on the spot and leaves no body; the
// eater eats and its owner counts the meal.
TEST_F(RoomKindsTest, AnEatenChickenCreatureDiesAndLeavesNoBody) {
  for (int level = 0; level <= 8; ++level)  // the chicken spell's duration by level
    game.game_config.values[kRoomConfigRows + 15 * kPowerConfigValues + 11 + level - 1] = 500;
  Room* hatchery = build(kRoomHatchery, 0, 10, 10, 2, 2);
  Thing& eater = creature(3, 0, 31, 31);
  Thing& victim = creature(5, 1, 32, 32);
  apply_spell_effect_to_creature(victim, 27, 0);
  ASSERT_GT(get_spell_duration_left(victim, 27), 0);
  const uint16_t victim_index = victim.index;
  freeze_food(victim);
  start_eating_food(eater, victim, hatchery);
  EXPECT_FALSE(game.things[victim_index].flags & kThingInUse);
  for (const Thing& t : game.things)
    EXPECT_FALSE((t.flags & kThingInUse) && t.thing_class == kThingDeadCreature);
  EXPECT_EQ(+eater.state, kStateEating);
  EXPECT_EQ(+eater.pending_state, kStateGoToGardenToEat);
  EXPECT_EQ(dungeon_statistic(0, kStatEaten), 1);
}

// A counted chicken flees a creature within 768 of it (768 itself included), heading away
// from it; a chicken steps only when its facing, turned by at most 62, is within 284 of
// its heading (284 included).
TEST_F(RoomKindsTest, AChickenFleesWithin768AndStepsWhenFacingWithin284) {
  struct Case {
    int creature_cells;  // east of the chicken; 0: no creature
    uint16_t heading;
    uint16_t heading_after;
    int walk_after;
  };
  const Case cases[] = {{3, 0, 1536, 6}, {4, 0, 0, 5}, {0, 346, 346, 5}, {0, 347, 347, 6}};
  uint32_t turn = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creature_cells * 1000 + c.heading);
    SetUp();
    game.game_turn = ++turn;
    Room* hatchery = build(kRoomHatchery, 0, 10, 10, 2, 2);
    hatchery->total_capacity = 4;
    hatchery->used_capacity = 1;
    Thing* chicken = create_object(cell_centre(31, 31), kModelFood, 0, -1);
    ASSERT_NE(chicken, nullptr);
    set_thing_data_u16(*chicken, kFoodTimerAt, 0xffff);  // counted
    set_thing_data_u8(*chicken, kFoodWalkAt, 6);
    set_thing_data_u16(*chicken, kFoodHeadingAt, c.heading);
    chicken->heading = 0;
    chicken->pos.z = uint16_t(get_floor_height(chicken->pos));
    if (c.creature_cells) creature(5, 0, 31 + c.creature_cells, 31);
    ASSERT_EQ(chicken_update(*chicken), 1);
    EXPECT_EQ(thing_data_u16(*chicken, kFoodHeadingAt), c.heading_after);
    EXPECT_EQ(int(int8_t(thing_data_u8(*chicken, kFoodWalkAt))), c.walk_after);
  }
}

// A counted chicken picked up by the hand leaves its hatchery's count and starts to live
// out the chicken's life; one slapped on the floor is removed and uncounted too.
TEST_F(RoomKindsTest, AHatcheryChickenTakenByTheHandOrSlappedLeavesTheCount) {
  rule(1370465, 2, 321);  // a chicken's life
  Room* hatchery = build(kRoomHatchery, 0, 10, 10, 2, 2);
  hatchery->total_capacity = 4;
  hatchery->used_capacity = 0;
  auto counted_chicken = [&](int cx) {
    Thing* c = create_object(cell_centre(cx, 31), kModelFood, 0, -1);
    EXPECT_NE(c, nullptr);
    set_thing_data_u16(*c, kFoodTimerAt, 0xffff);  // counted
    ++hatchery->used_capacity;
    return c;
  };
  Player& p = game.players[0];
  Thing* taken = counted_chicken(31);
  ASSERT_EQ(put_thing_in_player_hand(taken->index, 0), 1);
  for (int i = 0; i < 4 && p.player_instance != 0; ++i) process_player_instance(p);
  EXPECT_EQ(+game.dungeons[0].hand_things[0], +taken->index);
  EXPECT_EQ(+hatchery->used_capacity, 0);
  EXPECT_EQ(int16_t(thing_data_u16(*taken, kFoodTimerAt)), 321);

  Thing* slapped = counted_chicken(32);
  const uint16_t index = slapped->index;
  p.instance_target = index;
  p.instance_target_turn = int32_t(slapped->creation_turn);
  ASSERT_EQ(set_player_instance(p, kPlayerInstanceSlap, 1), 1);
  for (int i = 0; i < 8 && p.player_instance == kPlayerInstanceSlap; ++i) process_player_instance(p);
  EXPECT_EQ(+hatchery->used_capacity, 0);
  const Thing* left = thing_get(index);
  EXPECT_TRUE(left == nullptr || !(left->flags & kThingInUse) || left->thing_class != kThingObject);
}

// An intruder beside an enemy room goes into it to damage it; standing in it, it wears
// its slab down two points a blow, and the blow that finds two or less left takes the
// slab from the room and counts one for its owner.
TEST_F(RoomKindsTest, AnIntruderGoesIntoARoomWearsItsSlabDownThenBreaksItOff) {
  for (int c = 0; c < 9; ++c) map_set_column_index(map_element_at(27 + c % 3, 30 + c / 3), 1);  // floor beside it
  Room* room = build(kRoomHatchery, 0, 10, 10, 2, 1);
  ASSERT_NE(room, nullptr);
  SlabMap& slab = slab_at(10, 10);
  slab.health = 5;
  Thing& hero = creature(3, 4, 28, 31);
  damage_rooms_state(hero);
  EXPECT_EQ(+hero.pending_state, kStateDamageRooms);
  EXPECT_EQ(+person_of(hero)->job_room, +room->index);
  EXPECT_EQ(+slab.health, 5);  // no blow from outside
  move_thing_in_map(hero, cell_centre(31, 31));
  auto blow = [&] {
    damage_rooms_state(hero);
    EXPECT_TRUE(creature_is_using_instance(hero));
    for (int i = 0; i < 20 && creature_is_using_instance(hero); ++i) process_creature_instance(hero);
  };
  blow();
  EXPECT_EQ(+slab.health, 3);
  blow();
  EXPECT_EQ(+slab.health, 1);
  EXPECT_EQ(+game.dungeons[0].script_counters[3], 0);
  blow();
  EXPECT_EQ(room_at_cell(31, 31), nullptr);
  EXPECT_EQ(+game.dungeons[0].script_counters[3], 1);
  EXPECT_NE(room_at_cell(34, 31), nullptr);  // the other slab stays the room's
}

// An object dropped onto a temple's pool is offered and gone: a chicken ends all its
// owner's chickens; gold in a network game is shared among the temple owner's allies
// (both ways allied, in play), and kept by no one otherwise.
// A prayer spot is sought in the sides of the creature's temple slab from the one its
// facing picks; a side with no open cell gives way to the next.
TEST_F(RoomKindsTest, APrayerSpotSkipsASideWithNoOpenCell) {
  Room* temple = build(kRoomTemple, 0, 20, 10, 3, 1);
  Thing& c = creature(5, 0, 64, 31);
  c.heading = 0;  // east first while both east and west are temple
  Coord3d spot{};
  ASSERT_EQ(find_prayer_spot(c, *temple, &spot), 1);
  EXPECT_EQ(pv((spot.x >> 8) / 3), 22);
  for (int y = 30; y <= 32; ++y)
    for (int x = 66; x <= 68; ++x) map_element_at(uint32_t(x), uint32_t(y)).flags |= kCellSolid;
  ASSERT_EQ(find_prayer_spot(c, *temple, &spot), 1);
  EXPECT_EQ(pv((spot.x >> 8) / 3), 20);
}

TEST_F(RoomKindsTest, ObjectsDroppedInTheTemplePoolAreOffered) {
  Room* temple = build(kRoomTemple, 0, 10, 10, 2, 2);
  ASSERT_NE(temple, nullptr);
  game.columns[2] = game.columns[1];
  game.columns[2].cubes[0] = 296;  // a pool cube on top
  map_set_column_index(map_element_at(31, 31), 2);
  for (int q : {2, 3}) {
    game.players[q].flags = kPlayerInUse;
    game.players[q].player_number = uint8_t(q);
  }
  game.players[0].alliances = (1u << 1) | (1u << 2) | (1u << 3);
  game.players[1].alliances = 1u << 0;
  game.players[2].alliances = 1u << 0;  // player 3 is not allied back
  auto drop = [&](int model, int owner) {
    Coord3d at = cell_centre(31, 31);
    at.z = uint16_t(get_floor_height(at));
    Thing* o = create_object(at, uint16_t(model), uint16_t(owner), -1);
    EXPECT_NE(o, nullptr);
    o->floor_height = o->pos.z;  // landed
    return o;
  };
  auto gone = [](uint16_t index) {
    const Thing* t = thing_get(index);
    return t == nullptr || !(t->flags & kThingInUse);
  };

  Thing* elsewhere = create_object(cell_centre(34, 34), kModelFood, 0, -1);
  Thing* chicken = drop(kModelFood, 0);
  const uint16_t chicken_index = chicken->index;
  EXPECT_EQ(update_dropped_object(*chicken), -1);
  EXPECT_TRUE(gone(chicken_index));
  EXPECT_EQ(+game.dungeons[0].chicken_offerings, 1);
  EXPECT_EQ(thing_data_u8(*elsewhere, kFoodKillAt), 1);

  struct Case {
    const char* what;
    uint32_t network;
    int32_t share;  // to each of players 1 and 2
  };
  for (const Case& c : {Case{"network", kNetworkGame, 150}, Case{"alone", 0, 0}}) {
    SCOPED_TRACE(c.what);
    game.header.network_flags = c.network;
    for (int q = 0; q < 4; ++q) game.dungeons[q].total_gold = game.dungeons[q].reserve_gold = 0;
    Thing* gold = drop(kModelGoldPot, 0);
    set_thing_gold(*gold, 300);
    const uint16_t index = gold->index;
    EXPECT_EQ(update_dropped_object(*gold), -1);
    EXPECT_TRUE(gone(index));
    for (int q : {1, 2}) {
      EXPECT_EQ(pv(game.dungeons[q].total_gold), c.share) << q;
      EXPECT_EQ(pv(game.dungeons[q].reserve_gold), c.share) << q;
    }
    EXPECT_EQ(pv(game.dungeons[3].total_gold), 0);
    EXPECT_EQ(pv(game.dungeons[0].total_gold), 0);
  }
  EXPECT_EQ(+game.dungeons[0].gold_offerings, 2);
}

// An annoyed creature of a kind that wants the temple goes to pray there, once per 128
// turns; a kind that refuses praying stays where it is.
TEST_F(RoomKindsTest, AnAnnoyedCreatureGoesToPrayUnlessItsKindRefusesPraying) {
  Room* temple = build(kRoomTemple, 0, 10, 10, 2, 2);
  ASSERT_NE(temple, nullptr);
  temple->total_capacity = 4;
  for (bool refuses : {false, true}) {
    SCOPED_TRACE(refuses);
    CreatureStats& stats = game.creature_stats[5];
    stats.annoy_level = 100;
    stats.temple_value = -1;
    stats.refused_jobs = uint16_t(refuses ? room_kind_job_flag(kRoomTemple) : 0);
    Thing& c = creature(5, 0, 34, 34);
    add_creature_anger(c, 150, 4);
    game.game_turn = 1000 + (c.index % 64 == 24 ? 1 : 0);  // not the turn for an anger job
    ASSERT_EQ(get_creature_anger_reason(c), 4);
    const int went = angry_creature_turn(c, stats);
    EXPECT_EQ(went, refuses ? 0 : 1);
    EXPECT_EQ(c.state == kStateArriveAtTemple || c.pending_state == kStateArriveAtTemple, !refuses);
    if (!refuses) EXPECT_EQ(+person_of(c)->target_room, +temple->index);
  }
}

// A creature told to make its lair where it stands makes it on a slab of its owner's
// lair and chooses again where the totem cannot go; on another player's lair it makes
// none. Either way it ends in its default state unless it chooses again.
TEST_F(RoomKindsTest, MakingALairHereNeedsTheOwnersLairUnderfoot) {
  game.creature_stats[5].lair_size = 2;
  Room* own = build(kRoomLair, 0, 10, 10, 2, 1);
  Room* theirs = build(kRoomLair, 1, 20, 10, 1, 1);
  own->total_capacity = theirs->total_capacity = 6;
  struct Case {
    const char* what;
    int cx;
    bool made;
    int state;
  };
  const Case cases[] = {
      {"own lair", 31, true, kStateCreatureIdle},
      {"own lair, the cell already holds a totem", 31, false, kStateLookForLair},
      {"another player's lair", 61, false, kStateCreatureIdle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Thing& t = creature(5, 0, c.cx, 31);
    internal_set_creature_state(t, kStateChangeLair);  // the make-it-here state
    run_state_process(t);
    EXPECT_EQ(person_of(t)->lair_room != 0, c.made);
    if (c.made) EXPECT_EQ(pv(person_of(t)->lair_room), pv(own->index));
    EXPECT_EQ(+t.state, c.state);
  }
  EXPECT_EQ(pv(theirs->used_capacity), 0);
}

// A creature leaving its owner walks into the owner's nearest entrance to leave through
// it; without an entrance it goes back to its default state.
TEST_F(RoomKindsTest, ALeavingCreatureHeadsForItsOwnersEntrance) {
  for (int c = 0; c < 9; ++c) map_set_column_index(map_element_at(33 + c % 3, 30 + c / 3), 1);  // floor beside it
  Room* entrance = build(kRoomEntrance, 0, 10, 10, 1, 1);
  ASSERT_NE(entrance, nullptr);
  Thing& leaving = creature(5, 0, 34, 31);
  internal_set_creature_state(leaving, kStateGoToEntranceToLeave);
  run_state_process(leaving);
  EXPECT_EQ(+leaving.pending_state, kStateLeaveThroughEntrance);
  Thing& stuck = creature(5, 1, 34, 31);
  internal_set_creature_state(stuck, kStateGoToEntranceToLeave);
  run_state_process(stuck);
  EXPECT_NE(+stuck.state, kStateGoToEntranceToLeave);
  EXPECT_NE(+stuck.pending_state, kStateLeaveThroughEntrance);
}

// A creature of a fallen dungeon leaves from whatever entrance it stands in, leaving
// nothing behind; away from any entrance, with none of its own to head for, it leaves a body.
TEST_F(RoomKindsTest, AFallenDungeonsCreatureLeavesFromAnyEntranceItStandsIn) {
  Room* entrance = build(kRoomEntrance, 0, 10, 10, 1, 1);
  auto bodies = [] {
    int n = 0;
    for (const Thing& t : game.things) n += (t.flags & kThingInUse) && t.thing_class == kThingDeadCreature;
    return n;
  };
  struct Case {
    int x, y;
    int bodies;
  };
  for (const Case c : {Case{entrance->centre_x, entrance->centre_y, 0}, Case{40, 40, 1}}) {
    Thing& leaver = creature(5, 1, c.x, c.y);  // player 1 has no entrance
    const int before = bodies();
    EXPECT_EQ(leave_through_entrance_state(leaver), -1) << c.x;
    EXPECT_EQ(bodies() - before, c.bodies) << c.x;
  }
}

// A jailer tending the prison aims its instance at the last prisoner of the room's list
// not held by the spell, else at the held one whose spell has least time left. A room's
// list has the newest first, so the last in it is the prisoner put in first.
TEST_F(RoomKindsTest, AJailerTendsTheLastUnheldPrisonerElseTheOneSoonestFree) {
  struct Case {
    const char* what;
    int held_turns[2];  // in the order put in; 0: not held
    int target;         // which prisoner
  };
  const Case cases[] = {
      {"none held", {0, 0}, 0},
      {"the first put in held", {40, 0}, 1},
      {"both held, the first sooner free", {30, 40}, 0},
      {"both held, the last sooner free", {50, 40}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Room* prison = build(kRoomPrison, 0, 10, 10, 3, 3);
    ASSERT_NE(prison, nullptr);
    prison->total_capacity = 4;
    Thing* prisoners[2] = {&creature(5, 1, 31, 31), &creature(5, 1, 37, 37)};
    for (int i = 0; i < 2; ++i) {
      Thing& t = *prisoners[i];
      internal_set_creature_state(t, kStateInPrison);
      ASSERT_EQ(add_creature_to_room(t, *prison), 1);
      if (c.held_turns[i] != 0) {
        person_of(t)->hold_flags |= 0x02;  // held by the spell
        set_spell_slot(*person_of(t), 0, 3, int16_t(c.held_turns[i]));
      }
    }
    game.creature_stats[5].sight_range = 20;
    game.creature_stats[5].eye_height = 256;
    Thing& jailer = creature(5, 0, 34, 31);
    internal_set_creature_state(jailer, kStateVisitPrisoners);
    run_state_process(jailer);
    EXPECT_EQ(+person_of(jailer)->current_instance, 7);
    EXPECT_EQ(+person_of(jailer)->instance_target, +prisoners[c.target]->index);
  }
}

// A guard meeting an enemy far from its guard post goes back to the post instead of
// fighting; near the post it fights; a guard whose post is gone loses the guard job.
TEST_F(RoomKindsTest, AGuardFarFromItsPostGoesBackInsteadOfFighting) {
  for (int x = 33; x < 72; ++x)  // a corridor east of the post
    for (int y = 30; y < 33; ++y) map_set_column_index(map_element_at(x, y), 1);
  Room* post = build(16, 0, 10, 10, 1, 1);  // a guard post
  ASSERT_NE(post, nullptr);
  constexpr uint16_t kGuardJob = 512;
  constexpr int kContinue = kStateInCombat;
  struct Case {
    const char* what;
    int cx;          // the guard's cell on row 31
    bool has_post;
    bool goes_back;  // pending the fight's state after a move into the post
    bool keeps_job;
  };
  const Case cases[] = {
      {"far from the post", 64, true, true, true},
      {"near the post", 40, true, false, true},
      {"no post", 64, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Thing& guard = creature(5, 0, c.cx, 31);
    Thing& enemy = creature(5, 1, c.cx + 2, 31);
    Person& p = *person_of(guard);
    p.room_job_flags = kGuardJob;
    p.guard_post = c.has_post ? post->index : 0;
    guard.pending_state = 0;
    ErrorCapture errors;
    combat_melee_move(guard, enemy, 512, kContinue);
    EXPECT_EQ(guard.pending_state == kContinue, c.goes_back);
    EXPECT_EQ((p.room_job_flags & kGuardJob) != 0, c.keeps_job);
    delete_thing(guard);
    delete_thing(enemy);
  }
}
