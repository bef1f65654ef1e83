// The per-class updates on a small kit map: a creature's death on a door cell and its
// flight from lava, corpses on door cells and hazard floors, traps, the spreading
// power hazard and the shot's choice of target.
#include <gtest/gtest.h>

#include "creatures/creature_states.h"
#include "creatures/person.h"
#include "kernel/GameStructure.h"
#include "kernel/game_config.h"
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

TEST_F(ThingUpdatesTest, LavaHurtsOddKindsWhichFleeAtMostOnceIn64Turns) {
  std::vector<std::string> rows(30, std::string(30, 'c'));
  rows[3][3] = '=';
  ASSERT_EQ(datakit::build_ascii_map(game, rows, std::vector<std::string>(30, std::string(30, '0'))), "");
  init_navigation_map();
  const Coord3d lava{10 * 256 + 128, 10 * 256 + 128, uint16_t(get_floor_height(at_cell(10, 10)))};
  ASSERT_TRUE(get_top_cube_at(10, 10) == 40 || get_top_cube_at(10, 10) == 41);
  struct Case {
    int kind;
    int flights;
  } cases[] = {{1, 2}, {2, 0}};  // the kit's odd kinds are hurt by lava, even ones not
  for (const Case& c : cases) {
    Thing* creature = create_creature(lava, c.kind, 0);
    ASSERT_NE(creature, nullptr);
    int flights = 0;
    uint32_t last = 0;
    for (int turn = 0; turn < 70; ++turn) {
      ++game.game_turn;
      move_thing_in_map(*creature, lava);
      creature->state = kStateCreatureIdle;
      creature->pending_state = 0;
      update_creature(*creature);
      const uint32_t escape = pv(person_of(*creature)->last_hazard_escape_turn);
      if (escape != last) ++flights;
      last = escape;
      if (c.kind == 1) EXPECT_TRUE(creature->physics_flags & 0x02) << turn;
    }
    EXPECT_EQ(flights, c.flights) << c.kind;
    free_thing(*creature, 0);
  }
}

}  // namespace
