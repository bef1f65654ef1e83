// Boxes against the map (solid cells, floors, own ceilings), straight moves with
// climbing, blocked axes, sliding and bouncing, and overlaps between things.
#include <gtest/gtest.h>

#include "rooms/doors.h"
#include "thing_fakes.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/collide.h"

namespace {

void floor_cell(int x, int y, int level, int ceiling = 12) {
  Column c{};
  c.floor_texture = 1;
  for (int i = 0; i < level; ++i) c.cubes[i] = 5;
  column_update_solid_mask(c);
  set_cell_column(c, x, y);
  map_set_ceiling_bits(map_element_at(x, y), ceiling);
}

class CollideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::reset_world();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) floor_cell(x, y, 1);
    thing.index = 1;
    thing.thing_class = kThingCreature;
    thing.solid_width = 206;
    thing.solid_height = 300;
    thing.pos = Coord3d{5 * 256 + 128, 5 * 256 + 128, 256};
  }
  Thing thing{};
};

TEST_F(CollideTest, CreaturesUseTheRoundedFootprintOtherClassesTheirWidth) {
  map_element_at(7, 5).flags = kCellSolid;
  thing.solid_width = 300;  // footprint 462: half 231
  // x = 6 * 256 + 24: the right edge is at 1560 + 231 = 1791, inside cell 6.
  EXPECT_FALSE(thing_collides_with_map_at(thing, Coord3d{6 * 256 + 24, 5 * 256 + 128, 256}));
  EXPECT_TRUE(thing_collides_with_map_at(thing, Coord3d{6 * 256 + 25, 5 * 256 + 128, 256}));
  thing.thing_class = kThingObject;  // half 150
  EXPECT_FALSE(thing_collides_with_map_at(thing, Coord3d{6 * 256 + 105, 5 * 256 + 128, 256}));
  EXPECT_TRUE(thing_collides_with_map_at(thing, Coord3d{6 * 256 + 106, 5 * 256 + 128, 256}));
}

TEST_F(CollideTest, OwnCeilingOfTheColumnWinsOverTheCellBits) {
  Column c{};
  c.floor_texture = 1;
  c.cubes[0] = 5;
  c.cubes[5] = 5;
  c.cubes[6] = 5;
  c.cubes[7] = 5;  // a roof over a gap: own ceiling code 2, ceiling 6
  column_update_solid_mask(c);
  set_cell_column(c, 5, 5);
  ASSERT_EQ(column_own_ceiling_code(column_at(map_column_index(map_element_at(5, 5)))), 2);
  map_set_ceiling_bits(map_element_at(5, 5), 15);
  thing.solid_height = 6 * 256 - 256;
  EXPECT_FALSE(thing_collides_with_map_at(thing, Coord3d{thing.pos.x, thing.pos.y, 256}));
  thing.solid_height = 6 * 256 - 255;
  EXPECT_TRUE(thing_collides_with_map_at(thing, Coord3d{thing.pos.x, thing.pos.y, 256}));
  EXPECT_TRUE(thing_collides_with_map_at(thing, Coord3d{thing.pos.x, thing.pos.y, 255}));  // below the floor
}

TEST_F(CollideTest, ClimbingOneCubeIsFreeTwoAreBlocked) {
  floor_cell(6, 5, 2);
  floor_cell(6, 6, 3);
  EXPECT_FALSE(thing_path_blocked(thing, Coord3d{6 * 256 + 128, 5 * 256 + 128, 256}));
  thing.pos.y = 6 * 256 + 128;
  EXPECT_TRUE(thing_path_blocked(thing, Coord3d{6 * 256 + 128, 6 * 256 + 128, 256}));
  EXPECT_EQ(+thing.pos.y, 6 * 256 + 128);  // position restored
}

// A route step within one row or column of cells is judged from one walk of the cells
// at its end: the height it gives and the step it blocks must be those of the height
// query and the straight-move test, over floors one and two cubes up and down, own
// ceilings, solid cells, and every height the thing may stand at.
TEST_F(CollideTest, AStepWithinARowOrColumnIsJudgedFromTheCellsAtItsEnd) {
  for (int y = 3; y < 9; ++y)
    for (int x = 3; x < 9; ++x) {
      const int k = (x * 7 + y * 3) % 9;
      if (k < 4) floor_cell(x, y, k);
      if (k == 4) floor_cell(x, y, 1, 3);  // a ceiling low over the floor
      if (k == 5) map_element_at(x, y).flags |= kCellSolid;
    }
  const Coord3d start{5 * 256 + 128, 5 * 256 + 128, 0};
  int blocked = 0, clear = 0;
  for (const uint16_t width : {60, 206, 500})
    for (const uint16_t height : {100, 300, 700})
      for (const int stand : {0, 256, 512, 768})
        for (const int dx : {-300, -129, -40, 0, 40, 127, 128, 300})
          for (const int dy : {-200, -128, 0, 120, 128, 260}) {
            thing.solid_width = width;
            thing.solid_height = height;
            thing.pos = Coord3d{start.x, start.y, uint16_t(stand)};
            Coord3d dest{uint16_t(start.x + dx), uint16_t(start.y + dy), 0};
            if (!path_within_row_or_column(thing.pos, dest)) continue;
            const FootprintCells cells = thing_footprint_cells_at(thing, dest);
            const uint16_t z = footprint_height(thing, cells, 0);
            ASSERT_EQ(z, get_thing_height_at(thing, dest)) << width << " " << dx << "," << dy;
            dest.z = z;
            const bool from_cells = footprint_collides(thing, cells, z) && footprint_blocks_step(thing, cells, stand);
            ASSERT_EQ(from_cells, thing_path_blocked(thing, dest))
                << width << " " << height << " " << stand << " " << dx << "," << dy;
            ++(from_cells ? blocked : clear);
          }
  EXPECT_GT(blocked, 0);
  EXPECT_GT(clear, 0);
}

TEST_F(CollideTest, BorderOrderOfADiagonalMove) {
  EXPECT_TRUE(axis_y_first(Coord3d{100, 100, 0}, Coord3d{300, 700, 0}));
  EXPECT_FALSE(axis_x_first(Coord3d{100, 100, 0}, Coord3d{300, 700, 0}));
  EXPECT_TRUE(axis_x_first(Coord3d{100, 100, 0}, Coord3d{700, 300, 0}));
}

TEST_F(CollideTest, PathCheckTellsWallsFromDiggableSlabs) {
  floor_cell(6, 5, 8);
  map_element_at(6, 5).flags = kCellSolid | kCellEarth;
  game.slab_map[5 / 3 * kSlabsPerSide + 6 / 3].slab = 2;
  EXPECT_EQ(thing_path_check(thing, Coord3d{6 * 256 + 128, 5 * 256 + 128, 256}, 0x21, 1), kPathBlocked);
  map_element_at(6, 5).flags = kCellSolid | kCellHard;
  EXPECT_EQ(thing_path_check(thing, Coord3d{6 * 256 + 128, 5 * 256 + 128, 256}, 0x21, 0),
            kPathBlockedAtMaskedCell);
  // The owner mask lets the player's own hard cells through to digging.
  EXPECT_EQ(thing_path_check(thing, Coord3d{6 * 256 + 128, 5 * 256 + 128, 256}, 0x21, 1 << 0), kPathBlocked);
  EXPECT_EQ(find_blocking_cell_on_line(thing, thing.pos, Coord3d{6 * 256 + 128, 5 * 256 + 128, 256}, 0x28, 0),
            5 * 256 + 6);
}

// An open door keeps its cell's solid bit; only whether the door lets the thing through
// decides, whatever other masked bits the cell carries.
TEST_F(CollideTest, ADoorCellBlocksOnlyWhenItsDoorIsNotPassable) {
  game.slab_map[1 * kSlabsPerSide + 2].slab = 2;
  map_element_at(6, 5).flags = kCellSolid | kCellDoor;
  Thing& door = fakes::place_door(7, 4, 0, 0);
  const Coord3d at_door{6 * 256 + 128, 5 * 256 + 128, 256};
  struct Case {
    uint8_t mask;
    int8_t creature_owner;
    uint8_t locked;
    bool blocks;
  };
  const Case cases[] = {
      {kCellSolid | kCellDoor, 0, 0, false}, {kCellSolid, 0, 0, false}, {kCellDoor, 0, 0, false},
      {kCellSolid | kCellDoor, 0, 1, true},  {kCellSolid | kCellDoor, 1, 0, true}, {kCellHard, 1, 0, false},
  };
  for (const Case& c : cases) {
    set_door_locked(door, c.locked);
    thing.owner = c.creature_owner;
    EXPECT_EQ(find_blocking_cell_in_box(thing, at_door, c.mask, 0) >= 0, c.blocks)
        << "mask " << int(c.mask) << " owner " << int(c.creature_owner) << " locked " << int(c.locked);
  }
}

TEST_F(CollideTest, SlidingAndBlockedAxes) {
  map_element_at(2, 1).flags = kCellSolid;
  thing.pos = Coord3d{400, 1 * 256 + 128, 256};
  Coord3d to{520, 1 * 256 + 128, 256};
  const int mask = get_thing_blocked_flags_at(thing, to);
  EXPECT_EQ(mask, kBlockedX);
  slide_thing_against_wall(thing, to, mask);
  EXPECT_EQ(+to.x, 512 - 103 - 1);
  // Moving left into a wall at cell 0.
  map_element_at(0, 1).flags = kCellSolid;
  thing.pos.x = 400;
  Coord3d left{300, thing.pos.y, 256};
  slide_thing_against_wall(thing, left, kBlockedX);
  EXPECT_EQ(+left.x, 256 + 103);
  EXPECT_FALSE(thing_collides_with_map_at(thing, left));
}

// The blocked axes of a moving thing judge every probe as a straight move from where it
// stands, so a step one cube up blocks nothing whether or not the thing's height changes
// in the same turn; walls, steps two cubes up and the floor under a falling thing still
// block.
TEST_F(CollideTest, BlockedAxesOfAMovingThingLetItClimbAStepWhileItsHeightChanges) {
  floor_cell(5, 6, 2);  // one cube up, south
  floor_cell(4, 5, 3);  // two cubes up, west
  floor_cell(6, 5, 8);
  map_element_at(6, 5).flags = kCellSolid;  // a wall, east
  struct Case {
    const char* what;
    int z, dx, dy, dz, mask;
  };
  const Case cases[] = {
      {"step up, level", 256, 0, 200, 0, 0},
      {"step up, rising", 256, 0, 200, 30, 0},
      {"onto the step from the air, falling", 300, 0, 200, -30, 0},
      {"along a wall onto the step, rising", 256, 200, 200, 30, kBlockedX},
      {"two cubes up, rising", 256, -200, 0, 30, kBlockedX},
      {"into the floor from the air", 300, 0, 0, -100, kBlockedZ},
  };
  for (const Case& c : cases) {
    thing.pos = Coord3d{5 * 256 + 128, 5 * 256 + 128, uint16_t(c.z)};
    const Coord3d to{uint16_t(thing.pos.x + c.dx), uint16_t(thing.pos.y + c.dy), uint16_t(c.z + c.dz)};
    EXPECT_EQ(get_thing_blocked_flags_at_moving(thing, to), c.mask) << c.what;
    EXPECT_EQ(+thing.pos.z, c.z) << c.what;  // the probes leave the thing where it was
  }
}

TEST_F(CollideTest, BounceAndFriction) {
  struct Case {
    int mask;
    Velocity3 in, out;
  };
  const Case cases[] = {
      {kBlockedX, {100, 40, 20}, {-50, 30, 15}},
      {kBlockedX | kBlockedY, {100, -60, 20}, {-50, 30, 20}},
      {kBlockedY | kBlockedZ, {40, 100, -20}, {30, -50, 10}},
      {kBlockedAll, {-100, 100, 7}, {50, -50, -3}},
  };
  for (const Case& c : cases) {
    thing.bounce = 64;
    thing.ground_friction = 64;
    thing.velocity = c.in;
    Coord3d pos{uint16_t(thing.pos.x + 10), uint16_t(thing.pos.y + 10), uint16_t(thing.pos.z + 10)};
    bounce_thing_velocity(thing, pos, c.mask);
    EXPECT_EQ(+thing.velocity.x, c.out.x) << c.mask;
    EXPECT_EQ(+thing.velocity.y, c.out.y) << c.mask;
    EXPECT_EQ(+thing.velocity.z, c.out.z) << c.mask;
    EXPECT_EQ(+pos.x, (c.mask & kBlockedX) ? +thing.pos.x : +thing.pos.x + 10);
  }
}

TEST_F(CollideTest, OverlapsFindOtherThingsButNeverItself) {
  Thing& a = game.things[1];
  Thing& b = game.things[2];
  for (int i = 1; i <= 2; ++i) {
    Thing& t = game.things[i];
    t.flags = kThingInUse;
    t.index = uint16_t(i);
    t.thing_class = kThingCreature;
    t.second_width = 100;
    t.second_height = 200;
    t.pos = Coord3d{uint16_t(1000 + 60 * i), 1000, 256};
    place_thing_in_mapwho(t);
  }
  EXPECT_EQ(find_thing_overlapping(a, a.pos, filter_class_model, kThingCreature, -1), &b);
  EXPECT_EQ(find_thing_overlapping(a, a.pos, filter_class_model, kThingObject, -1), nullptr);
  EXPECT_FALSE(things_boxes_overlap(a, a.pos, a));
  EXPECT_FALSE(things_boxes_overlap(a, Coord3d{1000, 1000, 256}, b));  // 120 apart: not below 100
  EXPECT_FALSE(things_boxes_overlap(a, Coord3d{1120, 1000, 456}, b));  // stacked on top
  EXPECT_EQ(find_nearest_thing_of_class_model(1110, 1000, kThingCreature, 0), &b);
}

TEST_F(CollideTest, AFilteredOverlapSearchReachesOnlyHalfTheGivenWidth) {
  Thing& a = game.things[1];
  Thing& b = game.things[2];
  for (int i = 1; i <= 2; ++i) {
    Thing& t = game.things[i];
    t.flags = kThingInUse;
    t.index = uint16_t(i);
    t.thing_class = kThingCreature;
    t.second_width = 100;
    t.second_height = 200;
    t.pos = Coord3d{uint16_t(960 + 60 * i), 1000, 256};  // a in cell 3, b in cell 4
    place_thing_in_mapwho(t);
  }
  EXPECT_EQ(find_thing_overlapping_filtered(a, a.pos, 0, filter_class_model, kThingCreature, -1), nullptr);
  EXPECT_EQ(find_thing_overlapping_filtered(a, a.pos, 200, filter_class_model, kThingCreature, -1), &b);
  EXPECT_EQ(find_thing_overlapping_filtered(a, a.pos, 200, filter_class_model, kThingObject, -1), nullptr);
}

}  // namespace
