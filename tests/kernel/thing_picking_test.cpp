// Picking the thing nearest a map position: the cell order and its ties, the map's
// corner, the filters of the work states, and the searches on one slab.
#include <gtest/gtest.h>

#include "creatures/creature_states.h"
#include "kernel/kernel_fixture.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_picking.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"

namespace {

Coord3d at(int x, int y) { return Coord3d{uint16_t(x), uint16_t(y), 0}; }

class PickingTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    std::vector<std::string> rows(20, std::string(20, 'c'));
    std::vector<std::string> owners(20, std::string(20, '0'));
    owners[5] = std::string(20, '1');  // slab row 5 (map cells 15..17) is player 1's
    ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  }
  static Thing& creature(int kind, int owner, int x, int y) {
    Thing* t = create_creature(at(x, y), kind, owner);
    EXPECT_NE(t, nullptr);
    return *t;
  }
};

int any_creature(const Thing&, int) { return 1; }

TEST_F(PickingTest, TiesGoToTheCellFirstInOrderThenToTheListsFirst) {
  // Same distance 128: one in the centre cell (10, 10), one in the north cell (10, 9).
  Thing& north = creature(1, 0, 10 * 256 + 128, 9 * 256 + 200);
  Thing& centre = creature(1, 0, 10 * 256 + 128, 10 * 256 + 200);
  EXPECT_EQ(find_nearest_thing_filtered(10 * 256 + 128, 10 * 256 + 72, any_creature, 0), &centre);
  (void)north;
  // Two in one cell at the same distance: the one earlier in the cell's list.
  Thing& a = creature(2, 0, 12 * 256 + 100, 12 * 256 + 128);
  Thing& b = creature(2, 0, 12 * 256 + 156, 12 * 256 + 128);
  Thing* first = thing_get(map_first_thing(map_element_at(12, 12)));
  ASSERT_TRUE(first == &a || first == &b);
  EXPECT_EQ(find_nearest_thing_filtered(12 * 256 + 128, 12 * 256 + 128, any_creature, 0), first);
}

TEST_F(PickingTest, CornerSearchesOnlyFourCells) {
  Thing& near = creature(1, 0, 1 * 256 + 200, 1 * 256 + 200);
  EXPECT_EQ(find_nearest_thing_filtered(10, 10, any_creature, 0), &near);
  Thing& far = creature(1, 0, 2 * 256 + 10, 0 * 256 + 10);  // cell (2, 0): outside the block
  (void)far;
  move_thing_in_map(near, at(5 * 256, 5 * 256));
  EXPECT_EQ(find_nearest_thing_filtered(10, 10, any_creature, 0), nullptr);
}

TEST_F(PickingTest, FiltersOfTheWorkStates) {
  Thing& own = creature(1, 0, 3000, 3000);
  Thing& enemy = creature(1, 1, 3000, 3000);
  Thing& enemy_imp = creature(23, 1, 3000, 3000);
  Thing& own_imp = creature(23, 0, 3000, 3000);
  struct Case {
    const char* what;
    CreatureFilter filter;
    Thing* thing;
    int passes;
  } cases[] = {
      {"query own", creature_query_filter, &own, 1},       {"query enemy", creature_query_filter, &enemy, 0},
      {"disease own", disease_target_filter, &own, 0},     {"disease enemy", disease_target_filter, &enemy, 1},
      {"disease imp", disease_target_filter, &enemy_imp, 0}, {"chicken own", chicken_target_filter, &own, 1},
      {"chicken enemy imp", chicken_target_filter, &enemy_imp, 0}, {"chicken own imp", chicken_target_filter, &own_imp, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filter(*c.thing, 0), c.passes) << c.what;

  // A prisoner on the player's own ground passes the query, also walking to its cell;
  // one held on player 1's ground does not.
  enemy.state = kStateInPrison;
  EXPECT_EQ(creature_query_filter(enemy, 0), 1);
  enemy.state = kStateMoveToPosition;
  enemy.pending_state = kStateInPrison;
  EXPECT_EQ(creature_query_filter(enemy, 0), 1);
  move_thing_in_map(enemy, at(3000, 16 * 256));
  EXPECT_EQ(creature_query_filter(enemy, 0), 0);
}

TEST_F(PickingTest, SlabSearchLooksOnlyAtTheSlabOfTheCell) {
  Thing* outside = create_object(at(6 * 256 + 128, 7 * 256 + 128), 12, 0, -1);  // cell (6, 7): next slab
  Thing* book = create_object(at(5 * 256 + 128, 8 * 256 + 128), 11, 0, -1);    // cell (5, 8)
  Thing* box = create_object(at(4 * 256 + 128, 6 * 256 + 128), 86, 0, -1);     // cell (4, 6)
  ASSERT_TRUE(outside && book && box);
  EXPECT_EQ(nearest_spellbook(4, 7), book);
  EXPECT_EQ(nearest_special_box(4, 7), box);
  EXPECT_EQ(nearest_workshop_box(4, 7), nullptr);
  EXPECT_EQ(nearest_object(4, 7), box);  // both at distance 1: the box's row comes first
}

TEST_F(PickingTest, HeartAndPickableThings) {
  Thing* heart = create_object(at(3000, 3000), kModelHeart, 0, -1);
  Thing* other = create_object(at(3010, 3000), kModelHeart, 1, -1);
  ASSERT_TRUE(heart && other);
  EXPECT_EQ(find_nearest_object_model(3005, 3000, 0), heart);
  EXPECT_EQ(find_nearest_object_model(3005, 3000, 2), nullptr);
}

}  // namespace
