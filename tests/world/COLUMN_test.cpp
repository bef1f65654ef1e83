/*
 * Checks how columns of cubes are described, shared between map cells and recycled, against the
 * global game table. A test builds a loose Column, has its derived fields computed, then hands it
 * to a cell with set_cell_column or writes it straight into game.columns. The cell keeps just an
 * index, so results are read back through map_column_index, and use_count tells how many cells
 * hold a record. Index 0 stands for the default column and doubles as the answer when no record
 * can be given.
 */
#include <gtest/gtest.h>

#include "support/error_capture.h"
#include "thing_fakes.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Fills raw content only: solid_mask and the other derived fields stay zero until an update
// function runs. Each level indexes cubes directly, so it must lie in 0 to 7.
Column column_with(std::initializer_list<int> levels, uint16_t cube = 5) {
  Column c{};
  c.floor_texture = 1;
  for (int level : levels) c.cubes[level] = cube;
  return c;
}

class ColumnTest : public ::testing::Test {
 protected:
  // The tests write to the global game, so use counts left by one would change which records the
  // next is given.
  void SetUp() override { fakes::reset_world(); }
};

TEST_F(ColumnTest, DerivedFieldsFromCubes) {
  struct Case {
    std::initializer_list<int> levels;
    uint16_t mask;
    int floor;
    int code;
  };
  const Case cases[] = {
      {{0, 5, 6, 7}, 0xE1, 1, 2},           // ceiling 6: one above level 5
      {{0, 1, 5, 6, 7}, 0xE3, 2, 6},        // the lowest non-empty level among 1..7 decides
      {{0, 1, 2, 3, 4, 5, 6, 7}, 0xFF, 8, 0},
      {{}, 0, 0, 0},
      {{3}, 0x08, 0, 4},                    // nothing at the bottom: floor 0, roof at 4
      {{0, 1, 2, 3, 4}, 0x1F, 5, 0},
  };
  for (const Case& c : cases) {
    Column col = column_with(c.levels);
    // Set before the update to show that recomputing the derived fields leaves this bit alone.
    col.height_bits = kColumnPermanent;
    column_update_derived(col);
    EXPECT_EQ(+col.solid_mask, c.mask);
    EXPECT_EQ(column_floor_level(col), c.floor);
    // A non-zero code counts down from 8: levels 0, 5, 6, 7 put the ceiling at 6, giving 8 - 6 =
    // 2. Code 0 means no own ceiling, as when the cubes run up from the bottom without a gap.
    EXPECT_EQ(column_own_ceiling_code(col), c.code);
    EXPECT_EQ(+col.height_bits & kColumnPermanent, kColumnPermanent);
  }
  EXPECT_EQ(column_top_cube_level(column_with({0, 1, 5})), 0);  // mask not computed yet
  Column col = column_with({0, 1, 5});
  column_update_solid_mask(col);
  // The answer is one past the highest cube, here level 5, and ignores the gap at 2 that
  // column_first_empty_level reports.
  EXPECT_EQ(column_top_cube_level(col), 6);
  EXPECT_EQ(column_first_empty_level(col), 2);
}

TEST_F(ColumnTest, CellColumnsAreSharedAndCounted) {
  Column tall = column_with({0, 1, 2});
  column_update_solid_mask(tall);
  set_cell_column(tall, 3, 4);
  set_cell_column(tall, 5, 4);
  const uint32_t index = map_column_index(map_element_at(3, 4));
  ASSERT_NE(index, 0u);
  EXPECT_EQ(map_column_index(map_element_at(5, 4)), index);
  EXPECT_EQ(+game.columns[index].use_count, 2);
  EXPECT_EQ(column_floor_level(game.columns[index]), 3);

  // Same content again while another cell uses it: the record is found again.
  set_cell_column(tall, 3, 4);
  EXPECT_EQ(map_column_index(map_element_at(3, 4)), index);
  EXPECT_EQ(+game.columns[index].use_count, 2);

  // The last user leaves: the record returns to the default content and is reusable.
  Column low = column_with({0});
  column_update_solid_mask(low);
  set_cell_column(low, 3, 4);
  set_cell_column(low, 5, 4);
  EXPECT_EQ(+game.columns[index].use_count, 0);
  EXPECT_EQ(+game.columns[index].solid_mask, +game.columns[0].solid_mask);
  EXPECT_EQ(map_column_index(map_element_at(5, 4)), map_column_index(map_element_at(3, 4)));
  Column other = column_with({0, 1, 2, 3});
  column_update_solid_mask(other);
  set_cell_column(other, 9, 9);
  EXPECT_EQ(map_column_index(map_element_at(9, 9)), index);  // the freed record is taken again
}

TEST_F(ColumnTest, SameColumnWithNoOtherUserIsReallocated) {
  Column c = column_with({0, 1});
  column_update_solid_mask(c);
  set_cell_column(c, 0, 0);
  const uint32_t first = map_column_index(map_element_at(0, 0));
  // The cell is the record's sole user, yet setting the same content again must end with a count
  // of 1, not 2.
  set_cell_column(c, 0, 0);
  EXPECT_EQ(map_column_index(map_element_at(0, 0)), first);
  EXPECT_EQ(+game.columns[first].use_count, 1);
}

TEST_F(ColumnTest, ExhaustedTableGivesColumnZero) {
  ErrorCapture errors;
  // Starts at 1 because record 0 is the fallback, not a slot to hand out.
  for (int i = 1; i < kColumnSlots; ++i) game.columns[i].use_count = 1;
  Column c = column_with({0, 1, 2});
  column_update_solid_mask(c);
  set_cell_column(c, 7, 7);
  EXPECT_EQ(map_column_index(map_element_at(7, 7)), 0u);
  EXPECT_TRUE(errors.saw("Could not create column: None free"));
  EXPECT_TRUE(errors.saw("Cannot allocate column"));
  // Permanent records are never handed out either.
  game.columns[9].use_count = 0;
  game.columns[9].height_bits = kColumnPermanent;
  EXPECT_EQ(column_allocate(c), 0);
}

TEST_F(ColumnTest, RecolouringForTheSlabOwner) {
  ErrorCapture errors;
  Column source = column_with({0}, 2);
  source.cubes[1] = 160;  // group 1
  source.cubes[2] = 67;   // group 6
  column_update_derived(source);
  game.columns[40] = source;
  game.columns[40].height_bits |= kColumnPermanent;
  // Recolouring looks up the owner of the slab under the cell, so this must come first.
  slab_set_owner(slab_at_cell(10, 10), 2);
  // A negative reference names a column record, so -40 means record 40. Its cubes change for owner
  // 2, so the cell gets another record and the permanent one stays as it was.
  recolour_column_for_owner(-40, 10, 10);
  const Column& now = column_at(map_column_index(map_element_at(10, 10)));
  EXPECT_NE(map_column_index(map_element_at(10, 10)), 40u);
  EXPECT_EQ(+now.cubes[0], 2);
  EXPECT_EQ(+now.cubes[1], 413);
  EXPECT_EQ(+now.cubes[2], 69);
  EXPECT_EQ(+now.use_count, 1);

  // Group-0 cubes only: the cell takes the record itself, no use count changes.
  game.columns[41] = column_with({0, 1}, 2);
  recolour_column_for_owner(-41, 11, 10);
  EXPECT_EQ(map_column_index(map_element_at(11, 10)), 41u);
  EXPECT_EQ(+game.columns[41].use_count, 0);

  // A positive reference is not a column: the error is reported and the cell stays on column 0.
  recolour_column_for_owner(3, 12, 10);
  EXPECT_TRUE(errors.saw("We should only be dealing with columns now"));
  EXPECT_EQ(map_column_index(map_element_at(12, 10)), 0u);
}

TEST_F(ColumnTest, ClearColumnsKeepsCountsAndPermanentBits) {
  Column& c = game.columns[5];
  c = column_with({0, 1, 2});
  column_update_derived(c);
  c.use_count = 3;
  c.height_bits |= kColumnPermanent;
  game.columns[2047] = column_with({0});
  clear_columns();
  EXPECT_EQ(+c.use_count, 3);
  EXPECT_EQ(+c.height_bits & kColumnPermanent, kColumnPermanent);
  EXPECT_EQ(+c.solid_mask, 0);
  EXPECT_EQ(+c.floor_texture, 1);
  EXPECT_EQ(column_floor_level(c), 0);
  EXPECT_EQ(+game.columns[2047].cubes[0], 5);  // record 2047 is not reset
}

}  // namespace
