/*
 * Exercises doors and traps on a small patch of map that each fixture lays out, driving them one
 * call at a time and reading state back from the door, the trap, the slab and the dungeon
 * counters. A door is run by repeated update_door calls: a creature near it, its lock and the
 * walls beside it decide what each call does. A trap is run by process_trap_trigger or
 * fire_trap_shot, which spend the shot count held in the trap's own data bytes. Slab (5, 5) covers
 * cells 15 to 17 both ways, so cell (16, 16) is the centre where most doors and traps stand.
 */
#include <gtest/gtest.h>

#include "core/map_coords.h"
#include "creatures/effects.h"
#include "kernel/INITS.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/doors.h"
#include "rooms/MAGIC.h"
#include "rooms/traps.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr int kFloor = 10;  // a claimed floor kind: not a wall for doorways

// Writes the slab record only and leaves the flags of its nine cells alone. The owner falls back
// to player 0, so a call that merely changes the kind also hands the slab to that player.
void set_slab(int sx, int sy, int kind, int owner = 0) {
  SlabMap& s = slab_at(uint32_t(sx), uint32_t(sy));
  s.slab = uint8_t(kind);
  slab_set_owner(s, uint32_t(owner));
}


// Gives each test an unlocked, closed door of player 0 on slab (5, 5), with walls on two opposite
// sides.
class DoorTest : public RoomsTest {
 protected:
  // The order matters: floor goes over the whole 5 by 5 block first, then the two walls and the
  // door's slab are cut into it, and the door comes last because creating it rewrites the slab
  // kind. A failed ASSERT here makes the framework skip the test body, so tests may use door_
  // without checking it.
  void SetUp() override {
    RoomsTest::SetUp();
    for (int sy = 3; sy <= 7; ++sy)
      for (int sx = 3; sx <= 7; ++sx) set_slab(sx, sy, kFloor);
    set_slab(4, 5, 0);  // rock west and east: orientation 0
    set_slab(6, 5, 0);
    set_slab(5, 5, 11);
    door_ = create_door(slab_centre(5, 5), 1, 0, 0, 0);
    ASSERT_NE(door_, nullptr);
  }
  Thing* creature_at(int cell_x, int cell_y, int owner) {
    // A cell is 256 units wide and adding 128 lands on its middle: cell 16 gives 16 * 256 + 128 =
    // 4224. Shifting right by 8 gives the cell back.
    return create_creature(Coord3d{uint16_t(cell_x * 256 + 128), uint16_t(cell_y * 256 + 128), 0}, 1, owner);
  }
  Thing* door_ = nullptr;
};

// The first update notices the friend one cell from the door and starts it opening, and the fourth
// finds it fully open. After three updates it is still opening, which the locked door test relies
// on. A result of 1 means the door still exists.
TEST_F(DoorTest, OpensInThreeTurnsForAFriendAndClosesTenTurnsAfterItLeaves) {
  Thing* friend_creature = creature_at(16, 17, 0);
  ASSERT_NE(friend_creature, nullptr);
  for (int turn = 0; turn < 4; ++turn) EXPECT_EQ(update_door(*door_), 1);
  EXPECT_EQ(door_->state, kDoorOpen);
  EXPECT_EQ(door_opening(*door_), kDoorFullyOpen);
  delete_thing(*friend_creature);
  // The state is read before each update, so the door must stay open through nine updates without
  // a friend, and the tenth starts it closing.
  for (int turn = 0; turn < 10; ++turn) {
    EXPECT_EQ(door_->state, kDoorOpen) << turn;
    update_door(*door_);
  }
  EXPECT_EQ(door_->state, kDoorClosing);
}

TEST_F(DoorTest, AnEnemyOrOneSidedAllyDoesNotOpenItAMutualAllyDoes) {
  Thing* other = creature_at(16, 17, 1);
  ASSERT_NE(other, nullptr);
  update_door(*door_);
  EXPECT_EQ(door_->state, kDoorClosed);
  EXPECT_EQ(door_passable_by(*door_, *other), 0);
  // Each player holds a mask with one bit per ally: 0x02 in player 0's mask names player 1. This
  // is half an alliance, and the door stays shut until player 1's mask names player 0 with 0x01.
  game.players[0].alliances |= 0x02;
  update_door(*door_);
  EXPECT_EQ(door_->state, kDoorClosed);
  game.players[1].alliances |= 0x01;
  // Passage follows the alliance at once, while the door is still closed. It does not wait for the
  // update that starts the opening.
  EXPECT_EQ(door_passable_by(*door_, *other), 1);
  update_door(*door_);
  EXPECT_EQ(door_->state, kDoorOpening);
}

// A friend opens the door from any cell of the search's 32 spiral steps round it, across
// the edges of the blocks creatures are filed by, and from no cell beyond them.
TEST_F(DoorTest, AFriendIsSeenOnEverySearchedCellAndNoOther) {
  Thing* door = create_door(slab_centre(3, 3), 1, 0, 0, 0);  // cell (10, 10): its searched
  ASSERT_NE(door, nullptr);                                  // row 7 lies in other blocks
  const int cx = 10, cy = 10;
  bool searched[9][9] = {};
  // Offsets run from -4 to 4, so adding 4 maps them to indices 0 to 8. The table is indexed by row
  // first, as is the lookup below. An offset beyond 4 would fall outside the array, so a wider
  // search needs a larger one.
  for (int i = 0; i < 32; ++i) searched[4 + spiral_offsets[i].dy][4 + spiral_offsets[i].dx] = true;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      Thing* other = creature_at(cx + dx, cy + dy, 0);
      ASSERT_NE(other, nullptr);
      // A creature on a solid cell is expected to go unseen even where the spiral reaches that
      // cell.
      const bool open = !(map_element_at(uint32_t(cx + dx), uint32_t(cy + dy)).flags & kCellSolid);
      EXPECT_EQ(door_has_friend_nearby(*door), searched[4 + dy][4 + dx] && open) << dx << "," << dy;
      // Only one creature may stand near the door at a time, or a friend on a searched cell would
      // answer for one that is out of reach.
      delete_thing(*other);
    }
}

TEST_F(DoorTest, ALockedDoorNeverOpensNorPassesItsOwnersCreatures) {
  Thing* own = creature_at(16, 17, 0);
  ASSERT_NE(own, nullptr);
  for (int turn = 0; turn < 3; ++turn) update_door(*door_);
  ASSERT_EQ(door_->state, kDoorOpening);
  lock_door(*door_);  // shuts at once, without closing
  EXPECT_EQ(door_->state, kDoorClosed);
  EXPECT_EQ(door_opening(*door_), 0);
  // Locking puts object 44 on the door's centre cell and unlocking takes it away again, so its
  // presence goes with the lock.
  EXPECT_NE(find_thing_on_cell(kThingObject, 44, 16, 16), nullptr);
  // The friend is still beside the door, and four updates would have opened an unlocked one, so
  // five show that the lock holds it shut.
  for (int turn = 0; turn < 5; ++turn) update_door(*door_);
  EXPECT_EQ(door_->state, kDoorClosed);
  EXPECT_EQ(door_passable_by(*door_, *own), 0);
  unlock_door(*door_);
  EXPECT_EQ(find_thing_on_cell(kThingObject, 44, 16, 16), nullptr);
  EXPECT_EQ(door_passable_by(*door_, *own), 1);
}

// Turning the east wall to floor leaves a wall on one side only. Nothing happens at that moment:
// the door checks its walls in its own update, which then returns 0 to say that it is gone. The
// door pointer must not be used after that.
TEST_F(DoorTest, DiggingOutAWallDestroysTheDoorOnItsNextUpdate) {
  EXPECT_TRUE(door_slab_between_walls(*door_));
  const uint16_t doors_before = game.dungeons[0].door_count;
  set_slab(6, 5, kFloor);
  EXPECT_EQ(update_door(*door_), 0);
  EXPECT_EQ(find_door_on_slab(16, 16), nullptr);
  // The unary plus passes the macro a promoted copy of the field instead of a reference to the
  // field itself.
  EXPECT_EQ(+game.dungeons[0].door_count, doors_before - 1);
  EXPECT_EQ(+game.dungeons[0].doors_destroyed, 1);
  // The door had shown slab kind 43; destroying it puts back kind 11, the one it was built on.
  EXPECT_EQ(slab_at(5, 5).slab, 11);
}

// Orientation 0 needs walls both east and west with north or south open, and orientation 1 needs
// north and south with east or west open. Walls all round, no walls, or two walls meeting at a
// corner give 255, meaning no door fits.
TEST_F(DoorTest, OrientationFollowsTheWallMask) {
  struct Case {
    bool north, east, south, west;
    int expected;
  } cases[] = {
      {false, true, false, true, 0},  {true, true, false, true, 0},   {false, true, true, true, 0},
      {true, false, true, false, 1},  {true, true, true, false, 1},   {true, false, true, true, 1},
      {true, true, true, true, 255},  {false, false, false, false, 255}, {true, true, false, false, 255},
  };
  // The fixture's door changed this slab to a door kind, so the bare kind has to be set again
  // before asking which way a door would face.
  set_slab(5, 5, 11);
  for (const Case& c : cases) {
    set_slab(5, 4, c.north ? 0 : kFloor);
    set_slab(6, 5, c.east ? 0 : kFloor);
    set_slab(5, 6, c.south ? 0 : kFloor);
    set_slab(4, 5, c.west ? 0 : kFloor);
    EXPECT_EQ(get_door_orientation(16, 16, 0), c.expected) << c.north << c.east << c.south << c.west;
  }
  EXPECT_EQ(get_door_orientation(16, 16, 1), 255);  // another player's slab
}

// The slab kinds come in pairs from 42, with orientation 1 on the even number: 42 + 2 * (kind - 1)
// + (1 - orientation). Kind 3 at orientation 0 gives 42 + 4 + 1 = 47. Health depends on the kind
// alone.
TEST_F(DoorTest, EachKindShowsTheSlabOfItsOrientationAndStartsWithItsHealth) {
  struct Case {
    int kind, orientation, slab_kind, health;
  } cases[] = {
      {1, 0, 43, 100}, {1, 1, 42, 100}, {2, 0, 45, 200},  {2, 1, 44, 200},
      {3, 0, 47, 600}, {3, 1, 46, 600}, {4, 0, 49, 2000}, {4, 1, 48, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " orientation " << c.orientation);
    // Each created door overwrites the slab kind, so the next case starts by restoring it.
    set_slab(7, 7, 11);
    Thing* door = create_door(slab_centre(7, 7), c.kind, c.orientation, 0, 0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(+slab_at(7, 7).slab, c.slab_kind);
    EXPECT_EQ(door->health, c.health);
    delete_thing(*door);
  }
}

class TrapTest : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    game.settings.traps[kTrapLightning].values[3] = 40;  // reload time
    game.settings.traps[kTrapBoulder].values[3] = 40;
  }
  // Puts player 0's trap at cell (16, 16) and writes the shot count straight into its data, so a
  // test can choose a nearly spent trap without firing it down.
  Thing* armed_trap(int kind, uint8_t shots) {
    Thing* trap = create_trap(slab_centre(5, 5), kind, 0);
    EXPECT_NE(trap, nullptr);
    set_thing_data_u8(*trap, kTrapShotsByte, shots);
    return trap;
  }
  static Thing* creature_at(int cell_x, int cell_y, int owner) {
    return create_creature(Coord3d{uint16_t(cell_x * 256 + 128), uint16_t(cell_y * 256 + 128), 0}, 1, owner);
  }
};

// The trap covers cells 15 to 17 in both directions, so an enemy at 18 is just outside. Owner 5 is
// neutral and fires it as an enemy does. Firing marks the trap as triggered and takes one shot, 3
// to 2; otherwise both stay as they were.
TEST_F(TrapTest, PressureFiresAtEnemiesAndNeutralsOnAnyOfItsNineCellsNotAtAllies) {
  struct Case {
    int owner, cell_x, cell_y;
    bool mutual_ally, fires;
  } cases[] = {
      {1, 15, 15, false, true}, {1, 17, 17, false, true}, {5, 16, 15, false, true},
      {1, 18, 16, false, false}, {0, 16, 16, false, false}, {1, 16, 16, true, false},
  };
  for (const Case& c : cases) {
    // Each case needs its own board: an enemy left on (15, 15) by the first case would fire the
    // trap in the cases that expect silence.
    SetUp();
    if (c.mutual_ally) {
      game.players[0].alliances |= 0x02;
      game.players[1].alliances |= 0x01;
    }
    Thing* trap = armed_trap(kTrapLightning, 3);
    ASSERT_NE(creature_at(c.cell_x, c.cell_y, c.owner), nullptr);
    EXPECT_EQ(process_trap_trigger(*trap) != 0, c.fires) << c.owner << " at " << c.cell_x << "," << c.cell_y;
    EXPECT_EQ(trap_triggered(*trap), c.fires ? 1 : 0);
    EXPECT_EQ(trap_shots(*trap), c.fires ? 2 : 3);
  }
}

TEST_F(TrapTest, ShotsCountDownReloadAndRunOutIntoAnEmptyTrap) {
  Thing* trap = armed_trap(kTrapLightning, 1);
  ASSERT_NE(creature_at(16, 16, 1), nullptr);
  EXPECT_TRUE(trap_is_armed(*trap));
  EXPECT_NE(process_trap_trigger(*trap), 0);
  EXPECT_EQ(trap_shots(*trap), 0);
  EXPECT_EQ(trap_reload_turn(*trap), game.game_turn + 40);
  // Masking with both display bits and comparing with one also proves that the armed bit has been
  // cleared.
  EXPECT_EQ(thing_data_u8(*trap, kTrapDisplayByte) & (kTrapShowArmed | kTrapShowEmpty), kTrapShowEmpty);
  EXPECT_GE(+trap->health, 0);  // stays as an empty trap
  EXPECT_EQ(process_trap_trigger(*trap), 0);

  Thing* unlimited = armed_trap(kTrapLightning, kTrapUnlimitedShots);
  // The enemy still stands on the cell and the game turn does not move, yet the trap fires three
  // times. process_trap_trigger does not wait for the reload turn; trap_is_armed is the check that
  // does.
  for (int n = 0; n < 3; ++n) {
    EXPECT_NE(process_trap_trigger(*unlimited), 0);
    EXPECT_EQ(trap_shots(*unlimited), kTrapUnlimitedShots);
  }
  EXPECT_FALSE(trap_is_armed(*unlimited));  // reloading
}

// What a trap makes carries the trap's hit type where its own update reads it: a shot
// in its target filter, an effect in its area action's filter.
TEST_F(TrapTest, ItsShotOrEffectCarriesTheTrapsHitType) {
  struct Case {
    int kind, made_class, made_model, hit_type;
  } cases[] = {
      {kTrapAlarm, kThingShot, 19, 2},
      {kTrapLightning, kThingShot, 29, 4},
      {kTrapPoisonGas, kThingEffect, 13, 4},
      {kTrapWordOfPower, kThingEffect, 14, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    Thing* trap = armed_trap(c.kind, 3);
    ASSERT_NE(creature_at(16, 16, 1), nullptr);
    ASSERT_NE(process_trap_trigger(*trap), 0) << c.kind;
    const Thing* made = nullptr;
    // Searches the whole thing table, since the trigger's result is used only as a yes or no. The
    // in-use flag matters because a freed slot can keep its old class and model.
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& t = game.things[i];
      if ((t.flags & kThingInUse) && t.thing_class == c.made_class && t.model == c.made_model) made = &t;
    }
    ASSERT_NE(made, nullptr) << c.kind;
    EXPECT_EQ(c.made_class == kThingShot ? made->shot_byte : effect_hit_type(*made), c.hit_type) << c.kind;
  }
}

TEST_F(TrapTest, ABoulderSlappedWithItsLastShotIsDestroyed) {
  Thing* boulder = armed_trap(kTrapBoulder, 1);
  EXPECT_TRUE(trap_ready_for_owner(*boulder, 0));
  EXPECT_FALSE(trap_ready_for_owner(*boulder, 1));
  // A power or a slap may act on the owner's armed boulder only, not on its other traps.
  EXPECT_EQ(can_cast_on_thing(*boulder, 0), 1);
  EXPECT_EQ(can_cast_on_thing(*boulder, 1), 0);
  Thing* lightning = create_trap(slab_centre(8, 5), kTrapLightning, 0);
  ASSERT_NE(lightning, nullptr);
  // The lightning trap gets a shot so that its refusal comes from its kind and not from being
  // empty.
  set_thing_data_u8(*lightning, kTrapShotsByte, 1);
  EXPECT_EQ(can_cast_on_thing(*lightning, 0), 0);
  EXPECT_EQ(fire_trap_shot(*boulder, 512), 1);
  // A boulder without shots drops to health -1, where a spent lightning trap keeps its health and
  // stays in place. The record can still be read right after the shot.
  EXPECT_EQ(+boulder->health, -1);
}

TEST_F(TrapTest, LineOfSightStopsAtSolidCellsAndLaterColumnsStopThereToo) {
  Thing* boulder = armed_trap(kTrapBoulder, 2);
  // A wall at row 12 north of the boulder hides an enemy at row 10 behind it.
  const int column = boulder->pos.x >> 8;
  // The whole row is made solid, so no neighbouring column offers a way round to the enemy at row
  // 10. The second enemy, at row 13, stands between the wall and the boulder at row 16.
  for (int x = 0; x < 256; ++x) map_element_at(uint32_t(x), 12).flags |= kCellSolid;
  Thing* hidden = creature_at(column, 10, 1);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(trap_line_of_sight_trigger(*boulder), 0);
  Thing* seen = creature_at(column, 13, 1);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(trap_line_of_sight_trigger(*boulder), 1);
}

// The cell finder wants the exact cell, so (15, 15) finds nothing although it lies on the trap's
// slab. The slab finder searches the cells of the slab.
TEST_F(TrapTest, FindersLookOnTheCellAndTheSlab) {
  Thing* trap = armed_trap(kTrapAlarm, 1);
  EXPECT_EQ(find_trap_on_cell(16, 16), trap);
  EXPECT_EQ(find_trap_on_cell(15, 15), nullptr);
  EXPECT_EQ(find_trap_on_slab(5, 5), trap);
  EXPECT_EQ(find_trap_on_slab(4, 5), nullptr);
  // On a slab holding two, the one nearer the centre in the around order is found first.
  Thing* corner = create_trap(cell_centre(15, 15), kTrapLava, 0);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(find_trap_on_slab(5, 5), trap);
  Thing* side = create_trap(cell_centre(16, 15), kTrapLava, 0);
  ASSERT_NE(side, nullptr);
  delete_thing(*trap);
  // The corner trap was created first, but the one directly beside the centre is found, so
  // position decides and not age.
  EXPECT_EQ(find_trap_on_slab(5, 5), side);
  delete_thing(*side);
  delete_thing(*corner);
  trap = armed_trap(kTrapAlarm, 1);
  EXPECT_TRUE(player_has_trap_of_model(kTrapAlarm, 0));
  EXPECT_FALSE(player_has_trap_of_model(kTrapLava, 0));
  EXPECT_EQ(destroy_trap(*trap), 1);
  EXPECT_EQ(find_trap_on_cell(16, 16), nullptr);
}

}  // namespace
