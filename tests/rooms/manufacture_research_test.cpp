/*
 * Checks how a dungeon makes traps and doors, researches powers and rooms, and gains creatures
 * from the pool. The tests write their state straight into the global game structure, call a
 * choosing or processing function, and read the dungeon's fields back. A choice must be in place
 * before points can complete it, so tests set progress after choosing, and a finished item leads
 * on to the next choice. Manufacture and research progress is kept in 256ths of a point, while
 * costs are set in whole points. The creature tests build on the same fixture and add an entrance,
 * gold and a small pool.
 */
#include <gtest/gtest.h>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "rooms/ROOM.h"
#include "rooms/generation.h"
#include "rooms/research.h"
#include "rooms/workshop.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Item classes, as manufacture_class holds them and the crate functions take them. Class 0 in
// manufacture_class means that nothing is chosen.
constexpr int kTrap = 8, kDoor = 9;

// Fixture that lays rooms by hand, filling in the room record, its slab list, the map cells and
// the dungeon's counts so that they agree with each other.
class WorkTest : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    game.columns[1].height_bits = (1 << 4) | (1 << 1);  // column 1: open floor at level 1
  }
  // A room of player 0 whose slabs lie in rows of ten from (sx, sy), linked as its slab list,
  // on open floor, and counted in the dungeon's kind counts.
  Room& room_of_kind(int index, int kind, int slabs, int capacity, int sx = 10, int sy = 10) {
    // The slot is overwritten, not cleared: used_capacity is left as it was, so a test that needs
    // a full room sets it after this call.
    Room& room = game.rooms[index];
    room.flags = kRoomInUse;
    room.index = uint16_t(index);
    room.owner = 0;
    room.kind = uint16_t(kind);
    // A slab is 3 x 3 cells, so +1 gives the middle cell of the first slab: slab 10 has cells 30
    // to 32 and its centre at 31.
    room.centre_x = uint8_t(3 * sx + 1);
    room.centre_y = uint8_t(3 * sy + 1);
    room.efficiency = 256;
    room.first_slab = slabs > 0 ? slab_number(sx, sy, 0) : 0;
    room.slab_count = slabs;
    room.total_capacity = capacity;
    // Each slab names the next and the last one names 0, which ends the list. Slab 0 itself can
    // therefore not be part of a room laid here.
    for (int n = 0; n < slabs; ++n)
      lay_room_slab(index, slab_number(sx, sy, n), n + 1 < slabs ? slab_number(sx, sy, n + 1) : 0);
    // The new room becomes the whole list of its kind with a count of 1, so a second room of the
    // same kind would displace the first.
    game.dungeons[0].first_room_of_kind[kind] = uint16_t(index);
    game.dungeons[0].room_count_of_kind[kind] = 1;
    return room;
  }
  // Slab n counted along rows of ten: from (10, 10), n = 12 falls in row 10 + 1 and column 10 + 2.
  static uint32_t slab_number(int sx, int sy, int n) {
    return uint32_t((sy + n / 10) * kSlabsPerSide + sx + n % 10);
  }
  static void lay_room_slab(int index, uint32_t slab, uint32_t next) {
    game.slab_map[slab].room = uint8_t(index);
    game.slab_map[slab].next_slab = uint16_t(next);
    const int sx = int(slab % kSlabsPerSide), sy = int(slab / kSlabsPerSide);
    for (int c = 0; c < 9; ++c) {  // a cell is in a room only where its room flag is set
      // c runs through the slab's nine cells row by row: c = 5 is column 2 of row 1.
      MapElement& cell = map_element_at(uint32_t(3 * sx + c % 3), uint32_t(3 * sy + c / 3));
      cell.flags |= kCellRoom;
      map_set_column_index(cell, 1);
    }
  }
  Dungeon& d() { return game.dungeons[0]; }
};

TEST_F(WorkTest, ManufactureLevelFollowsTheWorkshopSlabs) {
  // Pairs of slab count and expected level, taken on both sides of each step: 9/10, 16/17, 25/26
  // and 36/37. Counts rise, so relaying room 5 never leaves slabs of a larger room behind.
  const int cases[][2] = {{0, 0}, {9, 0}, {10, 1}, {16, 1}, {17, 2}, {20, 2}, {25, 2}, {26, 3}, {36, 3}, {37, 4}};
  for (const auto& c : cases) {
    room_of_kind(5, kWorkshopRoomKind, c[0], 10);
    choose_next_manufacture(d());
    // The unary plus passes a plain number, not a reference to the field, and keeps a byte from
    // being printed as a character.
    EXPECT_EQ(+d().manufacture_level, c[1]) << c[0] << " slabs";
  }
}

TEST_F(WorkTest, TheFewestCratesWinThenTheLowerLevelThenDoorsBeforeTraps) {
  // By the table above, 40 slabs give level 4, enough for the level 2 asked of trap kind 2 below.
  room_of_kind(5, kWorkshopRoomKind, 40, 10);
  d().trap_buildable[2] = d().trap_buildable[3] = 1;
  d().door_buildable[1] = 1;
  ASSERT_EQ(choose_next_manufacture(d()), 1);
  EXPECT_EQ(d().manufacture_class, kDoor);  // ties go to the door, first in order
  EXPECT_EQ(d().manufacture_kind, 1);
  // With one crate in stock the door falls behind both traps, which have none, so the level
  // decides between the traps.
  d().door_crates[1] = 1;
  game.settings.traps[2].values[0] = 2;  // kind 2 needs a higher level than kind 3
  ASSERT_EQ(choose_next_manufacture(d()), 1);
  EXPECT_EQ(d().manufacture_class, kTrap);
  EXPECT_EQ(d().manufacture_kind, 3);
  d().trap_crates[3] = 199;  // the cap takes kind 3 out
  d().door_crates[1] = 199;
  // Trap kind 2 is the one kind left below the cap of 199, so it wins despite its higher level.
  ASSERT_EQ(choose_next_manufacture(d()), 1);
  EXPECT_EQ(d().manufacture_kind, 2);
  d().trap_crates[2] = 199;
  EXPECT_EQ(choose_next_manufacture(d()), 0);  // nothing qualifies: the choice stays
  EXPECT_EQ(d().manufacture_kind, 2);
}

TEST_F(WorkTest, ADueItemBecomesACrateAndTheFirstOfAKindRaisesItsEvent) {
  room_of_kind(5, kWorkshopRoomKind, 20, 10);
  d().door_buildable[2] = 1;
  game.settings.doors[2].values[1] = 100;  // points needed
  choose_next_manufacture(d());
  // 100 points cost 100 * 256 = 25600, so the 7 over must be carried on to the next item.
  d().manufacture_progress = 100 * 256 + 7;
  process_manufacture(0);
  EXPECT_EQ(d().door_crates[2], 1);
  EXPECT_EQ(d().door_known[2], 1);
  EXPECT_EQ(+d().manufacture_progress, 7);
  EXPECT_EQ(+d().doors_made, 1);
  EXPECT_EQ(+d().items_made, 1);
  EXPECT_EQ(+game.rooms[5].used_capacity, 1);
  // Taking the crate also frees its place in the workshop; the second attempt finds none and
  // returns 0.
  EXPECT_EQ(take_crate_from_workshop(0, crate_model_of(kDoor, 2)), 1);
  EXPECT_EQ(+game.rooms[5].used_capacity, 0);
  EXPECT_EQ(take_crate_from_workshop(0, crate_model_of(kDoor, 2)), 0);
}

// A due item with every workshop full is dropped that turn and chosen again on the next,
// its points kept.
TEST_F(WorkTest, WithEveryWorkshopFullTheItemIsDroppedAndChosenAgain) {
  Room& full = room_of_kind(5, kWorkshopRoomKind, 20, 1);
  full.used_capacity = 1;
  // The stored total is given the same figure as used_capacity, so both describe one crate in a
  // room for one.
  set_room_stored_total(full, 1);
  d().trap_buildable[4] = 1;
  game.settings.traps[4].values[1] = 10;
  choose_next_manufacture(d());
  d().manufacture_progress = 10 * 256;
  process_manufacture(0);
  EXPECT_EQ(d().trap_crates[4], 0);
  EXPECT_EQ(d().manufacture_class, 0);  // dropped for this turn
  // The workshop is still full, so this turn does no more than choose the trap again; the 10 * 256
  // points are untouched.
  process_manufacture(0);
  EXPECT_EQ(d().manufacture_class, kTrap);  // chosen again on the next
  EXPECT_EQ(+d().manufacture_progress, 10 * 256);
}

TEST_F(WorkTest, ADueItemWhoseKindIsAtItsCapStaysChosenWithItsPoints) {
  room_of_kind(5, kWorkshopRoomKind, 20, 10);
  d().door_buildable[3] = 1;
  d().trap_buildable[1] = 1;
  game.settings.doors[3].values[1] = 10;
  // Neither kind has crates, so the tie goes to the door and the trap is left as the tempting
  // alternative.
  choose_next_manufacture(d());
  ASSERT_EQ(d().manufacture_class, kDoor);
  d().door_crates[3] = 199;  // crates found after the choice fill the kind
  d().manufacture_progress = 10 * 256;
  ErrorCapture errors;
  process_manufacture(0);
  EXPECT_EQ(d().door_crates[3], 199);
  EXPECT_EQ(+game.rooms[5].used_capacity, 0);
  EXPECT_EQ(d().manufacture_class, kDoor);  // not passed on to the trap
  EXPECT_EQ(d().manufacture_kind, 3);
  EXPECT_EQ(+d().manufacture_progress, 10 * 256);
  d().door_crates[3] = 198;  // one used: it is made at once
  process_manufacture(0);
  EXPECT_EQ(d().door_crates[3], 199);
  EXPECT_EQ(+game.rooms[5].used_capacity, 1);
  // The door just made brings its kind back to 199, so the next choice passes over it and takes
  // the trap.
  EXPECT_EQ(d().manufacture_class, kTrap);
}

TEST_F(WorkTest, CrateCountsRefuseWhatTheyCannotHold) {
  ErrorCapture errors;
  // Class 7 is neither trap nor door, so the call returns 0 and reports the class.
  EXPECT_EQ(add_crate_to_dungeon(0, 7, 1), 0);
  EXPECT_TRUE(errors.saw("ILLEGAL ITEM CLASS"));
  // Removing from a count of zero is refused, so the count cannot go below zero.
  EXPECT_EQ(remove_crate_from_dungeon(0, kTrap, 1), 0);
  EXPECT_EQ(remove_crate_from_dungeon(0, kDoor, 1), 0);
  EXPECT_TRUE(errors.saw("INVALID DOOR"));
  EXPECT_EQ(add_crate_to_dungeon(0, kDoor, 1), 1);
  EXPECT_EQ(remove_crate_from_dungeon(0, kDoor, 1), 1);
  // A door crate taken out of the dungeon's count is counted as a door placed.
  EXPECT_EQ(+d().doors_placed, 1);
  EXPECT_EQ(get_manufacture_points(3, 1), 0);
  EXPECT_TRUE(errors.saw("INVALID TYPE"));
}

TEST_F(WorkTest, ThePanelSeesCratesKnownKindsAndTheItemUnderWay) {
  EXPECT_FALSE(trap_model_available(0, 2, false));
  ASSERT_EQ(add_crate_to_dungeon(0, kTrap, 2), 1);
  // Taking the crate away empties the stock but leaves the kind known, which is what keeps it
  // available to the panel.
  ASSERT_EQ(remove_crate_from_dungeon(0, kTrap, 2), 1);
  EXPECT_TRUE(trap_model_available(0, 2, false));  // had once, none in stock
  EXPECT_EQ(trap_model_stock(0, 2, false), 0);
  ASSERT_EQ(add_crate_to_dungeon(0, kDoor, 3), 1);
  EXPECT_EQ(trap_model_stock(0, 3, true), 1);
  // Traps and doors are kept apart: the crate of door kind 3 does not make trap kind 3 available.
  EXPECT_FALSE(trap_model_available(0, 3, false));
  EXPECT_EQ(trap_model_stock(0, 9, false), 0);  // no such kind
  EXPECT_EQ(trap_model_stock(5, 3, true), 0);   // the neutral player has no record
  // Starting at -1 shows that progress is written even when the answer is false.
  int32_t progress = -1, cost = -1;
  EXPECT_FALSE(manufacture_under_way(0, &progress, &cost));
  EXPECT_EQ(progress, 0);
  game.settings.doors[3].values[1] = 40;  // points to make one
  d().manufacture_class = kDoor;
  d().manufacture_kind = 3;
  d().manufacture_progress = 1000;
  EXPECT_TRUE(manufacture_under_way(0, &progress, &cost));
  EXPECT_EQ(progress, 1000);
  // The cost is returned in the same 256ths as the progress: 40 points become 10240, against 1000
  // done.
  EXPECT_EQ(cost, 40 * 256);
}

TEST_F(WorkTest, AThirtyFifthResearchItemAndItemsOutOfRangeAreRefused) {
  ErrorCapture errors;
  // The remainder keeps the kinds within 1 to 16; a kind that comes round again is accepted as a
  // further item.
  for (int n = 0; n < kResearchItemsPerPlayer; ++n) ASSERT_EQ(add_research_item(0, kResearchRoom, 1 + n % 16, 10), 1);
  EXPECT_EQ(add_research_item(0, kResearchRoom, 2, 10), 0);
  EXPECT_TRUE(errors.saw("TOO MUCH RESEARCH FOR PLAYER 0"));
  // A number out of range for each of the three item types, then a type that is none of them.
  const int bad[][2] = {{kResearchPower, 20}, {kResearchRoom, 17}, {kResearchCreature, 32}, {4, 1}};
  for (const auto& b : bad) EXPECT_EQ(add_research_item(1, b[0], b[1], 10), 0) << b[0] << "/" << b[1];
  EXPECT_EQ(game.dungeons[1].research_count, 0);
  // Power 17 has a spell book of its own, so it is an item like the others.
  EXPECT_EQ(add_research_item(1, kResearchPower, 17, 10), 1);
  EXPECT_EQ(game.dungeons[1].research_count, 1);
}

TEST_F(WorkTest, ADuePowerWaitsForRoomAndAGrantedRoomIsSkipped) {
  Room& lab = room_of_kind(6, kResearchRoomKind, 9, 1);
  lab.used_capacity = 1;
  set_room_stored_total(lab, 1);
  // These lists are indexed by power, room kind and creature kind. The research items added below
  // take positions 0 to 3, and current_research holds such a position.
  d().power_allowed[5] = 1;
  d().room_researchable[4] = d().room_researchable[6] = 1;
  d().room_available[4] = 1;  // already given by the script
  d().creature_allowed[2] = 1;
  add_research_item(0, kResearchCreature, 2, 10);
  add_research_item(0, kResearchPower, 5, 10);
  add_research_item(0, kResearchRoom, 4, 10);
  add_research_item(0, kResearchRoom, 6, 10);
  d().current_research = -1;
  process_player_research(0);
  EXPECT_EQ(+d().current_research, 1);  // kind 3 is never chosen by the walk
  // Each item was added with a cost of 10 points, so this is exactly enough for the power.
  d().research_progress = 10 * 256;
  process_player_research(0);  // the only research room is full: the power stays due
  EXPECT_EQ(+d().current_research, 1);
  EXPECT_EQ(+d().research_progress, 10 * 256);
  lab.used_capacity = 0;
  set_room_stored_total(lab, 0);
  process_player_research(0);
  EXPECT_EQ(d().power_count[5], 1);
  // Position 2 is room kind 4, so the walk steps over it to position 3, room kind 6.
  EXPECT_EQ(+d().current_research, 3);  // room 4 is already available
  EXPECT_EQ(+d().research_completed, 1);
  // Completes room kind 6 without points being set for it. After the next turn no item is left, so
  // the current one is -1 and its cost 0.
  complete_current_research(0);
  process_player_research(0);
  EXPECT_EQ(d().room_available[6], 1);
  EXPECT_EQ(+d().current_research, -1);
  EXPECT_EQ(get_research_cost(0), 0);
}

TEST_F(WorkTest, ACurrentResearchOutsideTheListBecomesNothing) {
  ErrorCapture errors;
  room_of_kind(6, kResearchRoomKind, 9, 5);
  d().research_count = 2;
  d().current_research = 40;  // as a damaged save might hold
  // Asking for the cost is enough to repair the field: 40 lies beyond a list of 2, so it is
  // reported and set to -1.
  EXPECT_EQ(get_research_cost(0), 0);
  EXPECT_EQ(+d().current_research, -1);
  EXPECT_FALSE(errors.all().empty());
}

TEST_F(WorkTest, CreaturePoolCountsAddReplaceAndKeepUnlimited) {
  struct Case {
    int32_t before, count;
    int retain;
    int32_t after;
  } cases[] = {{-1, 5, 1, -1}, {-1, 5, 0, 5}, {3, 5, 0, 8}, {3, 0, 1, 0}, {3, -1, 0, -1}, {0, 2, 1, 2}};
  for (const Case& c : cases) {
    game.creature_pool.count[4] = c.before;
    add_to_creature_pool(4, c.count, c.retain);
    EXPECT_EQ(+game.creature_pool.count[4], c.after) << c.before << " + " << c.count;
  }
  ErrorCapture errors;
  game.creature_pool.count[4] = 0;
  EXPECT_EQ(remove_creature_from_pool(4), 0);
  EXPECT_TRUE(errors.saw("Trying to remove an unavailable creature from the creature pool"));
  game.creature_pool.count[4] = -1;
  // An unlimited kind can be drawn from without its count changing.
  EXPECT_EQ(remove_creature_from_pool(4), 1);
  EXPECT_EQ(+game.creature_pool.count[4], -1);
}

// Sets up a dungeon that creature kind 5 is willing to join, with two in the pool, so that a test
// can spoil one condition at a time.
class GenerationTest : public WorkTest {
 protected:
  void SetUp() override {
    WorkTest::SetUp();
    room_of_kind(7, 1, 1, 0, 20, 20);  // an entrance
    d().max_creatures = 10;
    d().total_gold = 5000;
    d().creature_available[5] = 1;
    game.creature_pool.count[5] = 2;
    game.creature_stats[5].pay = 100;
    set_generation_speed(0);
  }
  int creatures_made() {
    // A missing list counts as no creatures.
    const ThingList* list = thing_list_get(kListCreatures);
    return list ? list->count : 0;
  }
};

TEST_F(GenerationTest, SpeedZeroLetsACreatureComeEveryTurnWhileThePoolLasts) {
  room_of_kind(8, 14, 4, 10, 30, 30);  // a lair with space
  // Four turns against a pool of two: the pool, not the interval, stops the arrivals.
  for (int turn = 0; turn < 4; ++turn) {
    generate_creature();
    ++game.game_turn;
  }
  EXPECT_EQ(+d().generation_interval, 0);
  EXPECT_EQ(creatures_made(), 2);
  EXPECT_EQ(+game.creature_pool.count[5], 0);
}

TEST_F(GenerationTest, GoldBelowThePayOrNegativeLairSpaceBringsNobody) {
  // One below the pay of 100. The gold is put back before the lair is laid, so the second refusal
  // is due to the lair alone.
  d().total_gold = 99;
  generate_creature();
  EXPECT_EQ(creatures_made(), 0);
  d().total_gold = 5000;
  room_of_kind(8, 14, 4, 2, 30, 30).used_capacity = 3;  // free lair space −1
  ++game.game_turn;
  generate_creature();
  EXPECT_EQ(creatures_made(), 0);
  game.rooms[8].used_capacity = 2;  // exactly full: still comes
  ++game.game_turn;
  generate_creature();
  EXPECT_EQ(creatures_made(), 1);
}

TEST_F(GenerationTest, ARequiredRoomKindAboveSixteenIsNeverMet) {
  game.creature_stats[5].field79 = 17;
  // field79 holds the room kind the creature asks for. Kind 14 is refused while no such room
  // stands and accepted once a room of one slab is laid.
  game.creature_stats[5].field80 = 1;
  EXPECT_FALSE(creature_kind_can_come(d(), 5));
  game.creature_stats[5].field79 = 14;
  EXPECT_FALSE(creature_kind_can_come(d(), 5));
  room_of_kind(8, 14, 1, 2, 30, 30);
  EXPECT_TRUE(creature_kind_can_come(d(), 5));
}

TEST_F(GenerationTest, IntervalsScaleTheSpeedByTheLeadersAttraction) {
  set_generation_speed(300);
  d().attraction_rating = 0;  // as a load might give: counts as 1
  d().score_rating = 5;
  game.dungeons[1].attraction_rating = 3;
  game.dungeons[1].score_rating = 9;
  set_creature_generation_intervals();
  // The interval is the speed times the leader's attraction over the player's own: 300 * 3 / 1 =
  // 900 here, and 300 * 3 / 3 = 300 for the leader.
  EXPECT_EQ(+d().generation_interval, 300 * 3);
  EXPECT_EQ(+game.dungeons[1].generation_interval, 300);
}

}  // namespace
