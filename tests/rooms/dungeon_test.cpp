/*
 * Checks a dungeon's bookkeeping: its gold, wages, victory, areas, ratings and first revealed
 * ground. Gold sits in a reserve and in hoards on treasure room cells, while total_gold records
 * the sum of both, so the helpers keep the three in step before money is taken. The other tests
 * fill in player, dungeon and map records directly, make one or two calls and read the same
 * records back. Several tests run SetUp again between cases because the calls leave gold, events
 * or revealed cells behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "creatures/creature_kinds.h"
#include "creatures/imptool.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "gui/minimap.h"
#include "kernel/objects.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/generation.h"
#include "rooms/HAND.h"
#include "rooms_fixture.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/revealed_slabs.h"

namespace {

// Caps a hoard and a gold pile at 1000 so that amounts in the tests stay small and easy to add up.
class DungeonTest : public RoomsTest {
 protected:
  void SetUp() override {
    RoomsTest::SetUp();
    game.level_values.gold_per_hoard = 1000;
    game.level_values.gold_pile_maximum = 1000;
  }
  // A treasure room of player 0 on slab (1, 1) whose one hoard holds the gold.
  Thing* treasure_room_with(int32_t gold) {
    // The room is put together by hand, and its record, the dungeon's list for the kind, the
    // slab's room number and the cell flags must all agree before the hoard is created. Slab (1,
    // 1) covers cells 3 to 5, so the hoard goes on cell (4, 4).
    Room& room = game.rooms[3];
    room.flags = kRoomInUse;
    room.index = 3;
    room.owner = 0;
    room.kind = kRoomTreasure;
    game.dungeons[0].first_room_of_kind[kRoomTreasure] = 3;
    room.first_slab = 1 * kSlabsPerSide + 1;
    room.slab_count = 1;
    room.total_capacity = 20;
    game.slab_map[1 * kSlabsPerSide + 1].room = 3;
    for (uint32_t x = 3; x < 6; ++x)  // a cell is in a room only where its room flag is set
      for (uint32_t y = 3; y < 6; ++y) map_element_at(x, y).flags |= kCellRoom;
    // Creating the hoard also adds its gold to the owner's total_gold, so callers must not add it
    // again.
    return create_gold_hoard(room, Coord3d{4 * 256 + 128, 4 * 256 + 128, 0}, gold);
  }
  static void set_pay_interval(int32_t turns) {  // GAME rule 55
    // Copies the bytes because the address is not known to be aligned for an int32_t.
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(1377099), &turns, 4);
  }
  // Raises the total along with the reserve, since the total counts both the reserve and the
  // hoards.
  void set_reserve(int player, int32_t reserve) {
    game.dungeons[player].reserve_gold = reserve;
    game.dungeons[player].total_gold += reserve;
  }
};

// The reserve pays first and the hoard covers the rest: 800 from 500 and 1000 empties the reserve
// and takes 300, leaving 700. When the gold falls short, an exact request returns -1 and changes
// nothing, while an inexact one takes all there is and returns that amount.
TEST_F(DungeonTest, TakingGold) {
  struct Case {
    const char* name;
    int32_t reserve, hoard, amount;
    int exact;
    int32_t result, reserve_after, total_after, hoard_after;
  };
  const Case cases[] = {
      {"reserve covers it", 500, 1000, 300, 1, 300, 200, 1200, 1000},
      {"reserve then hoard", 500, 1000, 800, 1, 800, 0, 700, 700},
      {"exact short", 100, 200, 301, 1, -1, 100, 300, 200},
      {"inexact short takes all", 100, 200, 900, 0, 300, 0, 0, 0},
      {"nothing", 100, 0, 0, 1, 0, 100, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Thing* hoard = c.hoard > 0 ? treasure_room_with(c.hoard) : nullptr;
    set_reserve(0, c.reserve);
    EXPECT_EQ(take_money_from_dungeon(0, c.amount, c.exact), c.result);
    EXPECT_EQ(pv(game.dungeons[0].reserve_gold), c.reserve_after);
    EXPECT_EQ(pv(game.dungeons[0].total_gold), c.total_after);
    // A hoard that should be empty is not read, because its thing may have been removed with its
    // last gold.
    if (hoard && c.hoard_after > 0) EXPECT_EQ(thing_gold(*hoard), c.hoard_after);
  }
}

// The recorded total is 6000 while the hoard holds 1000, so a request for 3000 looks affordable
// and fails only when the hoards are counted. Nothing may be taken by then: total and hoard both
// keep their values.
TEST_F(DungeonTest, ShortRecordsTakeNothing) {
  ErrorCapture errors;
  treasure_room_with(1000);
  game.dungeons[0].total_gold += 5000;  // the records say more than the hoards hold
  EXPECT_EQ(take_money_from_dungeon(0, 3000, 1), -1);
  EXPECT_TRUE(errors.saw("Cannot remove 3000: Reserve 0"));
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 6000);
  EXPECT_EQ(dungeon_hoard_gold(0), 1000);
  EXPECT_EQ(take_money_from_dungeon(5, 10, 0), -1);  // neutral: no dungeon
}

// The message needs two things at once: the total crosses from 1000 or more to below it, and a
// hoard pays part of the sum. With 200 in reserve and 800 in the hoard, 201 takes one coin from
// the hoard and leaves 999. With 300 and 800, a request for 200 also ends below a thousand, at
// 900, but the reserve pays it alone and no message is heard.
TEST_F(DungeonTest, LowGoldMessageWhenTheTreasureRoomsTakeItBelowAThousand) {
  const struct {
    const char* name;
    int local;
    int32_t reserve, hoard, amount;
    int heard;
  } cases[] = {
      {"a hoard pays 1000 -> 999", 0, 0, 1000, 1, 1},
      {"the reserve, then a hoard", 0, 200, 800, 201, 1},
      {"the reserve alone pays", 0, 1000, 0, 1, 0},
      {"the reserve alone pays beside a hoard", 0, 300, 800, 200, 0},
      {"already below a thousand", 0, 0, 999, 499, 0},
      {"another player's gold", 1, 0, 1000, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    local_player_number = uint8_t(c.local);
    if (c.hoard > 0) treasure_room_with(c.hoard);
    set_reserve(0, c.reserve);
    stop_all_sounds_restart_music();  // each case may hear the message afresh
    reset_announcer();
    host::null::audio_clear_calls();
    EXPECT_EQ(take_money_from_dungeon(0, c.amount, 1), c.amount);
    EXPECT_EQ(sound_count(1, 86), c.heard);
  }
  // This is a global that outlives the test, so it is put back for the tests that follow.
  local_player_number = 0;
}

// At a base pay of 100 each experience level adds 35, so levels 0, 2 and 4 cost 100, 170 and 240,
// or 510 together. Holding one tortured creature of the same kind halves each wage, which gives
// 255.
TEST_F(DungeonTest, WageBillAndPayday) {
  Dungeon& d = game.dungeons[0];
  game.creature_stats[3].pay = 100;
  Thing* prev = nullptr;
  for (int i = 0; i < 3; ++i) {
    Thing& t = raw_thing(kThingCreature);
    Person* person = alloc_creature_control();
    ASSERT_NE(person, nullptr);
    t.person = person->index;
    t.owner = 0;
    t.model = 3;
    person->experience_level = static_cast<uint8_t>(i * 2);  // levels 0, 2, 4
    // Chains the creatures by thing index: the dungeon holds the first and each one names the
    // next. The wage bill reaches only creatures on this chain.
    if (prev) person_of(*prev)->owner_list_next = t.index;
    else d.creature_list = t.index;
    prev = &t;
  }
  // A long interval keeps pay day away while the first two calls work out the bill.
  set_pay_interval(1000);
  process_payday();
  EXPECT_EQ(pv(d.wage_bill), 100 + 170 + 240);
  d.tortured_of_kind[3] = 1;
  process_payday();
  EXPECT_EQ(pv(d.wage_bill), 50 + 85 + 120);
  EXPECT_EQ(find_event(12, 0), nullptr);
  // Pay day: the interval (GAME rule 55) has come.
  set_pay_interval(2);
  process_payday();
  ASSERT_NE(find_event(12, 0), nullptr);
  // The pay day event carries the wage bill as its target, so an event's target is not always a
  // thing.
  EXPECT_EQ(pv(find_event(12, 0)->target), 255);
  EXPECT_EQ(person_of(*thing_get(d.creature_list))->owed_pay, 1);
  EXPECT_EQ(sound_count(1, 90), 1);
}

// Player 2 is given a heart and players 0 and 1 are not, so those two lose, and the pending event
// of player 0 goes with them. The losers must be marked before the winner is looked for, since
// player 2 wins as the only one left.
TEST_F(DungeonTest, LosersAndWinner) {
  game.header.network_flags |= kNetworkGame;
  Player& p2 = game.players[2];
  p2.flags = kPlayerInUse;
  p2.kind = kPlayerKindGaoler;
  p2.player_number = 2;
  Thing& heart = raw_thing(kThingObject);
  game.dungeons[2].heart_thing = heart.index;
  create_event(0, 0, 12, 0, 0);
  check_players_lost();
  EXPECT_EQ(game.players[0].victory_state, kVictoryLost);
  EXPECT_EQ(game.players[1].victory_state, kVictoryLost);
  EXPECT_EQ(find_event(12, 0), nullptr);
  check_network_winner();
  EXPECT_EQ(game.players[2].victory_state, kVictoryWon);
}

TEST_F(DungeonTest, ChoosingAPlayerToAttack) {
  Thing& creature = raw_thing(kThingCreature);
  creature.owner = 0;
  game.dungeons[1].score_rating = 500;
  EXPECT_EQ(choose_player_to_attack(creature), 1);
  game.players[1].flags = 0;
  EXPECT_EQ(choose_player_to_attack(creature), -1);  // the owner is the only player in use
}

TEST_F(DungeonTest, AreasAndRandomPositions) {
  ErrorCapture errors;
  add_dungeon_counters(1, 3);
  subtract_dungeon_area(1, 5);
  // Taking 5 stops at zero and does not wrap, and the room area keeps its own count of 3.
  EXPECT_EQ(pv(game.dungeons[1].owned_area), 0);
  EXPECT_EQ(pv(game.dungeons[1].room_area), 3);
  add_dungeon_area(5, 3);  // neutral: nothing
  Coord3d pos{};
  EXPECT_EQ(get_random_dungeon_position(5, 1, pos), 0);
  EXPECT_TRUE(errors.saw("Attempt to get random position in neutral dungeon"));
  EXPECT_EQ(get_random_dungeon_position(0, 1, pos), 0);  // empty list
}

// A corridor of three dug slabs in rock: it and the rock around it are revealed, the
// corners only where two walls meet; every other cell loses the player's bit alone.
TEST_F(DungeonTest, TheStartingAreaRevealsTheCorridorAndItsWallsAndClearsTheRest) {
  for (MapElement& m : game.map) m.data = 0xFFFFFFFFu;
  revealed_map_forgotten();
  for (int x = 5; x <= 7; ++x) slab_at(uint32_t(x), 5).slab = 10;
  local_player_number = 0;
  // Fills the mini-map with a marker value so that an entry the reveal did not redraw stands out.
  // One cell inside the revealed area and one far outside it are compared.
  std::fill(std::begin(minimap_classes), std::end(minimap_classes), uint8_t(0xEE));
  reveal_area_from_position(0, 16, 16);
  for (const auto& [x, y] : {std::pair{16, 16}, std::pair{100, 100}})  // the mini-map is redrawn at once
    EXPECT_EQ(minimap_classes[y * kMinimapSide + x], panmap_cell_class(x, y)) << x << "," << y;
  int revealed = 0;
  for (int cell = 0; cell < kMapCells; ++cell) {
    const uint32_t data = game.map[cell].data;
    // Setting bit 28 again must give back all ones, which proves that the other 31 bits were left
    // alone whether the cell was revealed or not.
    ASSERT_EQ(data | (1u << 28), 0xFFFFFFFFu) << cell;  // only player 0's bit may change
    if (!(data & (1u << 28))) continue;
    ++revealed;
    // Turns the cell number into its slab: 256 cells to a row and 3 cells to a slab side.
    const int sx = (cell % 256) / 3, sy = (cell / 256) / 3;
    const bool corner = (sx == 4 || sx == 8) && (sy == 4 || sy == 6);
    EXPECT_TRUE(corner || (sx >= 4 && sx <= 8 && sy == 5) || (sx >= 5 && sx <= 7 && sy >= 4 && sy <= 6)) << cell;
  }
  // Five slabs by three, each of nine cells: the corridor 5 to 7 with one slab of rock all round.
  EXPECT_EQ(revealed, 15 * 9);
}

// Seeing the starting area drops the player's dig tags on open ground and on another
// player's claimed walls, with the local player's marks there; tags on the player's own
// walls and on ground not seen stay. With and without tasks in the list.
TEST_F(DungeonTest, TheStartingAreaDropsTagsItMayNoLongerHold) {
  for (const bool with_tasks : {true, false}) {
    SetUp();
    local_player_number = 0;
    for (int x = 5; x <= 7; ++x) slab_at(uint32_t(x), 5).slab = 10;
    slab_at(20, 20).slab = 10;
    slab_at(6, 4).slab = 4;  // claimed walls above and below the corridor
    slab_at(6, 4).owner = 1;
    slab_at(6, 6).slab = 4;
    slab_at(6, 6).owner = 0;
    const int tagged[][2] = {{6, 5}, {6, 4}, {6, 6}, {20, 20}, {5, 5}};
    for (const auto& [sx, sy] : tagged) {
      // The task names the slab's centre cell, packed as y * 256 + x: slab (6, 5) gives 16 * 256 +
      // 19 = 4115. The mark goes on another cell of the same slab, so dropping a tag has to clear
      // marks away from the centre too.
      if (with_tasks) add_imp_task(0, 1, uint16_t((3 * sy + 1) * 256 + 3 * sx + 1));
      map_element_at(uint32_t(3 * sx + 2), uint32_t(3 * sy)).flags |= kCellDigMark;
    }
    reveal_area_from_position(0, 16, 16);
    for (const auto& [sx, sy] : tagged) {
      // Kept are the player's own wall at (6, 6) and the open slab at (20, 20), which lies out of
      // sight. The two corridor slabs and player 1's wall lose their tags.
      const bool kept = (sx == 6 && sy == 6) || sx == 20;
      if (with_tasks) EXPECT_EQ(find_imp_task_at(0, uint16_t((3 * sy + 1) * 256 + 3 * sx + 1)) >= 0, kept) << sx << "," << sy;
      EXPECT_EQ((map_element_at(uint32_t(3 * sx + 2), uint32_t(3 * sy)).flags & kCellDigMark) != 0, kept) << sx << "," << sy;
    }
    TearDown();
  }
}

// The two ratings from a dungeon's counters, each capped where the formula caps it; a
// dungeon in debt counts its negative gold.
TEST_F(DungeonTest, RatingsFollowTheDungeonsCounters) {
  struct Case {
    int32_t gold;
    int32_t score, attraction;
  } cases[] = {{5000, 161, 129}, {-5000, 134, 106}, {90000, 229, 187}};
  // The rows differ in gold alone. Going from 5000 to -5000 lowers the score by 27 and the
  // attraction by 23.
  for (const Case& c : cases) {
    Dungeon& d = game.dungeons[1];
    d.room_count_of_kind[kRoomEntrance] = 2;
    d.room_count_of_kind[kRoomTreasure] = 1;
    d.room_area = 20;
    d.scavenge_misses_this_turn = 3;
    d.imp_count = 5;
    d.script_counters[0] = 2;   // annoyed
    d.script_counters[1] = 4;   // battles lost
    d.script_counters[2] = 10;  // battles won
    d.creatures_scavenged_gained = 3;
    d.creatures_scavenged_lost = 1;
    d.owned_area = 100;
    d.total_gold = c.gold;
    d.training_points = 256 * 1000;
    d.research_points_total = 256 * 2000;
    d.manufacture_points_total = 0;
    d.creature_count = 10;
    compute_attraction_ratings();
    EXPECT_EQ(pv(d.score_rating), c.score) << c.gold;
    EXPECT_EQ(pv(d.attraction_rating), c.attraction) << c.gold;
  }
}

// The first split fixes the portion size and later ones reuse it, although the hoard keeps
// shrinking. A hoard of 1000 gives 251 three times and then what is left, 1000 - 753 = 247.
TEST_F(DungeonTest, HandSplitsHoardsIntoPortions) {
  game.level_values.gold_per_hoard = 10000;  // one hoard may hold all of it
  Thing* hoard = treasure_room_with(1000);
  ASSERT_NE(hoard, nullptr);
  int32_t portions[5] = {};
  for (int32_t& p : portions) {
    Thing* pot = split_gold_from_hoard(*hoard, 0);
    p = pot ? thing_gold(*pot) : 0;
    // Stops once the hoard has been used up, so the fifth portion stays 0.
    if (thing_get(hoard->index) == nullptr || !(hoard->flags & kThingInUse)) break;
  }
  EXPECT_EQ(portions[0], 251);
  EXPECT_EQ(portions[1], 251);
  EXPECT_EQ(portions[2], 251);
  EXPECT_EQ(portions[3], 247);
  // The portion size is remembered in the dungeon's split_amount, so the smaller hoard needs a
  // fresh start.
  SetUp();
  Thing* small = treasure_room_with(200);
  ASSERT_NE(small, nullptr);
  Thing* pot = split_gold_from_hoard(*small, 0);
  ASSERT_NE(pot, nullptr);
  EXPECT_EQ(thing_gold(*pot), 100);
  EXPECT_EQ(pv(game.dungeons[0].split_amount), 100);
}

}  // namespace
