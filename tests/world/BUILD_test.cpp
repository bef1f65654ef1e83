// Dig tagging against the imp task list, digging out, clearing, reinforcing walls and
// releasing walls that lost their owner's floor, and the refresh after digging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/player.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/records/person.h"
#include "creatures/imptool.h"
#include "kernel/thing_create.h"
#include "movement_support.h"
#include "creatures/imp_tasks.h"
#include "creatures/selection_and_discovery.h"
#include "gui/minimap.h"
#include "support/error_capture.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ROUTES.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

// Packs a slab's middle cell as the task list keys it, row in the high byte and column in the low:
// slab (5, 1) has middle cell (16, 4), giving 4 * 256 + 16 = 1040.
uint16_t centre(int sx, int sy) { return uint16_t((3 * sy + 1) * 256 + 3 * sx + 1); }

// Counts how many of the slab's 3 by 3 cells carry the bit, so 9 means the whole slab is
// highlighted and 0 that no mark is left.
int marks(int sx, int sy, uint8_t bit) {
  int n = 0;
  for (int j = 0; j < 9; ++j) n += (map_element_at(3 * sx + j % 3, 3 * sy + j / 3).flags & bit) != 0;
  return n;
}

// Each character of the level is one slab of 3 by 3 cells. Most tests work on the middle row,
// where slab (3, 1) is earth, (4, 1) gold and (5, 1) rock. Player 0 is the local player, so that
// player's tags are the ones that show as highlights.
class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    local_player_number = 0;
    movement::build_level({
        "##########",
        "#__.$#___#",
        "##########",
    });
    game.players[0].flags = kPlayerInUse;
  }
};

TEST_F(BuildTest, TaggingFollowsRevealAndKind) {
  // Unrevealed rock: tagged as kind 3.
  EXPECT_EQ(tag_slab(3 * 5 + 1, 4, 0), 1);
  EXPECT_EQ(imp_task_kind(0, find_imp_task_at(0, centre(5, 1))), 3);
  // Revealed rock is not diggable.
  reveal_slab_for_player(0, 0, 1);
  EXPECT_EQ(tag_slab(0, 4, 0), 0);
  // Earth and gold, with their highlights; the second tag of a slab adds nothing.
  EXPECT_EQ(tag_slab_for_digging(3 * 3, 3, 0), 1);
  // Cell (11, 5) lies in the same slab as cell (9, 3), since 11 / 3 is 3 and 5 / 3 is 1, so this
  // is a duplicate and returns 0.
  EXPECT_EQ(tag_slab_for_digging(3 * 3 + 2, 5, 0), 0);
  EXPECT_EQ(imp_task_kind(0, find_imp_task_at(0, centre(3, 1))), 1);
  EXPECT_EQ(marks(3, 1, kCellDigMark), 9);
  EXPECT_EQ(tag_slab(3 * 4, 3, 0), 1);
  EXPECT_EQ(imp_task_kind(0, find_imp_task_at(0, centre(4, 1))), 2);
  EXPECT_EQ(marks(4, 1, kCellGoldDigMark), 9);
  // Rock, earth and gold make three tasks; the refused rock and the repeated earth tag added none.
  EXPECT_EQ(imp_task_count(0), 3);
  // Another player tags without touching the local highlights.
  EXPECT_EQ(tag_slab(3 * 3, 3, 1), 1);
  EXPECT_EQ(imp_task_count(1), 1);
}

TEST_F(BuildTest, UntaggingClearsHighlightsEvenWithoutATask) {
  ASSERT_EQ(tag_slab(3 * 3, 3, 0), 1);
  // The result is the number of cells whose highlight was cleared, not the number of tasks
  // removed, which is why a lone marked cell without a task gives 1 further down.
  EXPECT_EQ(untag_slab(3 * 3, 3, 0), 9);
  EXPECT_EQ(imp_task_count(0), 0);
  EXPECT_EQ(marks(3, 1, kCellDigMark), 0);
  map_element_at(9, 3).flags |= kCellDigMark;
  EXPECT_EQ(untag_slab(3 * 3, 3, 0), 1);
  // With nothing to clear, and for another player, the mini-map is still redrawn.
  for (int player : {0, 1}) {
    // A wrong class is planted at cell (10, 4), the middle of slab (3, 1), so that only a redraw
    // can make it match again.
    minimap_classes[4 * kMinimapSide + 10] = 99;
    EXPECT_EQ(untag_slab(3 * 3, 3, player), 0);
    EXPECT_EQ(minimap_classes[4 * kMinimapSide + 10], panmap_cell_class(10, 4)) << player;
  }
}

TEST_F(BuildTest, OutsideTheMapIsReported) {
  ErrorCapture errors;
  EXPECT_EQ(tag_slab(255, 4, 0), 0);
  EXPECT_EQ(untag_slab(4, 255, 0), 0);
  // One report for each call, as either coordinate at 255 is enough to be refused.
  EXPECT_EQ(errors.all().size(), 2u);
  EXPECT_TRUE(errors.saw("Attempt to tag area outside of map"));
  // Negative cells are taken as 0: the unrevealed corner slab is tagged.
  EXPECT_EQ(tag_slab_for_digging(-5, -5, 0), 1);
  EXPECT_GE(find_imp_task_at(0, centre(0, 0)), 0);
}

TEST(ImpTaskList, LimitsAndSlotReuse) {
  movement::build_level({"#"});
  // Every slot is filled with a different cell, so the next add fails for want of room and not as
  // a duplicate.
  for (int i = 0; i < kImpTaskSlots; ++i) ASSERT_EQ(add_imp_task(2, 1, uint16_t(i)), 1);
  EXPECT_EQ(add_imp_task(2, 1, 999), 0);
  EXPECT_EQ(imp_task_used_length(2), kImpTaskSlots);
  ErrorCapture errors;
  // The slot count itself is the first index past the end; with -1 both bounds are covered.
  EXPECT_EQ(remove_imp_task(2, kImpTaskSlots), 0);
  EXPECT_EQ(remove_imp_task(2, -1), 0);
  EXPECT_TRUE(errors.saw("INVALID STACK POS"));
  EXPECT_EQ(remove_imp_task(2, 10), 1);
  EXPECT_EQ(imp_task_used_length(2), kImpTaskSlots);  // a hole in the middle
  EXPECT_EQ(add_imp_task(2, 2, 999), 1);
  // The new task went into the hole at slot 10.
  EXPECT_EQ(imp_task_kind(2, 10), 2);
  // Removing from the top down leaves slots 0 to 4, so the used length shrinks to 5 and agrees
  // with the count again.
  for (int i = kImpTaskSlots - 1; i >= 5; --i) ASSERT_EQ(remove_imp_task(2, i), 1);
  EXPECT_EQ(imp_task_used_length(2), 5);
  EXPECT_EQ(imp_task_count(2), 5);
}

TEST_F(BuildTest, DiggingOutRefreshesNavigationAndCeilings) {
  Thing& imp = movement::make_creature(4, 4);
  // Cell (13, 4) is in the gold slab behind the earth, so there is no route yet, which INT32_MAX
  // stands for.
  EXPECT_EQ(get_creature_route_length(imp, cell_centre(13, 4), 0), INT32_MAX);
  reveal_slab_for_player(0, 3, 1);
  ASSERT_EQ(tag_slab(3 * 3, 3, 0), 1);
  ASSERT_EQ(tag_slab(3 * 3, 3, 1), 1);  // player 1 has not seen the slab: its tag stays
  dig_out_slab(3 * 3 + 1, 4, 0);
  // The unary plus passes a promoted copy, so the comparison does not bind a reference to the
  // record's field.
  EXPECT_EQ(+slab_at(3, 1).slab, 10);
  EXPECT_EQ(slab_owner(slab_at(3, 1)), kNeutralPlayer);
  EXPECT_EQ(imp_task_count(0), 0);
  EXPECT_EQ(imp_task_count(1), 1);
  EXPECT_EQ(marks(3, 1, kCellDigMark), 0);
  EXPECT_EQ(dungeon_slabs_dug(0), 1);
  EXPECT_NE(get_navigation_byte(10, 4) & 15, 15);
  EXPECT_LT(get_creature_route_length(imp, cell_centre(11, 4), 0), INT32_MAX);
  // Ceilings over the refreshed rectangle are what a whole pass gives.
  std::vector<uint32_t> after;
  // The ceilings left by the dig are saved for all 30 by 12 cells of the level before the full
  // pass overwrites them. A refresh that covered too few cells would show up as a difference.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 30; ++x) after.push_back(map_ceiling_bits(map_element_at(x, y)));
  ceiling_compute_all();
  int i = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_EQ(after[i++], map_ceiling_bits(map_element_at(x, y))) << x << "," << y;
}

TEST_F(BuildTest, DugFloorKindFollowsTheFloorVariant) {
  // The variant is stored on the slab before digging and picks the floor kind: 1 gives 12 and 2
  // gives 13, while the slabs dug without setting one give 10.
  slab_set_floor_variant(slab_at(3, 1), 1);
  dig_out_slab(9, 3, 0);
  EXPECT_EQ(+slab_at(3, 1).slab, 12);
  EXPECT_EQ(slab_owner(slab_at(3, 1)), kNeutralPlayer);
  slab_set_floor_variant(slab_at(4, 1), 2);
  set_slab_to_dug_floor(12, 3);
  EXPECT_EQ(+slab_at(4, 1).slab, 13);
  clear_slab_to_floor(0, 0, 1);
  EXPECT_EQ(+slab_at(0, 0).slab, 10);
  // Revealed bits hold one bit per player, so clearing for player 1 leaves 1 << 1 = 2.
  EXPECT_EQ(map_revealed_bits(map_element_at(1, 1)), 2u);
}

TEST(Reinforcing, WallKindsBesideClaimedFloor) {
  movement::build_level({
      "###############",
      "##########cc###",
      "##########..###",
      "###############",
  });
  game.players[0].flags = kPlayerInUse;
  Thing& imp = movement::make_creature(31, 7);
  for (int sx : {10, 11}) {
    // The floor above each wall slab is given to player 0 first, and the reinforced wall ends up
    // with the same owner.
    slab_set_owner(slab_at(sx, 1), 0);
    creature_reinforce_wall(imp, sx, 2);
    EXPECT_EQ(slab_owner(slab_at(sx, 2)), 0);
  }
  EXPECT_EQ(+slab_at(10, 2).slab, 5);
  EXPECT_EQ(+slab_at(11, 2).slab, 4);
}

TEST(Reinforcing, AnotherPlayersTaskAtTheCellIsRemoved) {
  movement::build_level({"#####", "#_.##", "#####"});
  // Highlights follow the local player, so player 1 must be local for the tag to leave marks that
  // the reinforcing can clear.
  local_player_number = 1;
  ASSERT_EQ(tag_slab(6, 3, 1), 1);
  Thing& imp = movement::make_creature(4, 4);
  Person& p = *person_of(imp);
  const uint16_t cell = centre(2, 1);
  // The job holds the packed cell low byte first: centre(2, 1) is 1031, stored as 7 and then 4.
  p.imp_job[0] = uint8_t(cell);
  p.imp_job[1] = uint8_t(cell >> 8);
  creature_reinforce_wall(imp, 2, 1);
  EXPECT_EQ(imp_task_count(1), 0);
  EXPECT_EQ(marks(2, 1, kCellDigMark), 0);
  EXPECT_EQ(slab_kind_attributes(slab_at(2, 1).slab).category, kSlabCategoryWall);
  // The number is a global that the tests without a fixture do not all set, so it is put back.
  local_player_number = 0;
}

TEST(Reinforcing, OrphanedWallOfAnotherPlayerFallsBackToEarth) {
  movement::build_level({"#####", "#cW##", "#####"});
  slab_set_owner(slab_at(1, 1), 1);
  slab_set_owner(slab_at(2, 1), 1);
  // Player 0 takes the only floor of player 1 beside the wall.
  place_slab_type_on_map(11, 4, 4, 0, 0);
  release_orphaned_walls(0, 1, 1);
  // With no floor of player 1 left beside it, the wall becomes slab kind 2 and neutral; it does
  // not pass to player 0.
  EXPECT_EQ(+slab_at(2, 1).slab, 2);
  EXPECT_EQ(slab_owner(slab_at(2, 1)), kNeutralPlayer);
}

}  // namespace

namespace {

TEST(MapAreaChanged, MarksTheDynamicLightsThatReachTheRectangle) {
  movement::build_level({"##########", "#________#", "##########"});
  Light& near = game.lights[1];
  Light& far = game.lights[2];
  for (Light* l : {&near, &far}) {
    l->flags = kLightAllocated | kLightDynamic;
    l->range = 2;
  }
  near.x = 13 * 256;  // range 2 reaches cell 11
  near.y = 4 * 256;
  // Range 2 from cell 24 reaches back only to cell 22, well short of the rectangle's last column,
  // 11, so this light must stay unmarked.
  far.x = 24 * 256;
  far.y = 4 * 256;
  map_area_changed(9, 3, 11, 5);
  EXPECT_TRUE(near.flags & kLightRecast);
  EXPECT_FALSE(far.flags & kLightRecast);
}

}  // namespace
