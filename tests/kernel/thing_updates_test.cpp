// The per-class updates on a small kit map: a creature's death on a door cell and its
// flight from lava, corpses on door cells and hazard floors, traps, the spreading
// power hazard and the shot's choice of target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "creatures/Anger.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/group.h"
#include "core/records/creature_stats.h"
#include "core/records/person.h"
#include "creatures/combat_states.h"
#include "creatures/spells.h"
#include "creatures/turning_and_sight.h"
#include "core/GameStructure.h"
#include "core/angles.h"
#include "core/game_config.h"
#include "core/model_tables.h"
#include "kernel/UPDATE.h"
#include "kernel/creature_update.h"
#include "kernel/INITS.h"
#include "kernel/game_support.h"
#include "kernel/kernel_fixture.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"
#include "kernel/thing_updates.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

Coord3d at_cell(int x, int y) { return Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}; }

class ThingUpdatesTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
    std::vector<std::string> rows(30, std::string(30, 'c'));
    std::vector<std::string> owners(30, std::string(30, '0'));
    ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
    init_navigation_map();
    game.game_turn = 1000;
  }
  // Effect elements are made only near a player's camera.
  static void watch_from_camera(const Coord3d& at) {
    game.players[0].flags |= kPlayerInUse;
    game.players[0].current_camera = 0;
    game.players[0].cameras[0].x = at.x;
    game.players[0].cameras[0].y = at.y;
  }
  static void mark_hazard(int x, int y) { game.navigation_map.cells[(y << 8) | x] |= 0x10; }
  static bool in_use(uint16_t index) { return thing_get(index) != nullptr && (thing_get(index)->flags & kThingInUse); }
  static int count_class(uint8_t thing_class) {
    int n = 0;
    for (int i = 1; i < kThingSlots; ++i) n += (game.things[i].flags & kThingInUse) && game.things[i].thing_class == thing_class;
    return n;
  }
};

TEST_F(ThingUpdatesTest, UnconsciousCreatureDiesOnADoorCellOnly) {
  Thing* on_door = create_creature(at_cell(10, 10), 2, 0);
  Thing* elsewhere = create_creature(at_cell(14, 14), 2, 0);
  ASSERT_TRUE(on_door && elsewhere);
  map_element_at(10, 10).flags |= kCellDoor;
  on_door->state = kStateUnconscious;
  elsewhere->state = kStateUnconscious;
  EXPECT_EQ(update_creature(*on_door), 0);
  EXPECT_NE(update_creature(*elsewhere), 0);
  elsewhere->health = -1;
  EXPECT_EQ(update_creature(*elsewhere), 0);
}

TEST_F(ThingUpdatesTest, CorpseOnADoorCellLiesDownAnew) {
  Thing* body = create_dead_creature(at_cell(10, 10), 3, 1, 1, 4);
  ASSERT_NE(body, nullptr);
  body->state = 2;
  map_element_at(10, 10).flags |= kCellDoor;
  const int before = count_class(kThingDeadCreature);
  EXPECT_EQ(update_dead_creature(*body), 0);
  EXPECT_EQ(count_class(kThingDeadCreature), before);
  Thing* again = nullptr;
  for (int i = 1; i < kThingSlots; ++i)
    if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingDeadCreature) again = &game.things[i];
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->model, 3);
  EXPECT_EQ(again->owner, 1);
  EXPECT_EQ(thing_data_u8(*again, 0), 4);
  EXPECT_EQ(again->state, 2);
}

TEST_F(ThingUpdatesTest, HazardFloorFreesTrapsAndCorpsesUnlessDragged) {
  mark_hazard(12, 12);
  for (uint8_t thing_class : {kThingTrap, kThingDeadCreature}) {
    for (bool dragged : {false, true}) {
      Thing* t = thing_class == kThingTrap ? create_trap(at_cell(12, 12), 1, 0)
                                           : create_dead_creature(at_cell(12, 12), 3, 1, 0, 0);
      ASSERT_NE(t, nullptr);
      t->state = 2;
      if (dragged) t->move_flags |= kMoveBeingDragged;
      const uint16_t index = t->index;
      const int result = thing_class == kThingTrap ? update_trap(*t) : update_dead_creature(*t);
      EXPECT_EQ(in_use(index), dragged) << int(thing_class);
      if (!dragged) EXPECT_EQ(result, 0);
      if (in_use(index)) delete_thing(*t);
    }
  }
}

TEST_F(ThingUpdatesTest, PowerHazardSpreadsOnlyInItsWindowAndNeverOntoAHazard) {
  game.game_config.values[7 * 19 + 26] = 200;                      // the hazard's duration
  game.game_config.values[kRoomConfigRows + 7 * kPowerConfigValues + 10 + 8] = 9;  // reach at level 8
  Thing* hazard = create_class13_thing(at_cell(13, 13), 8, 0);
  ASSERT_NE(hazard, nullptr);
  const int32_t duration = thing_data_u16(*hazard, 3);
  ASSERT_GE(duration, 10);
  int spread_turns = 0, outside_window = 0;
  const uint16_t index = hazard->index;
  for (int turn = 0; turn < duration + 5 && in_use(index); ++turn) {
    ++game.game_turn;
    const int before = count_class(kThingPowerHazard);
    const int32_t health_after = hazard->health - 1;
    update_power_hazard(*hazard);
    if (count_class(kThingPowerHazard) > before) {
      ++spread_turns;
      EXPECT_EQ(count_class(kThingPowerHazard), before + 1);
      const bool in_window = health_after >= duration * 2 / 10 && health_after <= duration * 8 / 10 &&
                             health_after % (duration / 10) == 0;
      outside_window += !in_window;
    }
  }
  EXPECT_EQ(outside_window, 0);
  EXPECT_GT(spread_turns, 0);
  // No map cell holds two hazards.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      int n = 0;
      for (uint32_t i = map_first_thing(map_element_at(x, y)); i != 0; i = thing_get(i)->mapwho_next)
        n += thing_get(i)->thing_class == kThingPowerHazard;
      ASSERT_LE(n, 1) << x << "," << y;
    }
}

// Hazards spreading from the map's corner, every one of them updated each turn: none
// lands off the map, and none on a cell that already holds one.
TEST_F(ThingUpdatesTest, PowerHazardsInTheCornerNeverSpreadOffTheMap) {
  game.game_config.values[7 * 19 + 26] = 200;
  game.game_config.values[kRoomConfigRows + 7 * kPowerConfigValues + 10 + 8] = 9;
  ASSERT_NE(create_class13_thing(at_cell(1, 1), 8, 0), nullptr);
  int most = 0;
  for (int turn = 0; turn < 220; ++turn) {
    ++game.game_turn;
    for (int i = 1; i < kThingSlots; ++i)
      if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingPowerHazard)
        update_power_hazard(game.things[i]);
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& h = game.things[i];
      if (!(h.flags & kThingInUse) || h.thing_class != kThingPowerHazard) continue;
      ASSERT_LE(h.pos.x >> 8, 254) << turn;
      ASSERT_LE(h.pos.y >> 8, 254) << turn;
      int here = 0;
      for (uint32_t j = map_first_thing(map_element_at(h.pos.x >> 8, h.pos.y >> 8)); j != 0; j = thing_get(j)->mapwho_next)
        here += thing_get(j)->thing_class == kThingPowerHazard;
      ASSERT_EQ(here, 1) << turn;
    }
    most = std::max(most, count_class(kThingPowerHazard));
  }
  EXPECT_GT(most, 1);  // it did spread
}

// A hazard's blow falls on a creature in any of the nine cells round it, also one listed
// behind an object in its cell, and on none beyond.
TEST_F(ThingUpdatesTest, ACaveInBlowHurtsTheCreaturesOfTheNineCellsRoundItsHazardOnly) {
  const int32_t interval = 4, damage = 10;
  std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(1377153), &interval, 4);
  std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(1377157), &damage, 4);
  game.game_config.values[7 * 19 + 26] = 200;
  const struct { int x, y; bool hurt; } cases[] = {{12, 12, true}, {14, 14, true}, {13, 13, true}, {15, 13, false}, {13, 11, false}};
  // Alone, and among more creatures elsewhere than the blow has cells.
  for (int crowd : {0, 10}) {
    std::vector<Thing*> others;
    for (int i = 0; i < crowd; ++i) others.push_back(create_creature(at_cell(20 + i, 20), 1, 1));
    for (const auto& c : cases) {
      Thing* creature = create_creature(at_cell(c.x, c.y), 1, 1);
      Thing* object = create_object(at_cell(c.x, c.y), 1, 1, -1);  // listed before the creature
      Thing* hazard = create_class13_thing(at_cell(13, 13), 1, 0);
      ASSERT_TRUE(object && creature && hazard);
      creature->health = 1000;
      update_power_hazard(*hazard);  // made this turn: a blow falls
      EXPECT_EQ(int(creature->health) < 1000, c.hurt) << c.x << "," << c.y << " among " << crowd;
      for (Thing* t : {object, creature, hazard}) delete_thing(*t);
    }
    for (Thing* t : others) {
      ASSERT_NE(t, nullptr);
      delete_thing(*t);
    }
  }
}

TEST_F(ThingUpdatesTest, ShotTargetFilterOutsideTheTableFindsNothing) {
  Thing* shot = create_creature(at_cell(10, 10), 1, 0);
  Thing* behind = create_creature(at_cell(5, 10), 2, 1);
  ASSERT_TRUE(shot && behind);
  shot->heading = 512;  // along +x, away from the other creature
  EXPECT_EQ(shot_hit_target(*shot, 8), 0);
  for (int filter : {0, 7, 9, 255}) {
    ErrorCapture errors;
    EXPECT_EQ(shot_hit_target(*shot, filter), 0);
    EXPECT_TRUE(errors.saw("Illegal primary target type for shot")) << filter;
  }
}

// A lightning shot that ends gives the local view its own palette back, whoever fired it:
// a flash lights the local view for any owner's shot.
TEST_F(ThingUpdatesTest, AnEndingLightningShotGivesTheLocalPaletteBackWhoeverFiredIt) {
  game.players[0].flags |= kPlayerInUse;
  for (int kind : {4, 16, 24}) {
    for (int owner : {0, 1}) {
      Thing* shot = create_shot(at_cell(10, 10), kind, owner);
      ASSERT_NE(shot, nullptr);
      shot->health = 0;
      game.players[0].flags2 |= kPlayerSpecialPalette;
      EXPECT_EQ(update_shot(*shot), 0);
      EXPECT_EQ(game.players[0].flags2 & kPlayerSpecialPalette, 0) << kind << " " << owner;
    }
  }
}

// An element's move type sets its velocity for the turns to come: this turn it moves by
// what the turn took from its velocity before its update (a rising element starts still).
TEST_F(ThingUpdatesTest, AnElementsMoveTypeTakesEffectFromTheNextTurn) {
  constexpr int kRising = 7;
  ASSERT_EQ(effect_element_kind(kRising).move_type, 3);
  Coord3d at = at_cell(10, 10);
  at.z = uint16_t(get_floor_height(at) + 128);
  watch_from_camera(at);
  Thing* e = create_effect_element(at, kRising, 0);
  ASSERT_NE(e, nullptr);
  e->health = 50;
  e->velocity = {0, 0, 0};
  e->move_flags = uint8_t(e->move_flags & ~(kMoveVelocityPending | kMovePushPending));
  const int z = e->pos.z;
  ASSERT_EQ(update_thing(*e), 1);
  EXPECT_EQ(int{e->pos.z}, z);
  EXPECT_EQ(int{e->velocity.z}, 32);
  ASSERT_EQ(update_thing(*e), 1);
  EXPECT_EQ(int{e->pos.z}, z + 32);
}

TEST_F(ThingUpdatesTest, LavaHurtsByTheKindsValueAndItFleesAtMostOnceIn64Turns) {
  std::vector<std::string> rows(30, std::string(30, 'c'));
  rows[3][3] = '=';
  ASSERT_EQ(datakit::build_ascii_map(game, rows, std::vector<std::string>(30, std::string(30, '0'))), "");
  init_navigation_map();
  const Coord3d lava{10 * 256 + 128, 10 * 256 + 128, uint16_t(get_floor_height(at_cell(10, 10)))};
  ASSERT_TRUE(get_top_cube_at(10, 10) == 40 || get_top_cube_at(10, 10) == 41);
  struct Case {
    int kind;
    uint8_t lava_value;
    int flights;
  } cases[] = {{1, 3, 2}, {2, 0, 0}};
  for (const Case& c : cases) {
    game.creature_stats[c.kind].lava_damage = c.lava_value;
    Thing* creature = create_creature(lava, c.kind, 0);
    ASSERT_NE(creature, nullptr);
    int flights = 0;
    uint32_t last = 0;
    for (int turn = 0; turn < 70; ++turn) {
      ++game.game_turn;
      move_thing_in_map(*creature, lava);
      creature->state = kStateCreatureIdle;
      creature->pending_state = 0;
      creature->health = 100;  // lava really burns: outlive the 70 turns
      update_creature(*creature);
      ASSERT_NE(person_of(*creature), nullptr) << turn;
      const uint32_t escape = pv(person_of(*creature)->last_hazard_escape_turn);
      if (escape != last) ++flights;
      last = escape;
      EXPECT_TRUE(creature->physics_flags & 0x02) << turn;
      EXPECT_EQ(+creature->health, c.lava_value ? 100 - c.lava_value : 100) << turn;
    }
    EXPECT_EQ(flights, c.flights) << c.kind;
    delete_thing(*creature);
  }
}

}  // namespace

// Footprints by the kind's foot type, on a walk frame while the counter runs: 3 and 4
// leave none, 5 one under the creature, any other one beside it by the stepping foot.
TEST_F(ThingUpdatesTest, FootprintsFollowTheKindsFootType) {
  auto kind_with_foot = [](int foot) {
    for (int k = 1; k < kCreatureKinds; ++k)
      if (creature_model_info(k).foot_type == foot) return k;
    return 0;
  };
  auto prints = [] {
    std::vector<const Thing*> found;
    for (const Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingEffectElement && t.model == 23) found.push_back(&t);
    return found;
  };
  struct Case {
    int foot, left;
    bool under;
  } cases[] = {{0, 1, false}, {3, 0, false}, {4, 0, false}, {5, 1, true}};
  watch_from_camera(at_cell(12, 12));
  for (const Case& c : cases) {
    const int kind = kind_with_foot(c.foot);
    ASSERT_NE(kind, 0) << c.foot;
    Thing* creature = create_creature(at_cell(12, 12), kind, 0);
    ASSERT_NE(creature, nullptr);
    Person* p = person_of(*creature);
    p->unnamed_66 = 20;
    p->walk_animation = 0;
    creature->graphic = uint16_t(creature_anim_sprite(*creature, kAnimWalk));
    creature->current_frame = 1;
    leave_creature_footprints(*creature);
    const auto made = prints();
    ASSERT_EQ(int(made.size()), c.left) << c.foot;
    EXPECT_EQ(+p->unnamed_66, 20 - c.left) << c.foot;
    if (c.left) {
      EXPECT_EQ(made[0]->pos.x == creature->pos.x && made[0]->pos.y == creature->pos.y, c.under) << c.foot;
    }
    for (const Thing* t : made) delete_thing(*thing_get(t->index));
    delete_thing(*creature);
  }
}

// A creature on a corpse angers by its kind's value for its own side's corpse or for an
// enemy's; a hero's creature not at all.
TEST_F(ThingUpdatesTest, ACorpseUnderfootAngersByWhoseItIs) {
  game.creature_stats[3].annoy_level = 1000;
  game.creature_stats[3].corpse_anger_own = 30;
  game.creature_stats[3].corpse_anger_enemy = 5;
  struct Case {
    int creature_owner, corpse_owner;
    int32_t anger;
  } cases[] = {{0, 0, 30}, {0, 1, 5}, {4, 4, 0}};
  for (const Case& c : cases) {
    Thing* body = create_dead_creature(at_cell(14, 14), 3, 2, c.corpse_owner, 0);
    Thing* creature = create_creature(at_cell(14, 14), 3, c.creature_owner);
    ASSERT_TRUE(body && creature);
    creature_steps_on_corpse(*creature);
    EXPECT_EQ(pv(person_of(*creature)->anger[4]), c.anger) << c.creature_owner << " on " << c.corpse_owner;
    EXPECT_EQ(+person_of(*creature)->unnamed_66, 20);
    delete_thing(*creature);
    delete_thing(*body);
  }
}

namespace {

class CreatureTurnTest : public ThingUpdatesTest {
 protected:
  void SetUp() override {
    ThingUpdatesTest::SetUp();
    datakit::install_shared_map_data(game);
    ASSERT_EQ(datakit::build_ascii_map(game, std::vector<std::string>(30, std::string(30, 'c')),
                                       std::vector<std::string>(30, std::string(30, '0'))),
              "");
    ceiling_setup(12, 4, 1);
    ceiling_compute_all();
    init_navigation_map();
    navigation_map_built = 1;
    game.players[1].flags = kPlayerInUse;
    game.players[1].kind = kPlayerKindGaoler;
    game.players[1].player_number = 1;
    for (int k = 1; k < kCreatureKinds; ++k) {
      CreatureStats& s = game.creature_stats[k];
      s.health = 100;
      s.melee_reach = 1;
      s.sight_range = 20;
      s.eye_height = 128;
      s.fear = 255;
    }
  }
  static Coord3d on_floor(int x, int y) {
    Coord3d at = at_cell(x, y);
    at.z = uint16_t(get_floor_height(at));
    return at;
  }
  static Thing& creature_at(int x, int y, int kind, int owner) {
    Thing* t = create_creature(on_floor(x, y), kind, owner);
    EXPECT_NE(t, nullptr);
    initialise_creature_state(*t);
    person_of(*t)->instances_known[1] = 1;  // a blow, so that a fight once begun goes on
    return *t;
  }
  // The next turn on which the creature looks for enemies.
  static void to_its_turn_of_eight(const Thing& t) { game.game_turn += (8 - (game.game_turn + t.index) % 8) % 8; }
};

// The combat step of update_creature: an enemy in sight starts a fight; with none, an
// enemy heart in sight is attacked, though not by an imp; a door of another player
// recorded in the creature's way is attacked and the record spent, an own door stays
// recorded for the waiting states.
TEST_F(CreatureTurnTest, TheCombatStepFightsEnemiesHeartsAndDoorsInTheWay) {
  struct Case {
    const char* what;
    int kind;
    bool enemy, heart;
    int door_owner;  // -1: no door recorded
    int state;       // 0: not a fight state
    bool door_still_recorded;
  } cases[] = {
      {"enemy in sight", 3, true, true, -1, kStateInCombat, false},
      {"only a heart", 3, false, true, -1, kStateFightObject, false},
      {"an imp sees the heart", 23, false, true, -1, 0, false},
      {"enemy door in the way", 3, false, false, 1, kStateFightDoor, false},
      {"own door in the way", 3, false, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SetUp();
    Thing& a = creature_at(10, 10, c.kind, 0);
    if (c.enemy) creature_at(13, 10, 3, 1);
    if (c.heart) {
      Thing* heart = create_object(on_floor(16, 10), 5, 1, -1);
      ASSERT_NE(heart, nullptr);
      game.dungeons[1].heart_thing = heart->index;  // player 1's dungeon heart
    }
    Person& p = *person_of(a);
    if (c.door_owner >= 0) {
      Thing* door = create_door(at_cell(22, 22), 1, 0, c.door_owner, 0);
      ASSERT_NE(door, nullptr) << c.what;
      p.blocking_door_cell = uint16_t(22 | (22 << 8));
    }
    to_its_turn_of_eight(a);
    update_creature(a);
    const int fight_states[] = {kStateInCombat, kStateFightObject, kStateFightDoor};
    const int state = a.state == kStateMoveToPosition ? a.pending_state : a.state;
    int seen = 0;
    for (int s : fight_states) seen = state == s ? s : seen;
    EXPECT_EQ(seen, c.state) << c.what;
    EXPECT_EQ(p.blocking_door_cell != 0, c.door_still_recorded) << c.what;
  }
}

// The state step takes up a gold pile beside a walking creature: the pile tops up what
// it holds to its kind's most and keeps the rest, and an emptied pile is freed.
TEST_F(CreatureTurnTest, TheStateStepTakesUpAGoldPileBesideIt) {
  struct Case {
    int32_t in_pile, held_after, left_in_pile;  // -1: the pile is freed
  } const cases[] = {{300, 300, -1}, {800, 500, 300}};
  for (const Case& c : cases) {
    SetUp();
    game.creature_stats[3].gold_hold = 500;
    Thing& a = creature_at(10, 10, 3, 0);
    Thing* pile = create_object(on_floor(11, 10), kModelGoldPile, 0, -1);
    ASSERT_NE(pile, nullptr);
    set_thing_gold(*pile, c.in_pile);
    const uint16_t pile_index = pile->index;
    process_creature_state(a);
    EXPECT_EQ(thing_gold(a), c.held_after) << c.in_pile;
    const Thing& after = game.things[pile_index];
    if (c.left_in_pile < 0) EXPECT_EQ(after.flags & kThingInUse, 0) << c.in_pile;
    else EXPECT_EQ(thing_gold(after), c.left_in_pile) << c.in_pile;
  }
}

// The group comes before the check of a legal state: a follower whose leader is
// possessed is set to follow it from whatever state it was in, without a report.
TEST_F(CreatureTurnTest, AFollowerOfAPossessedLeaderFollowsBeforeItsStateIsChecked) {
  Thing& leader = creature_at(10, 10, 3, 0);
  Thing& member = creature_at(11, 10, 3, 0);
  ASSERT_EQ(add_creature_to_group(member, leader), 1);
  ASSERT_NE(member.flags & kThingFollower, 0);
  leader.flags |= kThingControlled;
  member.state = 0;
  ErrorCapture errors;
  update_creature(member);
  for (const ReportedError& r : errors.all()) EXPECT_EQ(r.message.find("illegal state"), std::string::npos) << r.message;
  EXPECT_NE(int{member.state}, 0);
}

// A creature that led a group which has broken up is in no group: the member count kept
// beside the leader field does not keep it off the creature panel's count.
TEST_F(CreatureTurnTest, AFormerGroupLeaderIsCountedOnTheCreaturePanel) {
  Thing& leader = creature_at(10, 10, 3, 0);
  Thing& member = creature_at(11, 10, 3, 0);
  ASSERT_EQ(add_creature_to_group(member, leader), 1);
  update_group_formation(leader);
  remove_creature_from_group(member);
  const Person& p = *person_of(leader);
  ASSERT_EQ(group_leader_index(p), 0);
  ASSERT_NE(p.group_leader, 0);  // the count bits are left
  auto panel_count = [] {
    int n = 0;
    for (int column = 0; column < 3; ++column) n += game.dungeons[0].creatures_by_job_column[3][column];
    return n;
  };
  const int before = panel_count();
  count_creature_statistics(leader);
  EXPECT_EQ(panel_count(), before + 1);
}

// The protect spell holds over the creature's turns until its timer ends it.
TEST_F(CreatureTurnTest, AnArmouredCreatureStaysArmouredFromTurnToTurn) {
  Thing& c = creature_at(10, 10, 3, 0);
  game.game_config.values[kRoomConfigRows + 12 * kPowerConfigValues + 11] = 100;  // level 1 lasts 100 turns
  apply_spell_effect_to_creature(c, 4, 1);
  const Person& p = *person_of(c);
  ASSERT_NE(p.spell_flags & kSpellArmoured, 0);
  for (int turn = 0; turn < 3; ++turn) {
    ++game.game_turn;
    update_creature(c);
  }
  EXPECT_NE(p.spell_flags & kSpellArmoured, 0);
}

// A heart's loss angers the creatures of its player's creature list: a Gaoler's imps keep
// a list of their own and are spared, and other players' creatures too.
TEST_F(CreatureTurnTest, AngeringAllOfAPlayersCreaturesSparesItsImps) {
  game.players[0].flags = kPlayerInUse;
  game.players[0].kind = kPlayerKindGaoler;
  for (int kind : {3, kImpKind}) game.creature_stats[kind].annoy_level = 100;
  Thing& creature = creature_at(10, 10, 3, 0);
  Thing& imp = creature_at(12, 10, kImpKind, 0);
  Thing& other = creature_at(14, 10, 3, 1);
  EXPECT_EQ(anger_all_creatures_of_player(0), 1);
  EXPECT_TRUE(creature_is_annoyed(creature));
  EXPECT_FALSE(creature_is_annoyed(imp));
  EXPECT_FALSE(creature_is_annoyed(other));
}

// Step 8's spell timers and step 4's hold: a spell counts down once per update, and a
// frozen creature's state does not run.
TEST_F(CreatureTurnTest, SpellsCountDownOncePerTurnAndAFrozenCreatureHolds) {
  game.settings.spell_values[6] = 50;
  Thing& a = creature_at(10, 10, 3, 0);
  apply_spell_effect_to_creature(a, 6, 0);
  const int left = get_spell_duration_left(a, 6);
  update_creature(a);
  EXPECT_EQ(get_spell_duration_left(a, 6), left - 1);

  creature_at(13, 10, 3, 1);
  game.settings.spell_values[3] = 50;
  apply_spell_effect_to_creature(a, 3, 0);
  to_its_turn_of_eight(a);
  update_creature(a);
  EXPECT_NE(+a.state, kStateInCombat);
}

// A creature the level places takes up a job at the start only in its owner's prison,
// torture room or guard post; standing in its owner's temple or lair it starts as any
// other creature, from its initial state.
TEST_F(CreatureTurnTest, ALevelsCreatureKeepsOnlyTheJobOfItsOwnersGuardPost) {
  std::vector<std::string> rows(30, std::string(30, 'c')), owners(30, std::string(30, '0'));
  for (int y : {3, 4}) {
    rows[y].replace(2, 3, "MMM");
    rows[y].replace(8, 3, "LLL");
    rows[y].replace(14, 3, "GGG");
  }
  ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  ceiling_compute_all();
  init_navigation_map();
  load_map_wlb_from(nullptr);
  struct Case {
    int slab_x;
    int room_kind;
    bool keeps_job;
  } cases[] = {{3, 10, false}, {9, 14, false}, {15, 16, true}};
  for (const Case& c : cases) {
    const Room* room = room_get(slab_at(c.slab_x, 3).room);
    ASSERT_NE(room, nullptr) << c.room_kind;
    ASSERT_EQ(+room->kind, c.room_kind);
    Thing* t = create_creature(on_floor(3 * c.slab_x + 1, 3 * 3 + 1), 3, 0);
    ASSERT_NE(t, nullptr);
    set_creature_start_state(*t);
    EXPECT_EQ(person_of(*t)->target_room == room->index, c.keeps_job) << c.room_kind;
    delete_thing(*t);
  }
}

// The owner's view of a possessed creature turns blue while the creature is frozen and
// back to normal once it thaws, though a frozen creature runs no state.
TEST_F(CreatureTurnTest, AFrozenPossessedCreatureTurnsItsOwnersViewBlue) {
  Thing& a = creature_at(10, 10, 3, 0);
  a.flags |= kThingControlled;
  Player& owner = game.players[0];
  person_of(a)->hold_flags = kHoldFrozen;
  update_creature(a);
  EXPECT_NE(owner.flags2 & kPlayerBluePalette, 0);
  person_of(a)->hold_flags = 0;
  update_creature(a);
  EXPECT_EQ(owner.flags2 & kPlayerBluePalette, 0);
}

// A flier not under its owner's control climbs toward 256 above the floor by at most
// 32 a turn, and sinks to it from above the same way.
TEST_F(CreatureTurnTest, AFlierSteersTowardTwoHundredAndFiftySixAboveTheFloor) {
  struct Case {
    int32_t start_above, after_one_turn;
  } cases[] = {{0, 32}, {250, 256}, {300, 268}, {256, 256}};
  for (const Case& c : cases) {
    Thing& a = creature_at(10, 10, 3, 0);
    a.physics_flags |= kPhysNoGravity;
    person_of(a)->state_pause_turns = 100;  // no state runs to move it
    const int32_t floor = int32_t(get_floor_height(a.pos));
    Coord3d at = a.pos;
    at.z = uint16_t(floor + c.start_above);
    move_thing_in_map(a, at);
    update_creature(a);
    EXPECT_EQ(int32_t(a.pos.z) - floor, c.after_one_turn) << c.start_above;
    delete_thing(a);
  }
}

// A possessed creature walks sideways at its owner's sideways speed, at right angles to
// its heading; the speed then halves each turn unless it was set this turn.
TEST_F(CreatureTurnTest, APossessedCreatureStepsSidewaysAtItsOwnersSteering) {
  struct Case {
    int16_t sideways;
    bool set_this_turn;
    int32_t dx;
    int16_t left_after;
  } cases[] = {{64, false, -64, 32}, {-64, false, 64, -32}, {64, true, -64, 64}, {0, false, 0, 0}};
  for (const Case& c : cases) {
    Thing& a = creature_at(10, 10, 3, 0);
    a.flags |= kThingControlled;
    a.heading = 0;
    person_of(a)->state_pause_turns = 100;  // no state runs to move it
    if (c.set_this_turn) person_of(a)->person_state_flags |= 0x80;
    game.players[0].steer_sideways = c.sideways;
    const Coord3d was = a.pos;
    update_creature(a);
    EXPECT_EQ(int32_t(a.pos.x) - int32_t(was.x), c.dx) << c.sideways;
    EXPECT_EQ(a.pos.y, was.y) << c.sideways;
    EXPECT_EQ(game.players[0].steer_sideways, c.left_after) << c.sideways;
    delete_thing(a);
  }
}

// The shot's choice of target: the thing whose bearing differs least from its heading,
// within 38; on a tie the first met (cells by rows, then each cell's list).
TEST_F(CreatureTurnTest, AShotTargetsTheThingNearestItsHeadingWithinTheCone) {
  Coord3d from = on_floor(20, 20);
  from.z = uint16_t(from.z + 128);
  auto bearing_off = [&](int dx, int dy) {  // in 1/256 of a cell
    const Coord3d to{uint16_t(from.x + dx), uint16_t(from.y + dy), from.z};
    return get_angle_difference(get_angle_xy(from, to), 512);
  };
  ASSERT_LE(bearing_off(1280, 128), 38);
  ASSERT_GT(bearing_off(1280, 256), 38);
  ASSERT_EQ(bearing_off(1280, -128), bearing_off(1280, 128));
  auto shoot = [&] {
    Thing* shot = create_shot(from, 1, 0);
    EXPECT_NE(shot, nullptr);
    shot->heading = 512;  // along +x
    const uint16_t found = shot_hit_target(*shot, 2);
    delete_thing(*shot);
    return found;
  };
  auto place = [&](int dx, int dy) -> Thing& {
    Thing* t = create_creature(Coord3d{uint16_t(from.x + dx), uint16_t(from.y + dy), uint16_t(from.z - 128)}, 3, 1);
    EXPECT_NE(t, nullptr);
    return *t;
  };
  Thing& inside = place(1280, 128);
  EXPECT_EQ(shoot(), inside.index);
  Thing& outside = place(1280, 256 + 64);
  EXPECT_EQ(shoot(), inside.index);
  Thing& ahead = place(1536, 0);
  EXPECT_EQ(shoot(), ahead.index);
  delete_thing(ahead);
  delete_thing(inside);
  EXPECT_EQ(shoot(), 0);  // only the one outside the cone is left
  delete_thing(outside);
  // Equal bearings either side of the heading: the row met first (north, smaller y).
  Thing& south = place(1280, 128);
  Thing& north = place(1280, -128);
  EXPECT_EQ(shoot(), north.index);
  delete_thing(south);
  delete_thing(north);
  // Two on one spot: the one first in its cell's list.
  place(1280, 128);
  place(1280, 128);
  const Coord3d spot{uint16_t(from.x + 1280), uint16_t(from.y + 128), 0};
  EXPECT_EQ(shoot(), map_first_thing(map_element_of(spot)));
}

// The thing the shot faces most directly is its target only when it can be seen: one
// hidden behind a wall gives none, though another lies in sight within the cone.
TEST_F(CreatureTurnTest, AShotAimedAtAHiddenThingTakesNoOtherInItsPlace) {
  std::vector<std::string> rows(30, std::string(30, 'c'));
  rows[15][9] = '#';  // rock over map cells 27-29, 45-47
  ASSERT_EQ(datakit::build_ascii_map(game, rows, std::vector<std::string>(30, std::string(30, '0'))), "");
  ceiling_compute_all();
  init_navigation_map();
  Coord3d from = on_floor(11, 46);
  from.z = uint16_t(from.z + 128);
  const Coord3d hidden_at = on_floor(30, 46);                                     // straight ahead, behind the rock
  const Coord3d seen_at{hidden_at.x, uint16_t(hidden_at.y + 512), hidden_at.z};  // two cells aside, past it
  ASSERT_LE(get_angle_difference(get_angle_xy(from, seen_at), 512), 38);
  Thing* shot = create_shot(from, 1, 0);
  ASSERT_NE(shot, nullptr);
  shot->heading = 512;  // along +x
  Thing* seen = create_creature(seen_at, 3, 1);
  ASSERT_NE(seen, nullptr);
  ASSERT_TRUE(creature_sees_thing(*shot, *seen));
  EXPECT_EQ(int{shot_hit_target(*shot, 2)}, int{seen->index});
  Thing* hidden = create_creature(hidden_at, 3, 1);
  ASSERT_NE(hidden, nullptr);
  ASSERT_FALSE(creature_sees_thing(*shot, *hidden));
  EXPECT_EQ(shot_hit_target(*shot, 2), 0);
}

}  // namespace
