/*
 * Checks what placing slabs does to the map: the kind stored, the set entry that a slab's nine
 * cells receive, and the things and lights that come and go with it. Tests draw a map as rows of
 * characters, build it through the fixture, change it and read the result back from the global
 * game state. The fixture resets that state first and installs a marker slab set, which lets
 * entry_at tell which entry a cell was given. Placement calls take cell coordinates, three to a
 * slab, while the rows, slab_at and entry_at count in slabs: cell (30, 30) belongs to slab (10,
 * 10).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/player.h"
#include "kernel/thing_create.h"
#include "render/LIGHT.h"
#include "support/error_capture.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

using datakit::slab_set_entry_of_cell;

// Entry a cell of slab (sx, sy) received, by cell position 0..8.
int entry_at(int sx, int sy, int j) {
  // Positions run row by row, so j = 5 is the right-hand cell of the middle row: (3 * sx + 2, 3 *
  // sy + 1).
  return slab_set_entry_of_cell(game, 3 * sx + j % 3, 3 * sy + j / 3);
}

std::vector<std::string> rock_rows() { return std::vector<std::string>(20, std::string(20, '#')); }

// Follows the list of things on each of the slab's nine cells, where index 0 ends a list. A
// negative model counts the whole class.
int count_things(int sx, int sy, uint8_t thing_class, int model) {
  int n = 0;
  for (int j = 0; j < 9; ++j) {
    uint32_t i = map_first_thing(map_element_at(3 * sx + j % 3, 3 * sy + j / 3));
    while (i != 0) {
      const Thing& t = game.things[i];
      if (t.thing_class == thing_class && (model < 0 || t.model == model)) ++n;
      i = t.mapwho_next;
    }
  }
  return n;
}

// Slot 0 is left out here and in the other loops over lights.
int lights_in_use() {
  int n = 0;
  for (int i = 1; i < kLightSlots; ++i) n += light_is_allocated(static_cast<uint32_t>(i)) ? 1 : 0;
  return n;
}

class SlabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::reset_world();
    datakit::install_shared_map_data(game, datakit::SlabSetMode::kMarkers);
    // KindQueriesAndLevelStartFlags expects this 40 back as the health of a 'w' slab.
    game.level_values.slab_health_table[2] = 40;
  }
  // The builder returns an error text, empty on success. A failed ASSERT here leaves only build,
  // not the test that called it.
  void build(std::vector<std::string> rows, std::vector<std::string> owners = {}) {
    ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  }
};

TEST_F(SlabTest, EarthBesideClaimedFloorOnTheFiveSlabGrid) {
  auto rows = rock_rows();
  rows[1][5] = 'c';
  rows[2][5] = '.';
  rows[2][7] = '.';
  rows[1][7] = 'c';
  build(rows);
  // Kind 2 is asked for, but column 5 is on the five-slab grid and the slab beside it is claimed
  // floor, so kind 3 is what gets stored.
  place_slab_type_on_map(2, 15, 6, kNeutralPlayer, 0);
  EXPECT_EQ(+slab_at(5, 2).slab, 3);
  // Kind 2's decoration in the middle-row side cells, and cell 1 as 5 + 2 is odd.
  EXPECT_EQ(entry_at(5, 2, 3), 2 * 28 + 2);
  EXPECT_EQ(entry_at(5, 2, 5), 2 * 28 + 2);
  EXPECT_EQ(entry_at(5, 2, 1), 2 * 28 + 2);
  EXPECT_EQ(entry_at(5, 2, 4), 3 * 28 + 2);
  EXPECT_EQ(entry_at(5, 2, 7), 3 * 28 + 2);
  // Off the grid the earth stays kind 2.
  place_slab_type_on_map(2, 21, 6, kNeutralPlayer, 0);
  EXPECT_EQ(+slab_at(7, 2).slab, 2);
  EXPECT_EQ(choose_earth_kind(0, 5, 2), 3);
  EXPECT_EQ(choose_earth_kind(0, 7, 2), 2);
}

TEST_F(SlabTest, WallFacingATreasureRoom) {
  auto rows = rock_rows();
  rows[10][11] = 'T';
  rows[9][11] = 'T';
  rows[11][11] = 'T';
  rows[10][15] = 'T';
  std::vector<std::string> owners(20, std::string(20, '5'));
  owners[10][11] = owners[9][11] = owners[11][11] = owners[10][15] = '0';
  build(rows, owners);
  place_slab_type_on_map(4, 30, 30, 0, 0);  // slab (10, 10), room on both diagonals
  place_slab_type_on_map(4, 42, 30, 0, 0);  // slab (14, 10), room to the east only
  // Positions 2, 5 and 8 are the east column, the one facing the room. Room on both diagonals as
  // well moves the entry up by 9, from 479 to 488; the remaining cells keep the plain wall's 115.
  for (int j : {2, 5, 8}) {
    EXPECT_EQ(entry_at(10, 10, j), 17 * 28 + 9 + 3) << j;
    EXPECT_EQ(entry_at(14, 10, j), 17 * 28 + 3) << j;
  }
  for (int j : {0, 1, 3, 4, 6, 7}) EXPECT_EQ(entry_at(10, 10, j), 4 * 28 + 3) << j;
}

TEST_F(SlabTest, SurroundedSlabsUseTheirLastEntry) {
  std::vector<std::string> rows(20, std::string(20, 'c'));
  std::vector<std::string> owners(20, std::string(20, '1'));
  rows[5].replace(4, 5, "TTTTT");
  rows[6].replace(4, 5, "TTTTT");
  rows[7].replace(4, 5, "TTTTT");
  rows[6][10] = 'T';
  build(rows, owners);
  place_slab_type_on_map(11, 30, 30, 1, 0);
  // Variants run from 0 to 27, so the last entry of kind 11 is 335.
  for (int j = 0; j < 9; ++j) EXPECT_EQ(entry_at(10, 10, j), 11 * 28 + 27);
  place_slab_type_on_map(16, 18, 18, 1, 0);  // slab (6, 6): room all round
  for (int j = 0; j < 9; ++j) EXPECT_EQ(entry_at(6, 6, j), 16 * 28 + 27);
  // Sides all room but a corner missing: the corner table, no grade.
  rows[7][7] = 'c';
  build(rows, owners);
  place_slab_type_on_map(16, 18, 18, 1, 0);
  // Variants by cell position. The south-east neighbour, slab (7, 7), is the one missing, and the
  // centre cell for example gets 448 + 3 = 451.
  const int corner[9] = {0, 0, 0, 3, 3, 1, 2, 2, 2};
  for (int j = 0; j < 9; ++j) EXPECT_EQ(entry_at(6, 6, j), 16 * 28 + corner[j]);
}

TEST_F(SlabTest, LiquidsFreeOnlyLiquidSensitiveObjects) {
  auto rows = rock_rows();
  rows[4][4] = '_';
  rows[4][6] = '_';
  build(rows);
  // A slab is 768 units wide, three cells of 256. 4 * 768 + 300 = 3372 falls in cell 13, the
  // middle cell of slab 4.
  Coord3d p{4 * 768 + 300, 4 * 768 + 300, 256};
  ASSERT_NE(add_gold_to_pile_at(100, p), nullptr);
  p.x = 6 * 768 + 300;
  ASSERT_NE(add_gold_to_pile_at(100, p), nullptr);
  Coord3d q{4 * 768 + 400, 4 * 768 + 400, 256};
  ASSERT_NE(create_object(q, 10, 0, -1), nullptr);  // model 10 does not mind liquids
  place_slab_type_on_map(12, 12, 12, kNeutralPlayer, 0);
  EXPECT_EQ(count_things(4, 4, kThingObject, 43), 0);  // gold is liquid-sensitive
  EXPECT_EQ(count_things(4, 4, kThingObject, 10), 1);
  place_slab_type_on_map(13, 18, 12, kNeutralPlayer, 0);
  EXPECT_EQ(count_things(6, 4, kThingObject, 43), 0);
  EXPECT_EQ(+slab_at(6, 4).slab, 13);
  EXPECT_EQ(slab_floor_variant(slab_at(6, 4)), 2);
  EXPECT_EQ(map_wibble(map_element_at(19, 13)), 2u);  // inner cell
  EXPECT_EQ(map_wibble(map_element_at(18, 12)), 1u);  // top-left next to rock
}

TEST_F(SlabTest, SlabChangeRulesForForeignObjects) {
  auto rows = rock_rows();
  rows[4][4] = '_';
  build(rows);
  Coord3d p{4 * 768 + 400, 4 * 768 + 400, 256};
  create_object(p, 60, 0, -1);
  create_object(p, 61, 0, -1);
  place_slab_type_on_map(11, 12, 12, 0, 0);
  EXPECT_EQ(count_things(4, 4, kThingObject, 60), 0);
  EXPECT_EQ(count_things(4, 4, kThingObject, 61), 1);
  // The argument is a slab number, row * kSlabsPerSide + column. Unlike the change of kind above,
  // this call removes object 61 too.
  delete_slab_objects_of_kind(4 * kSlabsPerSide + 4);
  EXPECT_EQ(count_things(4, 4, kThingObject, 61), 0);
}

TEST_F(SlabTest, AnimatingSlabsAndTheirChangedArea) {
  ErrorCapture errors;
  // 85 slabs of three cells make 255 cells, so column 84 is the last one and its refreshed area
  // ends at the map's edge.
  auto rows = std::vector<std::string>(20, std::string(85, '#'));
  rows[10][84] = 'c';
  rows[10][10] = 'c';
  build(rows);
  // Static lights just inside and just outside the refreshed rectangles.
  auto light_at = [](int cx, int cy) {
    return light_create_for_slab(Coord3d{static_cast<uint16_t>(cx * 256), static_cast<uint16_t>(cy * 256), 0},
                                 20, 256, 9999);
  };
  // Slab (84, 10) covers cells 252 to 254 by 30 to 32. The first two lights stand in opposite
  // corner cells, and the third is one cell further out diagonally.
  const uint16_t inside = light_at(252, 30);
  const uint16_t corner = light_at(254, 32);
  const uint16_t outside = light_at(251, 33);
  const uint16_t near_door = light_at(31, 31);
  // Flags are overwritten outright, so a recast mark seen later can only come from the placement.
  for (uint16_t i : {inside, corner, outside, near_door}) light_get(i)->flags = kLightAllocated | kLightOn;

  place_animating_slab_type_on_map(51, 0, 253, 31, 0);
  EXPECT_EQ(+slab_at(84, 10).slab, 51);
  EXPECT_TRUE(light_get(inside)->flags & kLightRecast);
  EXPECT_TRUE(light_get(corner)->flags & kLightRecast);
  EXPECT_FALSE(light_get(outside)->flags & kLightRecast);

  place_animating_slab_type_on_map(44, 3, 31, 31, 0);  // a door refreshes nothing
  EXPECT_EQ(+slab_at(10, 10).slab, 44);
  EXPECT_FALSE(light_get(near_door)->flags & kLightRecast);
  // Animating kinds have eight entries each, counted from 840. Kind 44 with variant 3, the second
  // argument of the call, gives 1195.
  for (int j = 0; j < 9; ++j) EXPECT_EQ(entry_at(10, 10, j), 840 + 8 * 44 + 3);

  // Kind 20 is not an animating one. Besides the report, the slab falls back to neutral kind 12
  // rather than keeping the door or storing 20.
  place_animating_slab_type_on_map(20, 0, 31, 31, 0);
  EXPECT_TRUE(errors.saw("Attempt to dump an invalid animating slab: 20"));
  EXPECT_EQ(+slab_at(10, 10).slab, 12);
  EXPECT_EQ(slab_owner(slab_at(10, 10)), kNeutralPlayer);
  EXPECT_EQ(entry_at(10, 10, 4), 0);

  place_slab_type_on_map(42, 31, 31, 0, 0);
  EXPECT_TRUE(errors.saw("Attempt to place animating slab as standard slab"));
  EXPECT_EQ(+slab_at(10, 10).slab, 12);
}

TEST_F(SlabTest, DecorationsKeepOutOfWalledCorners) {
  std::vector<SlabObjectRecord> records;
  // All 28 variants of kind 10 get a record for each of the nine cells. Whichever variant the
  // neighbours select, a missing decoration is then due to the walls and not to the data.
  for (int v = 0; v < 28; ++v)
    for (int j = 0; j < 9; ++j) {
      SlabObjectRecord r{};
      r.entry = static_cast<int16_t>(10 * 28 + v);
      r.position = static_cast<uint8_t>(j);
      r.x = r.y = 128;
      r.thing_class = kThingObject;
      r.model = 27;
      records.push_back(r);
    }
  datakit::install_slab_object_set(game, datakit::make_slab_object_set(records));
  std::vector<std::string> rows(20, std::string(20, '_'));
  rows[4][5] = 'w';  // north of (5, 5)
  rows[5][4] = 'w';  // west of (5, 5)
  build(rows);
  place_slab_type_on_map(10, 15, 15, kNeutralPlayer, 0);
  // Cell 0 lies between both walls, and cells 1 and 3 are in the middle of a walled side. Corners
  // 2 and 6 touch one wall each and keep their decoration, which leaves 9 - 3 = 6.
  EXPECT_EQ(count_things(5, 5, kThingObject, 27), 6);  // not at 0, 1 or 3
  auto has = [](int j) {
    return find_thing_on_cell(kThingObject, 27, static_cast<uint16_t>(15 + j % 3),
                              static_cast<uint16_t>(15 + j / 3)) != nullptr;
  };
  EXPECT_FALSE(has(0));
  EXPECT_FALSE(has(1));
  EXPECT_FALSE(has(3));
  EXPECT_TRUE(has(2));
  EXPECT_TRUE(has(4));
  EXPECT_TRUE(has(8));
  // Placing again replaces the slab's own objects rather than adding to them.
  place_slab_type_on_map(10, 15, 15, kNeutralPlayer, 0);
  EXPECT_EQ(count_things(5, 5, kThingObject, 27), 6);
}

// The records are those of the test before, with the western wall exchanged for a prison. Cell 3
// gains a decoration, but the prison still closes corner 0, so the count rises from 6 to 7.
TEST_F(SlabTest, APrisonBesideACornerCountsAsMuchAsAWall) {
  std::vector<SlabObjectRecord> records;
  for (int v = 0; v < 28; ++v)
    for (int j = 0; j < 9; ++j) {
      SlabObjectRecord r{};
      r.entry = static_cast<int16_t>(10 * 28 + v);
      r.position = static_cast<uint8_t>(j);
      r.x = r.y = 128;
      r.thing_class = kThingObject;
      r.model = 27;
      records.push_back(r);
    }
  datakit::install_slab_object_set(game, datakit::make_slab_object_set(records));
  std::vector<std::string> rows(20, std::string(20, '_'));
  rows[4][5] = 'w';  // north of (5, 5)
  rows[5][4] = 'P';  // west of (5, 5): a prison, which a decoration may face
  build(rows);
  place_slab_type_on_map(10, 15, 15, kNeutralPlayer, 0);
  auto has = [](int j) {
    return find_thing_on_cell(kThingObject, 27, static_cast<uint16_t>(15 + j % 3),
                              static_cast<uint16_t>(15 + j / 3)) != nullptr;
  };
  EXPECT_FALSE(has(0));  // a wall and a prison
  EXPECT_FALSE(has(1));
  EXPECT_TRUE(has(3));
  EXPECT_TRUE(has(6));  // one prison alone leaves room
  EXPECT_EQ(count_things(5, 5, kThingObject, 27), 7);
}

TEST_F(SlabTest, LightsAreBoundToTheirSlab) {
  auto rows = rock_rows();
  rows[3].replace(2, 3, "HHH");
  rows[4].replace(2, 3, "HHH");
  rows[5].replace(2, 3, "HHH");
  std::vector<std::string> owners(20, std::string(20, '2'));
  build(rows, owners);
  // The placed slab and its eight rebuilt neighbours each get their light.
  place_slab_type_on_map(26, 9, 12, 2, 0);
  EXPECT_EQ(lights_in_use(), 9);
  int bound = 0;
  for (int i = 1; i < kLightSlots; ++i) {
    const Light* light = light_get(static_cast<uint32_t>(i));
    // Lights carry the number of the slab they belong to, here column 3 of row 4, the centre of
    // the 3 x 3 room.
    if (!light_is_allocated(static_cast<uint32_t>(i)) || light->slab != 4u * kSlabsPerSide + 3) continue;
    ++bound;
    EXPECT_EQ(+light->radius, 6 * 256);
    EXPECT_EQ(light->x >> 8, 10);
  }
  EXPECT_EQ(bound, 1);
  // Placing the same kind again must replace the old lights. If they were not freed first, the
  // count would grow beyond 9.
  place_slab_type_on_map(26, 9, 12, 2, 0);
  EXPECT_EQ(lights_in_use(), 9);
  // Kind 10 brings no light here, so only the centre's goes and the eight neighbours keep theirs.
  place_slab_type_on_map(10, 9, 12, 2, 0);
  EXPECT_EQ(lights_in_use(), 8);
}

// Earth and walls on the five-slab grid beside claimed floor keep their own kind on one
// face; its torch lights the floor cell in front of it, and a face onto rock has none.
TEST_F(SlabTest, GridSlabsLightTheClaimedFloorInFrontOfTheirTorchFace) {
  struct Case {
    const char* name;
    int kind, sx, sy;
    int light_cell_x, light_cell_y;  // -1: no light
  };
  // Even and odd refer to sx + sy: 8, 14 and 19. The lit cell is (3 * sx + 1, 3 * sy - 1), just
  // north of the slab, as in (16, 8) for slab (5, 3). The light stands over the neighbour's floor
  // but stays bound to the slab that has the torch.
  const Case cases[] = {
      {"earth, even: the torch faces the floor to the north", 2, 5, 3, 16, 8},
      {"wall, even: the same", 5, 10, 4, 31, 11},
      {"wall, odd: the torch faces the rock to the south", 5, 15, 4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rows = rock_rows();
    rows[c.sy - 1][c.sx] = 'c';
    rows[c.sy][c.sx] = '.';
    build(rows);
    place_slab_type_on_map(c.kind, 3 * c.sx, 3 * c.sy, kNeutralPlayer, 0);
    int bound = 0;
    for (int i = 1; i < kLightSlots; ++i) {
      const Light* light = light_get(static_cast<uint32_t>(i));
      if (!light_is_allocated(static_cast<uint32_t>(i)) || light->slab != uint32_t(c.sy * kSlabsPerSide + c.sx))
        continue;
      ++bound;
      EXPECT_EQ(light->x >> 8, c.light_cell_x);
      EXPECT_EQ(light->y >> 8, c.light_cell_y);
    }
    EXPECT_EQ(bound, c.light_cell_x < 0 ? 0 : 1);
  }
}

TEST_F(SlabTest, BadDataIsSkippedWithItsReport) {
  ErrorCapture errors;
  build(rock_rows());
  const uint32_t before = map_column_index(map_element_at(12, 12));
  // Positive and out-of-range references keep the cells' columns.
  SlabSetEntry& e = game.map_drawing.slab_set[10 * 28 + 27];
  // Slab (4, 4) will be placed amid '_' slabs and so reads variant 27 of kind 10, this entry. The
  // first reference belongs to its first cell, (12, 12), the one compared below.
  e.refs[0] = 5;
  e.refs[1] = -3000;
  // A record of a class that cannot be made, and a first-record index past the count.
  SlabObjectRecord odd{};
  odd.entry = 10 * 28 + 27;
  odd.position = 4;
  odd.thing_class = 9;
  datakit::install_slab_object_set(game, datakit::make_slab_object_set({odd}));
  game.map_drawing.slab_objects.first_of_entry[10 * 28 + 26] = 40000;
  std::vector<std::string> rows(20, std::string(20, '_'));
  build(rows);
  // Taken after the second build, as that build gives the cell a new column. The last check on it
  // confirms that it differs from the rock's, so an unchanged column really means the bad
  // reference was skipped.
  const uint32_t kept = map_column_index(map_element_at(12, 12));
  place_slab_type_on_map(10, 12, 12, kNeutralPlayer, 0);
  EXPECT_TRUE(errors.saw("BBlocks"));
  EXPECT_TRUE(errors.saw("Stupid thing class 9"));
  EXPECT_EQ(map_column_index(map_element_at(12, 12)), kept);
  EXPECT_NE(kept, before);
  // Garbage kinds and owners in the slab map are read safely.
  slab_at(3, 3).slab = 200;
  slab_at(3, 3).owner = 7;
  slab_at(5, 4).slab = 99;
  // Slab (4, 4) has both damaged slabs as neighbours, so their kinds and owner are read while it
  // picks its entries. The next call places on the damaged slab (3, 3) itself, with an owner of 7.
  place_slab_type_on_map(11, 12, 12, 0, 0);
  place_slab_type_on_map(11, 9, 9, 7, 0);
  // The entry passed is one past the end: valid ones run from 0 to 1303.
  create_slab_cell_things(0, 0, 0, kSlabSetEntries, 0, 0);
  EXPECT_TRUE(errors.saw("Illegal animating slab number: 1304"));
}

}  // namespace

namespace {

TEST_F(SlabTest, WallKindsByGridOddnessAndDistanceFromTheHeart) {
  auto rows = rock_rows();
  rows[4][10] = 'c';  // north of (10, 5)
  rows[4][11] = 'c';  // north of (11, 5)
  build(rows);
  // Both walls have floor to the north, but only column 10 is on the five-slab grid. There 10 + 5
  // is odd, which gives kind 5; off the grid it is the plain kind 4.
  EXPECT_EQ(choose_wall_kind(0, 10, 5), 5);
  EXPECT_EQ(choose_wall_kind(0, 11, 5), 4);
  // The heart at slab (2, 2): bands of four slabs of approximate distance.
  Thing* heart = create_object(Coord3d{2 * 768 + 384, 2 * 768 + 384, 0}, 5, 0, -1);
  ASSERT_NE(heart, nullptr);
  game.dungeons[0].heart_thing = heart->index;
  // These slabs touch no floor, so distance decides. The results fit 6 + (d / 4) % 3: d = 10 gives
  // 6 + 2 = 8, and d = 12 starts again at 6.
  EXPECT_EQ(choose_wall_kind(0, 4, 2), 6);   // d = 2
  EXPECT_EQ(choose_wall_kind(0, 8, 2), 7);   // d = 6
  EXPECT_EQ(choose_wall_kind(0, 12, 2), 8);  // d = 10
  EXPECT_EQ(choose_wall_kind(0, 14, 2), 6);  // d = 12
  EXPECT_EQ(choose_wall_kind(kNeutralPlayer, 44, 42), 6);  // from (42, 42)
}

TEST_F(SlabTest, KindQueriesAndLevelStartFlags) {
  EXPECT_EQ(slab_kind_attributes(200).category, slab_kind_attributes(0).category);
  EXPECT_TRUE(slab_is_safe_land(10));
  EXPECT_FALSE(slab_is_safe_land(1));
  EXPECT_FALSE(slab_is_safe_land(2));
  auto rows = rock_rows();
  rows[1][1] = '.';
  rows[1][2] = 'w';
  rows[1][3] = 'B';
  rows[1][4] = 'T';
  build(rows);
  // Takes slab coordinates, not a kind, unlike slab_kind_attributes above.
  EXPECT_EQ(slab_kind_category(1, 1), 2);
  EXPECT_EQ(slab_kind_category(2, 1), 4);
  EXPECT_EQ(slab_kind_category(3, 1), 99);
  EXPECT_EQ(slab_kind_category(4, 1), 16);
  // Cell row 4 runs through slab row 1. With all bits set beforehand, flags that were merely added
  // to and not rewritten would show up in the checks.
  for (int x = 0; x < 255; ++x) map_element_at(x, 4).flags = 0xFF;
  init_cell_flags_from_slabs();
  EXPECT_EQ(+map_element_at(3, 4).flags, 0x18);   // earth: tall
  EXPECT_EQ(+map_element_at(12, 4).flags, 0x02);  // room floor: one cube, low flags
  game.level_values.slab_health_table[0] = 0x1234;  // only the low byte is used
  init_slab_health();
  EXPECT_EQ(+slab_at(1, 1).health, 0x34);
  EXPECT_EQ(+slab_at(2, 1).health, 40);
}

}  // namespace
