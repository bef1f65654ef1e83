#include <gtest/gtest.h>

#include "core/GameStructure.h"
#include "core/player.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "support/error_capture.h"
#include "movement_support.h"
#include "thing_fakes.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

Coord3d at(int x, int y, int z = 0) {
  return Coord3d{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(z)};
}

Thing& new_object(int model, int x, int y) {
  Thing* t = create_object(at(x, y), static_cast<uint16_t>(model), 0, -1);
  EXPECT_NE(t, nullptr);
  return *t;
}

// Gives cell (x, y) a column of cubes at the given levels and ceiling bits.
void shape_cell(int x, int y, std::initializer_list<int> levels, int ceiling_bits = 15) {
  Column c{};
  c.floor_texture = 1;
  for (int level : levels) c.cubes[level] = 5;
  column_update_solid_mask(c);
  set_cell_column(c, x, y);
  map_set_ceiling_bits(map_element_at(x, y), static_cast<uint32_t>(ceiling_bits));
}

class MapwhoTest : public ::testing::Test {
 protected:
  void SetUp() override { fakes::reset_world(); }
};

TEST_F(MapwhoTest, ListsKeepMostRecentFirstAndRelinkTheHead) {
  Thing& a = new_object(10, 0x0580, 0x0380);
  Thing& b = new_object(11, 0x05F0, 0x0310);
  Thing& c = new_object(10, 0x0510, 0x0301);
  MapElement& cell = map_element_at(5, 3);
  EXPECT_EQ(map_first_thing(cell), +c.index);
  EXPECT_EQ(find_thing_on_cell(kThingObject, 10, 5, 3), &c);
  EXPECT_EQ(find_thing_on_cell(kThingObject, -1, 5, 3), &c);
  EXPECT_EQ(find_thing_on_cell(kThingObject, 12, 5, 3), nullptr);
  EXPECT_EQ(find_like_thing_on_cell(c), &a);
  EXPECT_EQ(find_thing_at_coord(kThingObject, 11, at(0x0500, 0x0300)), &b);

  remove_thing_from_mapwho(c);  // the head: its next becomes the head
  EXPECT_EQ(map_first_thing(cell), +b.index);
  EXPECT_EQ(+b.mapwho_prev, 0);
  EXPECT_EQ(c.flags & kThingInMapwho, 0);
  EXPECT_EQ(+c.mapwho_next, 0);

  remove_thing_from_mapwho(c);  // without the in-map flag nothing changes
  EXPECT_EQ(map_first_thing(cell), +b.index);

  // A thing whose flag is clear is not unlinked even if links say otherwise.
  b.flags = static_cast<uint8_t>(b.flags & ~kThingInMapwho);
  remove_thing_from_mapwho(b);
  EXPECT_EQ(map_first_thing(cell), +b.index);
  b.flags = static_cast<uint8_t>(b.flags | kThingInMapwho);

  remove_thing_from_mapwho(a);  // the tail
  EXPECT_EQ(+b.mapwho_next, 0);
  clear_all_mapwho_lists();
  EXPECT_EQ(map_first_thing(cell), 0u);
}

TEST_F(MapwhoTest, FootprintWidthsByClass) {
  Thing t{};
  t.solid_width = 300;
  t.thing_class = kThingCreature;
  EXPECT_EQ(thing_footprint_width(t), 462u);
  t.thing_class = kThingObject;
  EXPECT_EQ(thing_footprint_width(t), 300u);
  t.thing_class = kThingCreature;
  t.solid_width = 60000;  // beyond the table: the widest band
  EXPECT_EQ(thing_footprint_width(t), 974u);
  EXPECT_EQ(creature_footprint_table[206], 206);
  EXPECT_EQ(creature_footprint_table[207], 462);
  EXPECT_EQ(footprint_cells_table[718], 3);
  EXPECT_EQ(footprint_cells_table[719], 4);
}

TEST_F(MapwhoTest, FloorAndCeilingQueries) {
  // Cubes at levels 0-1 with a gap above, ceiling bits 6.
  shape_cell(10, 10, {0, 1}, 6);
  Thing t{};
  t.thing_class = kThingObject;
  t.solid_height = 1100;
  const Coord3d p = at(10 * 256 + 128, 10 * 256 + 128, 700);
  EXPECT_EQ(get_floor_height(p), 512u);
  EXPECT_EQ(get_ceiling_height(p), 1536u);
  EXPECT_EQ(get_thing_height_at(t, p), 700u);  // 512 + 1100 >= 1536: own z
  t.solid_height = 1000;
  EXPECT_EQ(get_thing_height_at(t, p), 512u);
  EXPECT_EQ(get_thing_height_under_ceiling(t, p), 1536u - 1000u - 1u);

  // An own ceiling in the column wins over the cell's ceiling bits.
  shape_cell(11, 10, {0, 5, 6, 7}, 12);
  EXPECT_EQ(get_ceiling_height(at(11 * 256, 10 * 256)), 6u * 256);
  EXPECT_EQ(get_map_ceiling_height(at(11 * 256, 10 * 256)), 12u * 256);

  // A wide object reaches both cells: highest floor and lowest ceiling.
  t.solid_width = 200;
  t.solid_height = 10;
  const Coord3d between = at(11 * 256, 10 * 256 + 128);
  EXPECT_EQ(get_floor_height_under_thing_at(t, between), 512u);
  EXPECT_EQ(get_ceiling_height_above_thing_at(t, between), 6u * 256);
  FloorAndCeiling fc{};
  get_floor_and_ceiling_at(between, fc);
  EXPECT_EQ(fc.floor, 1u);
  EXPECT_EQ(fc.ceiling, 6u);
}

TEST_F(MapwhoTest, FootprintsStopAtTheMapEdges) {
  // A raised cell at the far corner and one just beyond a low wrap-around.
  shape_cell(255, 255, {0, 1, 2});
  shape_cell(0, 0, {0, 1, 2, 3});
  shape_cell(255, 0, {0, 1, 2, 3, 4});
  Thing t{};
  t.thing_class = kThingObject;
  t.solid_width = 400;  // half-size 200
  EXPECT_EQ(get_floor_height_under_thing_at(t, at(100, 100)), 4u * 256);  // cell 0, not 255
  EXPECT_EQ(get_floor_height_under_thing_at(t, at(65500, 65500)), 3u * 256);
  EXPECT_EQ(get_thing_height_at_radius(t, at(100, 300), 0), 0u);
}

// A move asks the map once for both answers: they must be those of the two queries it
// stands for, on raised floors, own and cell ceilings, solid cells and the map's edges.
TEST_F(MapwhoTest, AMovesFitAnswersAsTheCollisionTestAndTheThingHeight) {
  const int xs[] = {0, 1, 2, 253, 254, 255};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const int x = xs[i], y = xs[j], k = i * 6 + j;
      if (k % 4 == 0) shape_cell(x, y, {0, 1}, 6 + k % 5);
      if (k % 4 == 1) shape_cell(x, y, {0, 6, 7}, 9);  // an own ceiling at 6
      if (k % 4 == 2) shape_cell(x, y, {}, 3 + k % 3);
      if (k % 7 == 3) map_element_at(x, y).flags |= kCellSolid;
    }
  Thing t{};
  int collisions = 0, fits = 0;
  for (const uint8_t thing_class : {kThingObject, kThingCreature})
    for (const uint16_t width : {0, 120, 300, 700})
      for (const uint16_t height : {0, 300, 1000})
        for (const int x : {0, 100, 300, 600, 65000, 65400, 65535})
          for (const int y : {0, 200, 400, 64900, 65535})
            for (const int z : {0, 256, 600, 2000}) {
              t.thing_class = thing_class;
              t.solid_width = width;
              t.solid_height = height;
              const Coord3d p = at(x, y, z);
              const MapFit fit = thing_map_fit_at(t, p);
              ASSERT_EQ(fit.collides, thing_collides_with_map_at(t, p)) << width << " " << x << "," << y << "," << z;
              ASSERT_EQ(fit.height, get_thing_height_at(t, p)) << width << " " << x << "," << y << "," << z;
              collisions += fit.collides;
              fits += fit.height != z;
            }
  // Both answers take both values over the table.
  EXPECT_GT(collisions, 0);
  EXPECT_GT(fits, 0);
}

// A walk kept under a thing's slot is taken again for every point in its runs: each run
// must hold exactly the points whose square touches the same cells.
TEST_F(MapwhoTest, AFootprintsRunHoldsExactlyThePointsWithItsCells) {
  auto cells_along = [](uint32_t p, uint32_t half) {
    return footprint_box(at(int(p), 0), half) & 0x00FF00FF;  // first and last cell along x
  };
  for (const uint32_t half : {0u, 1u, 103u, 128u, 200u, 231u, 255u, 256u, 487u, 1000u, 32767u})
    for (uint32_t p = 0; p <= 65535; ++p) {
      const BoxRun run = footprint_box_run(p, half);
      const uint32_t from = run.from, to = uint32_t(run.from) + run.span, cells = cells_along(p, half);
      ASSERT_TRUE(from <= p && p <= to && to <= 65535) << half << " " << p;
      ASSERT_EQ(cells_along(from, half), cells) << half << " " << p;
      ASSERT_EQ(cells_along(to, half), cells) << half << " " << p;
      if (from > 0) {
        ASSERT_NE(cells_along(from - 1, half), cells) << half << " " << p;
      }
      if (to < 65535) {
        ASSERT_NE(cells_along(to + 1, half), cells) << half << " " << p;
      }
    }
}

// The kept walks answer as a fresh walk does, for a slot moving to and fro between cells,
// changing its width and standing on cells whose shape changes under it.
TEST_F(MapwhoTest, KeptFootprintsAnswerAsAFreshWalk) {
  for (int x = 0; x < 8; ++x)
    for (const int y : {0, 1, 2, 253, 254, 255}) {
      if ((x + y) % 3 == 0) shape_cell(x, y, {0, 1, 2}, 6 + x);
      if ((x + y) % 4 == 1) map_element_at(x, y).flags |= kCellSolid;
      if (x == 4) shape_cell(255 - x, y, {0, 5}, 7);
    }
  Thing t{};
  t.index = 9;
  int differ = 0;
  FootprintCells last{};
  auto check = [&](const Coord3d& p) {
    const FootprintCells kept = kept_footprint_cells_at(t, p);
    const FootprintCells fresh = thing_footprint_cells_at(t, p);
    ASSERT_EQ(kept.floor, fresh.floor) << t.solid_width << " " << p.x << "," << p.y;
    ASSERT_EQ(kept.ceiling, fresh.ceiling) << t.solid_width << " " << p.x << "," << p.y;
    ASSERT_EQ(kept.flags, fresh.flags & kCellSolid) << t.solid_width << " " << p.x << "," << p.y;
    differ += kept.floor != last.floor || kept.ceiling != last.ceiling || kept.flags != last.flags;
    last = kept;
  };
  for (const uint8_t thing_class : {kThingObject, kThingCreature})
    for (const uint16_t width : {0, 120, 300, 700}) {
      t.thing_class = thing_class;
      t.solid_width = width;
      for (const int y : {0, 300, 65200, 65535})
        for (int x = 0; x < 2048; x += 37) {
          check(at(x, y));
          check(at(65535 - x, 65535 - y));  // the slot's other walk
        }
    }
  EXPECT_GT(differ, 100);
  // A shape write under a kept walk (cell 3, 2 alone): the next answer is walked again.
  t.thing_class = kThingCreature;
  t.solid_width = 120;
  check(at(900, 640));
  map_set_ceiling_bits(map_element_at(3, 2), 4);
  check(at(900, 640));
  EXPECT_EQ(last.ceiling, 4 * 256);
  shape_cell(3, 2, {0, 1, 2, 3}, 9);
  check(at(900, 640));
  EXPECT_EQ(last.floor, 4 * 256);
  // A slab's kind made solid and then open again over cells whose columns stay.
  shape_cell(200, 200, {0, 1, 2, 3, 4, 5});
  int16_t refs[9];
  for (int16_t& ref : refs) ref = int16_t(-int32_t(map_column_index(map_element_at(200, 200))));
  const Coord3d centre = at(31 * 256 + 128, 31 * 256 + 128);
  check(centre);
  set_slab_cells(0, 30, 30, refs);  // rock, tall: solid
  check(centre);
  EXPECT_EQ(last.flags, kCellSolid);
  set_slab_cells(10, 30, 30, refs);  // dug floor
  check(centre);
  EXPECT_EQ(last.flags, 0);
}

TEST_F(MapwhoTest, TopCubeAndHazard) {
  shape_cell(3, 3, {0, 1});
  EXPECT_EQ(get_top_cube_at(3, 3), 5);
  game.cube_kinds[40].textures[4] = 77;
  init_cube_lookup();
  Column liquid{};
  liquid.floor_texture = 77;
  set_cell_column(liquid, 4, 3);
  EXPECT_EQ(get_top_cube_at(4, 3), 40);
  liquid.floor_texture = 4000;  // outside the lookup
  set_cell_column(liquid, 5, 3);
  EXPECT_EQ(get_top_cube_at(5, 3), 0);
  game.navigation_map.cells[3 * 256 + 4] = 0x11;
  EXPECT_EQ(cell_has_hazard_floor(4, 3), 16);
  EXPECT_EQ(position_has_hazard_floor(at(4 * 256 + 9, 3 * 256)), 1);
  EXPECT_EQ(position_has_hazard_floor(at(3 * 256, 3 * 256)), 0);
}

class GoldTest : public MapwhoTest {
 protected:
  void SetUp() override {
    MapwhoTest::SetUp();
    set_up_room();
  }
  void set_up_room() {
    game.level_values.gold_per_hoard = 1000;  // step 1800, at most 9000 in a hoard
    game.level_values.gold_pile_maximum = 1000;
    room = &game.rooms[3];
    room->owner = 1;
    room->slab_count = 2;
    room->total_capacity = 20;  // cap 1800 * 10
  }
  Room* room = nullptr;
};

TEST_F(GoldTest, HoardHoldsAtMostNineTimesTheSetting) {
  Thing* hoard = create_gold_hoard(*room, at(0x0480, 0x0480), 10000);
  ASSERT_NE(hoard, nullptr);
  EXPECT_EQ(thing_gold(*hoard), 9000);
  EXPECT_EQ(+hoard->model, 56);
  EXPECT_EQ(room_stored_total(*room), 9000);
  EXPECT_EQ(+room->used_capacity, 4);
  EXPECT_EQ(dungeon_total_gold(1), 9000);
  EXPECT_EQ(find_gold_hoard_on_cell(4, 4), hoard);
  EXPECT_TRUE(thing_is_gold_hoard(*hoard));
}

TEST_F(GoldTest, AddAndRemoveKeepRoomAndDungeonTotals) {
  Thing* hoard = create_gold_hoard(*room, at(0x0480, 0x0480), 1000);
  ASSERT_NE(hoard, nullptr);
  EXPECT_EQ(+hoard->model, 52);
  EXPECT_EQ(add_gold_to_hoard(*hoard, *room, 2700), 2700);  // 3700: two steps
  EXPECT_EQ(+hoard->model, 54);
  EXPECT_EQ(+room->used_capacity, 2);
  EXPECT_EQ(add_gold_to_hoard(*hoard, *room, 0), 0);
  EXPECT_EQ(add_gold_to_hoard(*hoard, *room, -500), 0);  // never takes gold
  EXPECT_EQ(thing_gold(*hoard), 3700);
  EXPECT_EQ(add_gold_to_hoard(*hoard, *room, 100000), 18000 - 3700);
  EXPECT_EQ(remove_gold_from_hoard(*hoard, *room, 0), 0);
  EXPECT_EQ(remove_gold_from_hoard(*hoard, *room, 17000), 17000);
  EXPECT_EQ(thing_gold(*hoard), 1000);
  EXPECT_EQ(+room->used_capacity, 0);
  EXPECT_EQ(dungeon_total_gold(1), 1000);
  const int before = fakes::things_in_use();
  EXPECT_EQ(remove_gold_from_hoard(*hoard, *room, 5000), 1000);  // all of it: freed
  EXPECT_EQ(fakes::things_in_use(), before - 1);
  EXPECT_EQ(room_stored_total(*room), 0);
  EXPECT_EQ(dungeon_total_gold(1), 0);
}

TEST_F(GoldTest, NeutralHoardsCountNoDungeonGold) {
  room->owner = kNeutralPlayer;
  ASSERT_NE(create_gold_hoard(*room, at(0x0480, 0x0480), 500), nullptr);
  EXPECT_EQ(room_stored_total(*room), 500);
  for (int p = 0; p < kPlayerCount; ++p) EXPECT_EQ(dungeon_total_gold(p), 0);
}

TEST_F(GoldTest, BadAmountsAndSettings) {
  ErrorCapture errors;
  EXPECT_EQ(create_gold_hoard(*room, at(0x0480, 0x0480), 0), nullptr);
  EXPECT_TRUE(errors.saw("Trying to create a gold hoarde with 0 gold"));
  EXPECT_EQ(create_gold_hoard(*room, at(0x0480, 0x0480), -5), nullptr);

  // No slabs and no hoard size: nothing divides by zero, nothing is stored.
  room->slab_count = 0;
  game.level_values.gold_per_hoard = 0;
  Thing* hoard = create_gold_hoard(*room, at(0x0480, 0x0480), 300);
  ASSERT_NE(hoard, nullptr);
  EXPECT_EQ(thing_gold(*hoard), 0);
  EXPECT_EQ(add_gold_to_hoard(*hoard, *room, 300), 0);
  Thing creature{};
  EXPECT_EQ(find_random_reachable_hoard_in_room(creature, *room), nullptr);
}

// Reachability is a real route search: the room's slabs and the creature lie on floor.
TEST_F(GoldTest, RandomReachableHoardWalksTheSlabList) {
  movement::build_level({"#####", "#___#", "#___#", "#####"});
  set_up_room();  // the level build cleared the game
  room->first_slab = 1 * kSlabsPerSide + 1;
  slab_at(1, 1).next_slab = 1 * kSlabsPerSide + 2;
  Thing* first = create_gold_hoard(*room, at(4 * 256 + 128, 4 * 256 + 128), 100);
  Thing* second = create_gold_hoard(*room, at(7 * 256 + 128, 4 * 256 + 128), 100);
  Thing& creature = movement::make_creature(4, 7);
  int seen_first = 0, seen_second = 0;
  for (int i = 0; i < 20; ++i) {
    Thing* h = find_random_reachable_hoard_in_room(creature, *room);
    seen_first += h == first;
    seen_second += h == second;
  }
  EXPECT_EQ(seen_first + seen_second, 20);
  EXPECT_GT(seen_first, 0);
  EXPECT_GT(seen_second, 0);
}

TEST_F(GoldTest, PilesGrowToTheirLargestSize) {
  Thing* pile = add_gold_to_pile_at(300, at(0x0980, 0x0980));
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(+pile->model, 43);
  EXPECT_EQ(+pile->owner, kNeutralPlayer);
  EXPECT_EQ(+pile->sprite_size, 300);
  EXPECT_EQ(add_gold_to_pile_at(100, at(0x09F0, 0x0910)), pile);
  EXPECT_EQ(thing_gold(*pile), 400);
  EXPECT_EQ(+pile->sprite_size, 350);
  set_thing_gold(*pile, 300);
  add_gold_to_pile(*pile, 400);  // 400 + 700 >= 1000
  EXPECT_EQ(thing_gold(*pile), 700);
  EXPECT_EQ(+pile->sprite_size, 600);
  EXPECT_FALSE(cell_has_full_gold_pile(9, 9));
  add_gold_to_pile(*pile, 300);
  EXPECT_TRUE(cell_has_full_gold_pile(9, 9));
}

TEST_F(MapwhoTest, ClearMapKeepsCeilingsKindsAndOwners) {
  shape_cell(20, 20, {0, 1}, 9);
  MapElement& m = map_element_at(20, 20);
  m.flags = 0x31;
  map_set_wibble(m, 2);
  m.data |= 0xF0000000u;
  SlabMap& s = slab_at(6, 6);
  s.slab = 4;
  s.owner = 3;
  s.room = 7;
  s.health = 100;
  clear_map();
  EXPECT_EQ(+m.flags, 0);
  EXPECT_EQ(map_column_index(m), 0u);
  EXPECT_EQ(map_wibble(m), 0u);
  EXPECT_EQ(map_revealed_bits(m), 0u);
  EXPECT_EQ(map_ceiling_bits(m), 9u);
  EXPECT_EQ(+s.slab, 4);
  EXPECT_EQ(+s.owner, 3);
  EXPECT_EQ(+s.room, 0);
  EXPECT_EQ(+s.health, 0);
  EXPECT_EQ(+game.cell_light_map[20 * 256 + 20], 8192);
}

}  // namespace
