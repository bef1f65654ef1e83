// The per-class updates on a small kit map: a creature's death on a door cell and its
// flight from lava, corpses on door cells and hazard floors, traps, the spreading
// power hazard and the shot's choice of target.
#include <gtest/gtest.h>

#include <vector>

#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/creature_stats.h"
#include "creatures/person.h"
#include "kernel/GameStructure.h"
#include "kernel/game_config.h"
#include "kernel/game_support.h"
#include "kernel/kernel_fixture.h"
#include "kernel/thing_create.h"
#include "kernel/thing_update_table.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"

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
      if (in_use(index)) free_thing(*t, 0);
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
    free_thing(*creature, 0);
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
    for (const Thing* t : made) free_thing(*thing_get(t->index), 0);
    free_thing(*creature, 0);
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
    free_thing(*creature, 0);
    free_thing(*body, 0);
  }
}
