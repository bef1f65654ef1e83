// Room measures, look-ups, finders and building slab by slab, on small maps of slabs
// set by hand.
#include "rooms/ROOM.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "core/random.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// These are values of the slab field alone. Ownership is stored separately, so kOwnWall filled
// with owner 1 stands for an enemy wall.
constexpr int kOwnWall = 4;
constexpr int kEarth = 2;
constexpr int kClaimed = 11;

// The helpers take slab coordinates, while create_room, the map elements and room_at_cell take
// cells. A slab is 3 by 3 cells, so slab 10 covers cells 30 to 32 and its middle cell is 10 * 3 +
// 1 = 31.
class RoomTest : public RoomsTest {
 protected:
  // Sets only the kind and the owner of each slab; the slab's room number is left as it was.
  // Filling over a built room therefore changes the map beneath it without freeing its record.
  static void fill(int x0, int y0, int w, int h, int slab_kind, int owner) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        SlabMap& s = slab_at(x, y);
        s.slab = static_cast<uint8_t>(slab_kind);
        slab_set_owner(s, owner);
      }
  }
  // A room of the kind on the rectangle, built slab by slab as the loader does.
  static Room* build(int kind, int owner, int x0, int y0, int w, int h) {
    // The whole rectangle gets its kind and owner before the first slab joins a room, so no later
    // fill changes slabs that already belong to one.
    fill(x0, y0, w, h, room_kind_row(kind).slab_kind, owner);
    Room* room = nullptr;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        // Each call may open a room, extend a neighbour or merge two of them, so only the room
        // returned for the last slab is kept. An earlier pointer could name a record that a merge
        // has freed.
        room = create_room(owner, kind, x * 3 + 1, y * 3 + 1);
        // The nine cells of the slab are flagged here, as room_at_cell finds a room only on cells
        // that carry kCellRoom. With c = 5 the cell is column 2, row 1 of the slab.
        for (int c = 0; c < 9; ++c) map_element_at(x * 3 + c % 3, y * 3 + c / 3).flags |= kCellRoom;
      }
    // The room is null when no record was free, and also for an empty rectangle. Efficiency is
    // worked out before capacity because the capacity of some kinds depends on it.
    if (room) {
      update_room_efficiency(*room);
      update_room_capacity(*room, 0);
    }
    return room;
  }
  static Thing& creature_at(int cell_x, int cell_y) {
    Thing& t = raw_thing(kThingCreature);
    t.pos.x = static_cast<uint16_t>(cell_x * 256 + 128);
    t.pos.y = static_cast<uint16_t>(cell_y * 256 + 128);
    return t;
  }
};

TEST_F(RoomTest, EfficiencyFollowsWhatSurroundsTheRoom) {
  struct Case {
    const char* what;
    int w, h, ring_kind, ring_owner;
    int expected;
  };
  // The enemy walls differ from the own walls in owner only, so the drop from 256 to 109 comes
  // from ownership and not from the slab kind.
  const Case cases[] = {
      {"3x3 in own walls", 3, 3, kOwnWall, 0, 256},
      {"lone slab in own walls", 1, 1, kOwnWall, 0, 256},
      {"3x3 in earth", 3, 3, kEarth, 0, 182},
      {"3x3 in enemy walls", 3, 3, kOwnWall, 1, 109},
      {"3x3 on claimed floor", 3, 3, kClaimed, 0, 109},
  };
  for (const Case& c : cases) {
    // Every case builds on slab 10,10, so the fixture is set up again before each one.
    SetUp();
    // The ring is one slab wide on each side: for a 3x3 room it fills slabs 9 to 13. It also
    // covers the inside, so it has to come before build, which then lays the room's own slabs over
    // the middle.
    fill(9, 9, c.w + 2, c.h + 2, c.ring_kind, c.ring_owner);
    Room* room = build(kRoomLair, 0, 10, 10, c.w, c.h);
    ASSERT_NE(room, nullptr) << c.what;
    EXPECT_EQ(pv(room->efficiency), c.expected) << c.what;
  }
}

TEST_F(RoomTest, EfficiencyOfARoomWithoutSlabsIsReportedAndZero) {
  ErrorCapture errors;
  Room* room = alloc_room();
  // A value other than zero shows that the update itself writes the 0.
  room->efficiency = 77;
  update_room_efficiency(*room);
  EXPECT_EQ(pv(room->efficiency), 0);
  EXPECT_TRUE(errors.saw("HOW CAN A ROOM EXIST WITH NO SLABS?"));
}

TEST_F(RoomTest, CapacityByKindSizeAndEfficiency) {
  struct Case {
    int kind, slabs, efficiency, expected;
  };
  // Entrances and guard posts get one place per slab whatever their efficiency, even at 0. A lair
  // scales with it: 9 * 200 / 256 is 7.03, which gives 7. One research slab at efficiency 10 still
  // gets a capacity of 1 instead of dropping to 0.
  const Case cases[] = {
      {kRoomTreasure, 9, 256, 45}, {kRoomTreasure, 9, 100, 9}, {kRoomTreasure, 2, 128, 2},
      {kRoomLair, 9, 200, 7},      {kRoomHatchery, 9, 200, 7}, {kRoomResearch, 9, 200, 3},
      {kRoomResearch, 1, 10, 1},   {kRoomEntrance, 5, 0, 5},   {kRoomGuardPost, 3, 7, 3},
  };
  for (const Case& c : cases) {
    // The capacity function needs no map: the kind, slab count and efficiency set here are enough,
    // so a record outside game.rooms will do.
    Room room{};
    room.kind = static_cast<uint16_t>(c.kind);
    room.slab_count = static_cast<uint16_t>(c.slabs);
    room.efficiency = static_cast<uint16_t>(c.efficiency);
    room_kind_row(c.kind).capacity_fn(room);
    EXPECT_EQ(pv(room.total_capacity), c.expected) << c.kind << " " << c.slabs;
  }
}

TEST_F(RoomTest, CapacityUpdateOnlyForWallFollowingKindsWhenAsked) {
  game.program_values.unnamed_45[12] = 10;  // claim health per slab
  Room* research = build(kRoomResearch, 0, 10, 10, 2, 2);
  Room* prison = build(kRoomPrison, 0, 20, 10, 2, 2);
  // Building has already run the capacity update with 0, so health is cleared to show what the
  // calls with 1 write.
  research->health = prison->health = 0;
  EXPECT_EQ(update_room_capacity(*research, 1), 0);
  EXPECT_EQ(pv(research->health), 0);
  EXPECT_EQ(update_room_capacity(*prison, 1), 1);
  // Four slabs at 10 health each.
  EXPECT_EQ(pv(prison->health), 40);
  // A slab's number is y * 85 + x, so the sparkle starts on slab 20,10, the room's top left
  // corner.
  EXPECT_EQ(pv(prison->sparkle_slab), 10 * 85 + 20);
  EXPECT_EQ(pv(prison->sparkle_direction), 1);
}

TEST_F(RoomTest, SlabsJoinMergeAndCentreTheRoom) {
  Room* left = build(kRoomLair, 0, 10, 10, 2, 1);
  Room* right = build(kRoomLair, 0, 13, 10, 2, 1);
  ASSERT_NE(left, right);
  // The index is read now because the merge frees this record, and the check below needs to find
  // it again.
  const uint16_t left_index = left->index;
  EXPECT_EQ(game.dungeons[0].room_count_of_kind[kRoomLair], 2);
  // The east neighbour comes before the west one, so it receives the slab.
  Room* joined = build(kRoomLair, 0, 12, 10, 1, 1);
  EXPECT_EQ(joined, right);
  EXPECT_EQ(pv(joined->slab_count), 5);
  EXPECT_EQ(game.dungeons[0].room_count_of_kind[kRoomLair], 1);
  // The receiving room survives a merge; the other one's record goes back to the free ones and
  // leaves the dungeon's count.
  EXPECT_EQ(game.rooms[left_index].flags & kRoomInUse, 0);
  for (int x = 10; x < 15; ++x) EXPECT_EQ(slab_at(x, 10).room, pv(joined->index)) << x;
  // The five slabs run from 10 to 14, so the centre is the middle cell of slab 12.
  EXPECT_EQ(pv(joined->centre_x), 12 * 3 + 1);
  EXPECT_EQ(pv(joined->centre_y), 10 * 3 + 1);
  // The slab list holds each slab once and ends at last_slab.
  int walked = 0;
  // Slab number 0 ends the list, so the walk stops there and no room's list can hold slab 0.
  for (uint32_t s = joined->first_slab; s != 0; s = game.slab_map[s].next_slab) {
    ++walked;
    if (game.slab_map[s].next_slab == 0) {
      EXPECT_EQ(s, pv(joined->last_slab));
    }
  }
  EXPECT_EQ(walked, 5);
  // Another owner's or kind's room beside it stays apart.
  Room* other = build(kRoomLair, 1, 15, 10, 1, 1);
  EXPECT_NE(other, joined);
  EXPECT_EQ(pv(joined->slab_count), 5);
}

TEST_F(RoomTest, EntrancesFormOneGlobalListWhateverTheirOwner) {
  Room* a = build(kRoomEntrance, 0, 10, 10, 1, 1);
  Room* b = build(kRoomEntrance, 5, 20, 10, 1, 1);
  Room* c = build(kRoomEntrance, 1, 30, 10, 1, 1);
  // A new entrance goes to the head, so the list now runs c, b, a across three owners, while each
  // dungeon still counts only its own.
  EXPECT_EQ(pv(game.level_values.entrance_head), pv(c->index));
  EXPECT_EQ(pv(game.level_values.entrance_count), 3);
  EXPECT_EQ(game.dungeons[0].room_count_of_kind[kRoomEntrance], 1);
  // Taking out the middle room must join c and a in both directions; taking out c afterwards must
  // move the head to a and leave a with no predecessor.
  unlink_and_free_room(*b);
  EXPECT_EQ(pv(game.level_values.entrance_count), 2);
  EXPECT_EQ(room_next_entrance(*c), pv(a->index));
  EXPECT_EQ(room_prev_entrance(*a), pv(c->index));
  unlink_and_free_room(*c);
  EXPECT_EQ(pv(game.level_values.entrance_head), pv(a->index));
  EXPECT_EQ(room_prev_entrance(*a), 0);
  clear_entrance_room_chain();
  EXPECT_EQ(pv(game.level_values.entrance_count), 0);
}

TEST_F(RoomTest, NoRecordIsLeftAfterTheLastOf149) {
  // Rooms stand on every other slab in both directions, since lairs of one owner that touched
  // would merge and use fewer records. Numbering starts at 1 because room 0 means no room.
  for (int r = 1; r < kRoomSlots; ++r) ASSERT_NE(build(kRoomLair, 0, 1 + (r % 40) * 2, 1 + (r / 40) * 2, 1, 1), nullptr);
  // This copy shows that a refused create_room does not write over a record already in use.
  const Room before = game.rooms[5];
  fill(80, 80, 1, 1, room_kind_row(kRoomLair).slab_kind, 0);
  EXPECT_EQ(create_room(0, kRoomLair, 80 * 3, 80 * 3), nullptr);
  EXPECT_EQ(slab_at(80, 80).room, 0);
  EXPECT_EQ(std::memcmp(&before, &game.rooms[5], sizeof before), 0);
}

TEST_F(RoomTest, LookupByCellNeedsTheRoomFlag) {
  Room* room = build(kRoomTraining, 0, 10, 10, 1, 1);
  EXPECT_EQ(room_at_cell(31, 31), room);
  // The slab still holds its room number; clearing the flag on this one cell is enough to hide the
  // room from the look-up there.
  map_element_at(31, 31).flags &= static_cast<uint8_t>(~kCellRoom);
  EXPECT_EQ(room_at_cell(31, 31), nullptr);
  // Cells run from 0 to 255 on each axis, so these two lie just outside the map.
  EXPECT_EQ(room_at_cell(-1, 3), nullptr);
  EXPECT_EQ(room_at_cell(256, 3), nullptr);
}

TEST_F(RoomTest, NearestFindersBreakTiesByKindThenListOrder) {
  Room* entrance = build(kRoomEntrance, 0, 10, 20, 1, 1);  // 10 cells west
  Room* lair_east = build(kRoomLair, 0, 30, 20, 1, 1);     // 50 cells east
  Room* lair_west = build(kRoomLair, 0, 10, 30, 1, 1);     // 30 + 30 cells
  Thing& t = raw_thing(kThingObject);
  // The thing stands in the middle of cell 61,61, the centre cell of slab 20,20. The rooms centred
  // on cells 31,61 and 91,61 are then equally far away, which makes the tie that the first search
  // has to break.
  t.pos.x = 20 * 3 * 256 + 128 + 256;
  t.pos.y = 20 * 3 * 256 + 128 + 256;
  // A kind of -1 accepts every kind.
  EXPECT_EQ(find_nearest_room_of_kind(t, 0, -1, 0), entrance);
  EXPECT_EQ(find_nearest_room_of_kind(t, 0, kRoomLair, 0), lair_east);
  EXPECT_EQ(find_nearest_room_except_kinds(t, 0, kRoomEntrance, kRoomTreasure, 0), lair_east);
  EXPECT_EQ(find_nearest_room_except_kinds(t, 0, kRoomEntrance, kRoomLair, 0), nullptr);
  // Three used places make lair_east the only match for used capacity and also leave it without a
  // free one, so the next search must pass over the nearer lair.
  lair_east->used_capacity = 3;
  EXPECT_EQ(find_nearest_room_with_used_capacity(t, 0, kRoomLair, 0, 1), lair_east);
  EXPECT_EQ(find_nearest_room_with_free_space(t, 0, kRoomLair, 0, 1), lair_west);
  EXPECT_EQ(find_room_with_free_space(0, kRoomLair, 1), lair_west);  // head of the list
  EXPECT_EQ(find_nearest_room_of_kind(t, 1, kRoomLair, 0), nullptr);
}

TEST_F(RoomTest, CountsAndRatios) {
  // With no room of the kind there is no capacity to divide by, and -1 tells that apart from a
  // ratio of 0 for empty rooms.
  EXPECT_EQ(room_kind_used_ratio(0, kRoomLair), -1);
  Room* a = build(kRoomLair, 0, 10, 10, 2, 2);
  Room* b = build(kRoomLair, 0, 20, 10, 1, 3);
  a->total_capacity = 4;
  b->total_capacity = 4;
  a->used_capacity = 2;
  // Used and total are summed over both rooms before dividing, on a scale of 256: 2 * 256 / 8 =
  // 64.
  EXPECT_EQ(room_kind_used_ratio(0, kRoomLair), 64);
  EXPECT_EQ(count_player_rooms_of_kind(0, kRoomLair), 2);
  // The value summed is the slab count, 4 + 3, and not the capacities, which add up to 8.
  EXPECT_EQ(sum_player_room_values_of_kind(0, kRoomLair), 7);
  EXPECT_EQ(dungeon_room_slabs_of_kind(game.dungeons[0], kRoomLair), 7);
  EXPECT_TRUE(is_used_record_with_id(a, kRoomLair));
  EXPECT_FALSE(is_used_record_with_id(a, kRoomPrison));
  EXPECT_FALSE(is_used_record_with_id(nullptr, kRoomLair));
  // A neutral room is in no list.
  build(kRoomLair, 5, 40, 10, 1, 1);
  EXPECT_EQ(count_player_rooms_of_kind(0, kRoomLair), 2);
}

TEST_F(RoomTest, ZoomingVisitsTheLocalPlayersRoomsOfAKindInTurn) {
  Packet& packet = *player_packet(game.players[0]);
  zoom_to_next_room_of_kind(kRoomLair);
  EXPECT_EQ(packet.action, PCKT_NONE);  // no room: nothing sent
  Room* a = build(kRoomLair, 0, 10, 10, 1, 1);
  Room* b = build(kRoomLair, 0, 20, 10, 1, 1);
  build(kRoomLair, 1, 30, 10, 1, 1);  // a rival's is never visited
  std::vector<int> visited;
  // Three steps over two rooms show the walk going round from the end of the list to its head.
  for (int i = 0; i < 3; ++i) {
    zoom_to_next_room_of_kind(kRoomLair);
    EXPECT_EQ(packet.action, PCKT_ZOOM_TO_ROOM);
    visited.push_back(pv(packet.param1));
  }
  EXPECT_EQ(visited, (std::vector<int>{b->index, a->index, b->index}));  // the newest heads the list
  // Both zoom calls share one remembered room: the last visit was b, so this one goes on to a.
  zoom_to_next_room_centre(kRoomLair);
  EXPECT_EQ(packet.action, PCKT_ZOOM_TO_POSITION);
  EXPECT_EQ(pv(packet.param1), a->centre_x * 256 + 128);
  EXPECT_EQ(pv(packet.param2), a->centre_y * 256 + 128);
  // The room last zoomed to is gone: the walk starts again at the head of the list.
  unlink_and_free_room(*a);
  EXPECT_EQ(next_room_of_kind_for_zoom(kRoomLair), b);
  EXPECT_EQ(next_room_of_kind_for_zoom(kRoomPrison), nullptr);
}

TEST_F(RoomTest, RandomFindersDrawOnlyWhenThereIsSomethingToPick) {
  game.game_seed = 1234;
  EXPECT_EQ(find_random_room_of_kind_simple(0, kRoomLair), nullptr);
  // A draw advances the seed, so an unchanged seed proves that the search for a missing kind took
  // no random number.
  EXPECT_EQ(pv(game.game_seed), 1234u);
  Room* a = build(kRoomLair, 0, 10, 10, 1, 1);
  Room* b = build(kRoomLair, 0, 20, 10, 1, 1);
  Thing& t = raw_thing(kThingObject);
  for (int i = 0; i < 8; ++i) {
    const uint32_t seed = game.game_seed;
    Room* r = find_random_room_of_kind_simple(0, kRoomLair);
    // Putting the seed back gives both finders the same random number, so they must pick the same
    // room.
    game.game_seed = seed;
    EXPECT_EQ(find_random_room_of_kind(t, 0, kRoomLair, 0), r);
    EXPECT_TRUE(r == a || r == b);
  }
  // Storing the full capacity leaves no room with space; emptying b again makes it the only
  // candidate, so the result does not depend on the seed.
  set_room_stored_total(*a, a->total_capacity);
  set_room_stored_total(*b, b->total_capacity);
  EXPECT_EQ(find_random_room_with_capacity(t, 0, kRoomLair, 0), nullptr);
  set_room_stored_total(*b, 0);
  EXPECT_EQ(find_random_room_with_capacity(t, 0, kRoomLair, 0), b);
}

TEST_F(RoomTest, SimpleRandomFinderDrawsByTheDungeonsCountAndReportsAShortList) {
  ErrorCapture errors;
  build(kRoomLair, 0, 10, 10, 1, 1);
  // The dungeon believes in three lairs; its list holds one.
  game.dungeons[0].room_count_of_kind[kRoomLair] = 3;
  int none = 0;
  // The draw is out of three but only the first place exists in the list, so the other two run off
  // its end, giving null and the error.
  for (int i = 0; i < 12; ++i) none += find_random_room_of_kind_simple(0, kRoomLair) == nullptr;
  EXPECT_GT(none, 0);
  EXPECT_TRUE(errors.saw("THIS SHOULD NOT HAPPEN - ROOM COUNT WRONG?"));
  // With a count of 0 the finder gives null although the list still holds a lair.
  game.dungeons[0].room_count_of_kind[kRoomLair] = 0;
  EXPECT_EQ(find_random_room_of_kind_simple(0, kRoomLair), nullptr);
}

// The walk from a random slab and cell meets every cell of the room, so a lone thing is
// found whatever the seed; with two, each is found from some start; the walk draws two
// numbers.
TEST_F(RoomTest, RandomThingSpotWalksEveryCellFromARandomStart) {
  Room* room = build(kRoomPrison, 0, 10, 10, 3, 2);
  auto object_on = [](int cell_x, int cell_y, int model) -> Thing& {
    Thing& t = raw_thing(kThingObject);
    t.model = static_cast<uint16_t>(model);
    t.pos.x = static_cast<uint16_t>(cell_x * 256 + 128);
    t.pos.y = static_cast<uint16_t>(cell_y * 256 + 128);
    place_thing_in_mapwho(t);
    return t;
  };
  object_on(31, 31, 11);  // another model on the room's first cell
  EXPECT_EQ(find_random_thing_spot_in_room(kThingObject, 10, room), nullptr);
  Thing& lone = object_on(36, 35, 10);
  for (uint32_t seed = 1; seed < 40; ++seed) {
    game.game_seed = seed;
    EXPECT_EQ(find_random_thing_spot_in_room(kThingObject, 10, room), &lone) << seed;
    game.game_seed = seed;
    // Two plain draws give the seed the search must leave behind. The number of draws is thus
    // fixed and does not grow with the cells walked before the thing is met.
    game_random(1);
    game_random(1);
    const uint32_t drawn = game.game_seed;
    game.game_seed = seed;
    find_random_thing_spot_in_room(kThingObject, 10, room);
    EXPECT_EQ(pv(game.game_seed), drawn) << seed;
  }
  Thing& other = object_on(30, 33, 10);
  bool found_lone = false, found_other = false;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    game.game_seed = seed;
    Thing* t = find_random_thing_spot_in_room(kThingObject, 10, room);
    found_lone |= t == &lone;
    found_other |= t == &other;
  }
  EXPECT_TRUE(found_lone && found_other);
  ErrorCapture errors;
  EXPECT_EQ(find_random_thing_spot_in_room(kThingObject, 10, nullptr), nullptr);
  EXPECT_TRUE(errors.saw("INVALID ROOM PASSED"));
}

TEST_F(RoomTest, JobTablesOfRoomKinds) {
  // Columns are the room kind, its job flag and its work state.
  const int rows[][3] = {{kRoomResearch, 4, 30}, {kRoomTraining, 8, 32}, {kRoomWorkshop, 16, 44},
                         {kRoomScavenger, 32, 46}, {kRoomTemple, 4096, 82}, {kRoomGuardPost, 512, 104},
                         {kRoomTorture, 0, 109}, {kRoomLair, 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(room_kind_job_flag(r[0]), r[1]) << r[0];
    EXPECT_EQ(room_kind_work_state(r[0]), r[2]) << r[0];
    // A flag of 0 means the kind has no job flag, so there is nothing to look up in reverse.
    if (r[1]) {
      EXPECT_EQ(job_flag_room_kind(r[1]), r[0]);
    }
  }
  // The two tables are not mirror images: flag 64 leads to the torture room, while the torture
  // room itself gives flag 0.
  EXPECT_EQ(job_flag_room_kind(64), kRoomTorture);
  EXPECT_EQ(job_flag_room_kind(2), 0);
}

TEST_F(RoomTest, BordersSlabKind) {
  Room* room = build(kRoomLair, 0, 10, 10, 2, 2);
  EXPECT_FALSE(room_borders_slab_kind(*room, kOwnWall));
  // Slab 12,11 touches the east side of the room's slab 11,11; one such neighbour is enough.
  fill(12, 11, 1, 1, kOwnWall, 0);
  EXPECT_TRUE(room_borders_slab_kind(*room, kOwnWall));
}

}  // namespace
