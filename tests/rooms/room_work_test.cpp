// Creatures in rooms, building and selling slab by slab, capture, storage and the
// room utilities, on small maps of slabs set by hand.
#include <gtest/gtest.h>

#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "core/records/person.h"
#include "kernel/objects.h"
#include "kernel/structure_check.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "core/random.h"
#include "rooms/room_walk.h"
#include "rooms/MAGIC_casts.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/room_building.h"
#include "rooms/room_storage.h"
#include "rooms/room_utilities.h"
#include "rooms/room_work_fields.h"
#include "rooms/room_workers.h"
#include "rooms/workshop.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "rooms/EVENTS.h"

namespace {

constexpr int kClaimed = 11;
// Creature kind of the diggers. The tests rely on its being turned away from prison and barracks
// jobs, and on its claiming rooms and carrying gold.
constexpr int kDigger = 23;

// Map coordinates come in three scales here: a slab is 3 x 3 cells and a cell is 256 units wide.
// Slab 10 therefore covers cells 30 to 32, its middle cell is 31, and the centre of that cell lies
// at 31 * 256 + 128 = 8064. A slab number is y * 85 + x.
class RoomWorkTest : public RoomsTest {
 protected:
  // Tests that loop over cases call this again at the top of each pass, without a TearDown in
  // between, so it has to stay repeatable and must leave nothing of the previous case behind.
  void SetUp() override {
    // The base set-up goes first so that the column, the claim health and the creature tables
    // written below stand on top of whatever it leaves.
    RoomsTest::SetUp();
    // Column 1 is open floor at level 1; every cell of the test maps stands on it.
    game.columns[1].height_bits = (1 << 4) | (1 << 1);  // ceiling at level 7
    game.program_values.unnamed_45[12] = 10;  // claim health per slab
    reset_creature_kind_tables();
  }
  void TearDown() override {
    clear_creature_state_registrations();
    RoomsTest::TearDown();
  }
  // Gives the nine cells of one slab the floor column 1. The counter c runs row by row: c % 3 is
  // the cell's x within the slab and c / 3 its y.
  static void floor_cells(int sx, int sy) {
    for (int c = 0; c < 9; ++c) map_set_column_index(map_element_at(sx * 3 + c % 3, sy * 3 + c / 3), 1);
  }
  // Sets kind, owner and floor for a w x h block of slabs, but makes no room of them; a slab of a
  // room's kind belongs to a room after create_room has run on it.
  static void fill(int x0, int y0, int w, int h, int slab_kind, int owner) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        SlabMap& s = slab_at(x, y);
        s.slab = static_cast<uint8_t>(slab_kind);
        slab_set_owner(s, owner);
        floor_cells(x, y);
      }
  }
  // Lays the slabs and creates the room one slab at a time, so adjoining slabs join as they do in
  // play. Joining can change which record survives, so the result of the last create_room is the
  // one returned. The measures are recomputed here: a test that wants its own capacity or
  // efficiency must set it after this call.
  static Room* build(int kind, int owner, int x0, int y0, int w, int h) {
    fill(x0, y0, w, h, room_kind_row(kind).slab_kind, owner);
    Room* room = nullptr;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        // The room code takes cell coordinates; x * 3 + 1 names the slab's middle cell.
        room = create_room(owner, kind, x * 3 + 1, y * 3 + 1);
        for (int c = 0; c < 9; ++c) map_element_at(x * 3 + c % 3, y * 3 + c / 3).flags |= kCellRoom;
      }
    if (room) recompute_room(*room);
    init_navigation_map();  // routes into the room are searched on the real mesh
    navigation_map_built = 1;
    return room;
  }
  // Puts the creature at the centre of the given cell. EXPECT is used since gtest's ASSERT macros
  // compile only in functions returning void.
  static Thing& creature(int kind, int owner, int cell_x, int cell_y) {
    Thing* t = create_creature(Coord3d{uint16_t(cell_x * 256 + 128), uint16_t(cell_y * 256 + 128), 0}, kind, owner);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Counting starts at 1 because room number 0 in a slab means that it belongs to no room.
  static int rooms_in_use() {
    int n = 0;
    for (int r = 1; r < kRoomSlots; ++r) n += (game.rooms[r].flags & kRoomInUse) ? 1 : 0;
    return n;
  }
};

// ---- the creature list ----

TEST_F(RoomWorkTest, CreaturesAreCountedIntoOneRoomAtATime) {
  // Two barracks slabs give room for a single creature, which lets the second one below be
  // refused.
  Room* barracks = build(kRoomBarracks, 0, 10, 10, 2, 1);
  Room* guard = build(kRoomGuardPost, 0, 20, 10, 1, 1);
  ASSERT_EQ(pv(barracks->total_capacity), 1);
  // Cell 31 is the middle of slab 10, so both creatures stand inside the barracks.
  Thing& a = creature(5, 0, 31, 31);
  Thing& b = creature(5, 0, 31, 31);
  EXPECT_EQ(add_creature_to_room(a, *barracks), 1);
  EXPECT_EQ(add_creature_to_room(b, *barracks), 0);  // full
  EXPECT_EQ(pv(barracks->used_capacity), 1);
  EXPECT_EQ(pv(barracks->first_creature), pv(a.index));

  ErrorCapture errors;
  // The move is reported as an error and still succeeds: the creature is taken off the first list,
  // its old room is remembered in previous_work_room, and the new room counts it.
  EXPECT_EQ(add_creature_to_room(a, *guard), 1);  // leaves the barracks first
  EXPECT_TRUE(errors.saw("Attempt to add creature to room type 16 when he is a member of type 12"));
  EXPECT_EQ(pv(barracks->used_capacity), 0);
  EXPECT_EQ(pv(barracks->first_creature), 0);
  EXPECT_EQ(pv(person_of(a)->previous_work_room), pv(barracks->index));

  // The creature is still on the guard post's list while the count says zero. Removal must report
  // this and unlink it all the same, without taking the count below zero first as a reason to
  // stop.
  guard->used_capacity = 0;  // a damaged count still lets the creature go
  EXPECT_EQ(remove_creature_from_room(a), 1);
  EXPECT_TRUE(errors.saw("Attempt to remove a creature from room type 16 with too little used space"));
  EXPECT_EQ(pv(guard->first_creature), 0);
  EXPECT_FALSE(person_of(a)->person_state_flags & kPersonInRoomList);
  EXPECT_EQ(remove_creature_from_room(a), 0);

  // With the earlier capacity of 1 the second creature would be refused, and the recount below
  // would have just one to find.
  barracks->total_capacity = 5;
  add_creature_to_room(a, *barracks);
  add_creature_to_room(b, *barracks);
  // The count is wiped while the list keeps both creatures, so the 2 expected next can come only
  // from walking the list.
  barracks->used_capacity = 0;
  count_workers_in_room(*barracks);
  EXPECT_EQ(pv(barracks->used_capacity), 2);
}

// ---- job set-up ----

TEST_F(RoomWorkTest, JobsInRoomsFollowTheTableAndItsRefusals) {
  // Each row sends one creature to a room owned by player 0. The pending state is compared only in
  // rows that expect the job to be accepted; in the others its 0 is a filler.
  struct Case {
    const char* what;
    int room_kind, creature_kind, creature_owner;
    int expected, pending;
  };
  const Case cases[] = {
      {"enemy into prison", kRoomPrison, 5, 1, 1, kStateArriveAtPrison},
      {"own digger into prison", kRoomPrison, kDigger, 0, 0, 0},
      {"own creature into prison", kRoomPrison, 5, 0, 1, kStateArriveAtPrison},
      {"own into barracks", kRoomBarracks, 5, 0, 1, kStateArriveAtBarracks},
      {"own into guard post", kRoomGuardPost, 5, 0, 1, kStateArriveAtGuardPost},
      {"own digger into barracks", kRoomBarracks, kDigger, 0, 0, 0},
      {"enemy into barracks", kRoomBarracks, 5, 1, 0, 0},
      {"nobody works in a heart", kRoomHeart, 5, 0, 0, 0},
      {"nobody works in a graveyard", kRoomGraveyard, 5, 0, 0, 0},
      {"own into entrance", kRoomEntrance, 5, 0, 1, kStateArriveAtEntranceToLeave},
  };
  for (const Case& c : cases) {
    SetUp();
    Room* room = build(c.room_kind, 0, 10, 10, 3, 3);
    ASSERT_NE(room, nullptr) << c.what;
    // A large capacity rules out a full room as the cause, so a refusal must come from the pairing
    // of room, creature kind and owner.
    room->total_capacity = 9;
    Thing& t = creature(c.creature_kind, c.creature_owner, 31, 31);
    EXPECT_EQ(setup_creature_job_in_room(t, room), c.expected) << c.what;
    if (c.expected) {
      EXPECT_EQ(+t.pending_state, c.pending) << c.what;
      EXPECT_EQ(pv(person_of(t)->target_room), pv(room->index)) << c.what;
    }
  }
}

TEST_F(RoomWorkTest, SentToALairASlappedCreatureLosesItsHasteAndItsSpeed) {
  game.creature_stats[5].base_speed = 32;
  Room* lair = build(kRoomLair, 0, 10, 10, 3, 3);
  Thing& t = creature(5, 0, 31, 31);
  Person& p = *person_of(t);
  // A slap in progress is imitated by hand: turns left on the haste, and a speed of twice the 32
  // in the creature's statistics. Taking the lair job has to end both together, or the creature
  // would keep the doubled speed with no timer left to end it.
  p.slap_haste_turns = 20;
  p.base_speed = 64;  // doubled by the slap
  setup_creature_job_in_room(t, lair);
  EXPECT_EQ(pv(p.slap_haste_turns), 0);
  EXPECT_EQ(pv(p.base_speed), 32);
}

// Two refusals with different results: a full room leaves the creature as it was, while a job its
// kind refuses puts it into the refusing state for 50 turns.
TEST_F(RoomWorkTest, AFullRoomOrARefusedJobSendsNobody) {
  Room* barracks = build(kRoomBarracks, 0, 10, 10, 2, 1);
  // Set after build, which recomputes the capacity.
  barracks->total_capacity = 0;
  Thing& t = creature(5, 0, 31, 31);
  EXPECT_EQ(setup_creature_job_in_room(t, barracks), 0);
  EXPECT_EQ(+t.pending_state, 0);

  Room* post = build(kRoomGuardPost, 0, 20, 10, 1, 1);
  game.creature_stats[5].refused_jobs = 512;  // the guard post's job
  game.creature_stats[5].field105 = 7;
  EXPECT_EQ(setup_creature_job_in_room(t, post), 0);
  EXPECT_EQ(+t.state, kStateRefuseJob);
  EXPECT_EQ(pv(person_of(t)->state_timer), 50);
}

TEST_F(RoomWorkTest, ACreatureEntersItsPendingStateInsideItsTargetRoom) {
  Room* prison = build(kRoomPrison, 0, 10, 10, 2, 2);
  // Cell 5 lies in slab 1, far from the prison at slabs 10 and 11.
  Thing& t = creature(5, 1, 5, 5);
  ASSERT_EQ(setup_creature_job_in_room(t, prison), 1);
  // Setting up the job stores the pending state and the target room; the state itself waits until
  // the creature stands in that room.
  EXPECT_EQ(room_work_state_move_check(t), 0);  // still outside
  // The creature is moved directly instead of walking, so the check is tried on position alone.
  move_thing_in_map(t, Coord3d{uint16_t(31 * 256 + 128), uint16_t(31 * 256 + 128), 0});
  EXPECT_EQ(room_work_state_move_check(t), 1);
  EXPECT_EQ(+t.state, kStateArriveAtPrison);
  EXPECT_EQ(idle_state(t), 1);
}

TEST_F(RoomWorkTest, PointSearchesStayInTheRoom) {
  Room* lone = build(kRoomBarracks, 0, 10, 10, 1, 1);
  Room* pair = build(kRoomLair, 0, 20, 10, 2, 1);
  Thing& t = creature(5, 0, 5, 5);
  Coord3d p{};
  // The room's one slab is the slab to avoid, which leaves no point to choose.
  EXPECT_EQ(find_random_point_in_room_avoiding_slab(t, *lone, &p, lone->first_slab), 0);
  // The points are drawn at random, so the draw is repeated to make a stray one likely to show.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(find_random_point_in_room_avoiding_slab(t, *pair, &p, pair->first_slab), 1);
    EXPECT_EQ(room_at_coord(p), pair);
    // Turns the point back into a slab number. Cell 60 in row 30, for example, gives 30 / 3 * 85 +
    // 60 / 3 = 870, the first of the two lair slabs when the list starts in the west.
    EXPECT_NE((p.y >> 8) / 3 * 85 + (p.x >> 8) / 3, pv(pair->first_slab));
    ASSERT_EQ(find_random_point_in_room_for_creature(t, pair, &p), 1);
    EXPECT_EQ(room_at_coord(p), pair);
  }
  // The search without a random draw starts at the slab's first cell, 30, not at its middle cell
  // 31.
  ASSERT_EQ(find_first_point_in_room_for_creature(t, *lone, &p), 1);
  EXPECT_EQ(p.x, 30 * 256 + 128);
  ErrorCapture errors;
  // A zeroed record has no slabs and is not marked in use; one call has to report both and return
  // without a point.
  Room empty{};
  EXPECT_EQ(find_random_point_in_room_for_creature(t, &empty, &p), 0);
  EXPECT_TRUE(errors.saw("Number of slabs for room is zero"));
  EXPECT_TRUE(errors.saw("Room used structure is ZERO"));
}

// ---- selling, splitting, the last slab, bridges ----

TEST_F(RoomWorkTest, SellingTheMiddleOfAOneByThreeRoomLeavesTwoNewRooms) {
  Room* room = build(kRoomLair, 0, 10, 10, 3, 1);
  // Kept by value because the split gives this record up, and the check below needs to know which
  // one it was.
  const uint16_t old_index = room->index;
  // Cell 37 divided by 3 is slab 12, the part that remains east of the sale.
  Thing& worker = creature(5, 0, 37, 31);  // on the east slab
  room->total_capacity = 3;
  ASSERT_EQ(add_creature_to_room(worker, *room), 1);
  delete_room_slab(11, 10, 0);
  EXPECT_EQ(slab_at(11, 10).slab, kClaimed);
  EXPECT_EQ(slab_at(11, 10).room, 0);
  // Both parts are looked up through their slabs, since the pointer from build refers to the
  // record that the split releases.
  Room* west = room_of_slab(10 * 85 + 10);
  Room* east = room_of_slab(10 * 85 + 12);
  ASSERT_NE(west, nullptr);
  ASSERT_NE(east, nullptr);
  EXPECT_NE(west, east);
  EXPECT_EQ(pv(west->slab_count), 1);
  EXPECT_EQ(pv(east->slab_count), 1);
  EXPECT_EQ(game.dungeons[0].room_count_of_kind[kRoomLair], 2);
  EXPECT_FALSE(game.rooms[old_index].flags & kRoomInUse);  // both parts have new records
  EXPECT_EQ(rooms_in_use(), 2);
  EXPECT_EQ(pv(person_of(worker)->work_room), pv(east->index));  // moved with the slab it stands on
  EXPECT_EQ(pv(east->first_creature), pv(worker.index));
}

// Selling the middle column of a 5 x 3 room from the top: the third sale splits it, and
// each part is rebuilt slab by slab; its measures are those of the same slabs built anew.
TEST_F(RoomWorkTest, SplitPartsMeasureAsTheSameSlabsBuiltAfresh) {
  // The defaulted comparison covers each member, so a part passes only when centre, size,
  // efficiency and capacity all agree.
  struct Measures {
    int centre_x, centre_y, slabs, efficiency, capacity;
    bool operator==(const Measures&) const = default;
  };
  // Returns a copy of the numbers, which stays good when SetUp starts the second map. A missing
  // room fails the expectation and yields zeros instead of following a null pointer.
  auto measures = [](int slab) {
    const Room* r = room_of_slab(uint32_t(slab));
    EXPECT_NE(r, nullptr);
    return r ? Measures{r->centre_x, r->centre_y, pv(r->slab_count), pv(r->efficiency), pv(r->total_capacity)}
             : Measures{};
  };
  build(kRoomTraining, 0, 10, 10, 5, 3);
  // After the first two sales the slab at (12, 12) still connects both sides; its own sale leaves
  // two parts of 2 x 3 slabs.
  for (int y = 10; y < 13; ++y) delete_room_slab(12, y, 0);
  const Measures west = measures(10 * 85 + 10), east = measures(10 * 85 + 13);
  EXPECT_EQ(rooms_in_use(), 2);
  EXPECT_EQ(west.slabs, 6);

  SetUp();
  // The sales left claimed floor between the parts, so the comparison map gets the same strip and
  // both parts have equal surroundings.
  fill(12, 10, 1, 3, kClaimed, 0);
  build(kRoomTraining, 0, 10, 10, 2, 3);
  build(kRoomTraining, 0, 13, 10, 2, 3);
  EXPECT_EQ(measures(10 * 85 + 10), west);
  EXPECT_EQ(measures(10 * 85 + 13), east);
}

TEST_F(RoomWorkTest, TheLastSlabFreesTheRecordAndLeavesFloorOrPath) {
  struct Case {
    int to_dug_path, slab_kind, owner;
  };
  // An ordinary sale leaves the owner's claimed floor. A slab destroyed to dug path becomes slab
  // kind 10 with owner 5, the neutral owner.
  for (const Case& c : {Case{0, kClaimed, 0}, Case{1, 10, 5}}) {
    SetUp();
    build(kRoomTemple, 0, 10, 10, 1, 1);
    delete_room_slab(10, 10, c.to_dug_path);
    EXPECT_EQ(slab_at(10, 10).slab, c.slab_kind);
    EXPECT_EQ(slab_owner(slab_at(10, 10)), c.owner);
    EXPECT_EQ(rooms_in_use(), 0);
    EXPECT_EQ(pv(game.dungeons[0].first_room_of_kind[kRoomTemple]), 0);
    EXPECT_EQ(game.dungeons[0].room_count_of_kind[kRoomTemple], 0);
  }
}

// Without a heart or lair to run to, a creature caught in a cave-in walks to an open cell
// of a floor slab near it; with a cave-in on every floor slab around, it stays.
TEST_F(RoomWorkTest, ACaveInSendsACreatureToANearbyFloorSlabWithoutOne) {
  ErrorCapture errors;  // no heart and no lair to flee to is reported
  fill(10, 10, 3, 1, kClaimed, 0);
  // No room is built in this test, so the navigation map that build would have prepared has to be
  // made here before a creature looks for a route.
  init_navigation_map();
  navigation_map_built = 1;
  // Cell 34 is the middle of slab 11, with a floor slab free of cave-ins on either side.
  Thing& caught = creature(5, 0, 34, 31);
  ASSERT_EQ(creature_flee_cave_in(caught), 1);
  EXPECT_EQ(caught.state, kStateMoveToPosition);

  Thing& trapped = creature(5, 0, 31, 31);
  // Remembered so that the failed flight can be shown to leave the state alone as well as
  // returning 0.
  const int state = trapped.state;
  // The three middle cells are 31, 34 and 37 in row 31, one for each floor slab filled above.
  for (int x = 10; x < 13; ++x) {  // a cave-in's element on each slab's middle cell
    Thing& element = raw_thing(kThingEffectElement);
    element.model = 46;
    element.pos = Coord3d{uint16_t((3 * x + 1) * 256 + 128), uint16_t(31 * 256 + 128), 256};
    // Placing comes after the position is set, because the position decides the cell under which
    // the element is filed and later found.
    place_thing_in_mapwho(element);
  }
  EXPECT_EQ(creature_flee_cave_in(trapped), 0);
  EXPECT_EQ(trapped.state, state);
}

TEST_F(RoomWorkTest, SellingABridgeLeavesItsLiquidOwnedByNobody) {
  for (int liquid : {1, 2}) {
    SetUp();
    build(kRoomBridge, 0, 10, 10, 1, 1);
    // The bridge slab's floor variant tells what lies beneath it: 1 turns into slab kind 12 when
    // sold and 2 into 13. It must be set before the sale, which reads it.
    slab_set_floor_variant(slab_at(10, 10), static_cast<uint32_t>(liquid));
    delete_room_slab(10, 10, 0);
    EXPECT_EQ(slab_at(10, 10).slab, liquid == 1 ? 12 : 13);
    EXPECT_EQ(slab_owner(slab_at(10, 10)), 5);
  }
}

TEST_F(RoomWorkTest, ASlabInNoRoomIsRefusedAndChangesNothing) {
  ErrorCapture errors;
  fill(10, 10, 1, 1, kClaimed, 0);
  delete_room_slab(10, 10, 0);
  EXPECT_TRUE(errors.saw("This is not a room slab"));
  EXPECT_EQ(slab_at(10, 10).slab, kClaimed);
}

TEST_F(RoomWorkTest, WithEveryRecordInUseOnlyAJoiningSlabIsBuilt) {
  build(kRoomLair, 0, 10, 10, 1, 1);
  // Marks the unused records as taken too, so no slab can start a new room from here on.
  for (int r = 1; r < kRoomSlots; ++r) game.rooms[r].flags |= kRoomInUse;
  fill(40, 40, 1, 1, kClaimed, 0);
  // Taken after fill, so the comparison covers the refused placement alone.
  const uint16_t area = game.dungeons[0].owned_area;
  // Slab (40, 40) touches no lair and would need a record of its own. The refusal must come before
  // the slab or the owner's area is changed.
  EXPECT_EQ(place_room_slab(0, kRoomLair, 40 * 3 + 1, 40 * 3 + 1), nullptr);
  EXPECT_EQ(slab_at(40, 40).slab, kClaimed);
  EXPECT_EQ(pv(game.dungeons[0].owned_area), area);
  fill(11, 10, 1, 1, kClaimed, 0);
  floor_cells(11, 10);
  // Slab 11 touches the lair on slab 10 and joins its record, so having no free one does not
  // matter.
  Room* joined = place_room_slab(0, kRoomLair, 11 * 3 + 1, 10 * 3 + 1);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(pv(joined->slab_count), 2);
  EXPECT_EQ(pv(game.dungeons[0].room_slabs_built), 1);
}

TEST_F(RoomWorkTest, ASplitWithoutAFreeRecordSellsTheSlabBack) {
  // Sold back as the owner's floor, or as unowned dug path when the slab was destroyed so;
  // a neutral room shows its refund too, with no treasury to take it.
  struct Case {
    int owner;
    int to_dug_path;
  };
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{5, 0}}) {
    SetUp();
    Room* room = build(kRoomLair, c.owner, 10, 10, 3, 1);
    // Marking the records after build leaves the split with nowhere to put either remaining part.
    for (int r = 1; r < kRoomSlots; ++r) game.rooms[r].flags |= kRoomInUse;
    // A slab priced at 300 is refunded at half, 150. The two outer slabs are sold back this way,
    // which makes 300 for an owner with a treasury; the middle slab brings no refund in this call.
    game.game_config.values[kRoomLair] = 300;
    game.players[0].current_camera = 0;  // the refunds are shown near a camera
    // A slab is 3 * 256 = 768 units wide, so the camera is placed over the slab being sold.
    game.players[0].cameras[0].x = 11 * 768;
    game.players[0].cameras[0].y = 10 * 768;
    const int32_t gold = game.dungeons[0].total_gold;
    delete_room_slab(11, 10, c.to_dug_path);
    // The west part joins no room and finds no record; the east part neither.
    EXPECT_EQ(pv(game.dungeons[0].total_gold), c.owner == 0 ? gold + 2 * 150 : gold) << c.owner;
    int refunds = 0;
    // Each refund shows as an effect element of model 41 carrying its amount in its data. Counting
    // those worth 150 proves one for each outer slab, even for the neutral owner whose gold does
    // not change.
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& t = game.things[i];
      refunds += (t.flags & kThingInUse) && t.thing_class == kThingEffectElement && t.model == 41 &&
                 thing_data_u32(t, 0) == 150;
    }
    EXPECT_EQ(refunds, 2) << c.owner << " " << c.to_dug_path;
    // The outer slabs must end up the same as the middle one: the way the first slab was removed
    // carries over to the parts that could not be kept.
    const int floor = c.to_dug_path ? 10 : kClaimed;
    const int owner = c.to_dug_path ? 5 : c.owner;
    for (const int x : {10, 11, 12}) {
      EXPECT_EQ(slab_at(x, 10).slab, floor) << c.to_dug_path << " " << x;
      EXPECT_EQ(slab_owner(slab_at(x, 10)), owner) << c.to_dug_path << " " << x;
    }
    EXPECT_FALSE(room->flags & kRoomInUse);
  }
}

TEST_F(RoomWorkTest, AMergeMovesTheAbsorbedRoomsCreatures) {
  Room* west = build(kRoomBarracks, 0, 10, 10, 1, 1);
  Room* east = build(kRoomBarracks, 0, 12, 10, 1, 1);
  // Both capacities are raised by hand so that the creature fits before the merge and still fits
  // after it.
  west->total_capacity = east->total_capacity = 5;
  Thing& a = creature(5, 0, 31, 31);
  ASSERT_EQ(add_creature_to_room(a, *west), 1);
  // Slab 11 is the gap between the two barracks; building on it connects them and forces the
  // merge.
  fill(11, 10, 1, 1, kClaimed, 0);
  Room* merged = place_room_slab(0, kRoomBarracks, 11 * 3 + 1, 10 * 3 + 1);
  ASSERT_EQ(merged, east);  // east comes before west
  EXPECT_EQ(pv(merged->slab_count), 3);
  // The creature joined the west room, whose record is released, so its work room has to be
  // rewritten to the surviving index.
  EXPECT_EQ(pv(person_of(a)->work_room), pv(merged->index));
  EXPECT_FALSE(west->flags & kRoomInUse);
}

// ---- capture ----

TEST_F(RoomWorkTest, CapturesTakeTheRoomAndItsContents) {
  game.level_values.gold_per_hoard = 250;
  Room* neutral = build(kRoomTreasure, 5, 10, 10, 1, 1);
  Thing& claimer = creature(kDigger, 0, 5, 5);
  // Two steps are needed: the first takes the health from 2 to 1 and leaves the owner, the second
  // brings it to nothing and hands the room over. The health then starts again at 10, the claim
  // health of one slab.
  neutral->health = 2;
  room_claim_step(*neutral, claimer);
  EXPECT_EQ(pv(neutral->health), 1);
  EXPECT_EQ(+neutral->owner, 5);
  room_claim_step(*neutral, claimer);
  EXPECT_EQ(+neutral->owner, 0);
  EXPECT_EQ(pv(game.dungeons[0].first_room_of_kind[kRoomTreasure]), pv(neutral->index));
  EXPECT_EQ(slab_owner(slab_at(10, 10)), 0);
  EXPECT_EQ(pv(neutral->health), 10);
  EXPECT_EQ(event_kind(1), 15);

  Room* enemy = build(kRoomLair, 1, 20, 10, 1, 1);
  // Cell 61 is in slab 20, inside the lair, so the room changes hands with a member of the former
  // owner on its list.
  Thing& sleeper = creature(5, 1, 61, 31);
  enemy->total_capacity = 2;
  add_creature_to_room(sleeper, *enemy);
  enemy->health = 1;
  room_claim_step(*enemy, claimer);
  EXPECT_EQ(+enemy->owner, 0);
  EXPECT_EQ(game.dungeons[1].room_count_of_kind[kRoomLair], 0);
  EXPECT_EQ(game.dungeons[0].room_count_of_kind[kRoomLair], 1);
  // The list is emptied on both sides, the room's head and the creature's own flag; otherwise the
  // new owner's room would still count an enemy as a member.
  EXPECT_EQ(pv(enemy->first_creature), 0);
  EXPECT_FALSE(person_of(sleeper)->person_state_flags & kPersonInRoomList);
  EXPECT_NE(find_event(22, 1), nullptr);
  // Once the claimer's player owns the room, both ways of claiming it decline.
  EXPECT_EQ(claim_enemy_room(*enemy, claimer), 0);  // already its own
  EXPECT_EQ(claim_neutral_room(*enemy, claimer), 0);
}

TEST_F(RoomWorkTest, AWallThatNoLongerTouchesItsOwnersLandIsClaimed) {
  fill(10, 10, 1, 1, 4, 1);        // player 1's wall
  fill(11, 10, 1, 1, kClaimed, 0);  // beside player 0's land only
  fill(20, 10, 1, 1, 4, 1);
  fill(21, 10, 1, 1, kClaimed, 0);
  fill(19, 10, 1, 1, kClaimed, 1);  // still touches player 1's land
  // The coordinates are those of player 0's floor slab, and the walls beside it are examined. The
  // wall at 10 has no player 1 land next to it and changes owner; the one at 20 still has slab 19
  // and keeps its owner.
  claim_neighbour_walls(0, 11, 10);
  claim_neighbour_walls(0, 21, 10);
  EXPECT_EQ(slab_owner(slab_at(10, 10)), 0);
  EXPECT_EQ(slab_owner(slab_at(20, 10)), 1);
}

// ---- storage ----

// A worker that finds a machine walks to it first; only standing at it does it look for
// a place beside it (substate 2).
TEST_F(RoomWorkTest, AWorkshopWorkerWalksToTheMachineItFoundBeforeChoosingAPlace) {
  Room* workshop = build(kWorkshopRoomKind, 0, 10, 10, 3, 1);
  ASSERT_NE(workshop, nullptr);
  workshop->total_capacity = 3;
  ASSERT_NE(create_object(Coord3d{34 * 256 + 128, 31 * 256 + 128, 0}, 26, 0, -1), nullptr);  // a machine
  Thing& worker = creature(18, 0, 37, 31);
  ASSERT_EQ(add_creature_to_room(worker, *workshop), 1);
  RoomWork w;
  // Starts the worker at the step in which it looks for a machine. The working record is a local
  // copy, so it has to be written back before the call and read again after it.
  w.substate = 1;
  set_room_work(*person_of(worker), w);
  creature_manufacturing(worker);
  w = room_work(*person_of(worker));
  // A cell is packed as y * 256 + x, so the machine in column 34 of row 31 gives 7970.
  EXPECT_EQ(w.machine_cell, 31 * 256 + 34);
  EXPECT_EQ(w.substate, 1);  // on its way
  // Puts the worker on the machine's cell instead of running the walk; the next call then finds it
  // has arrived.
  move_thing_in_map(worker, Coord3d{34 * 256 + 128, 31 * 256 + 128, 0});
  creature_manufacturing(worker);
  EXPECT_EQ(room_work(*person_of(worker)).substate, 2);
}

TEST_F(RoomWorkTest, TreasureSlabsHoldTheirLimitAndCountAtMostFour) {
  game.level_values.gold_per_hoard = 250;  // a unit of 450 gold
  Room* room = build(kRoomTreasure, 0, 10, 10, 1, 1);
  room->efficiency = 256;
  room->total_capacity = 5;  // 5 units a slab: 2250 gold
  // The two piles hold 2600 gold, 350 more than the slab may keep. They lie in opposite corners,
  // while the hoard made from them stands on the middle cell.
  add_gold_to_pile_at(2000, Coord3d{uint16_t(30 * 256 + 128), uint16_t(30 * 256 + 128), 0});
  add_gold_to_pile_at(600, Coord3d{uint16_t(32 * 256 + 128), uint16_t(32 * 256 + 128), 0});
  count_treasure_gold(*room);
  Thing* hoard = find_gold_hoard_on_cell(31, 31);
  ASSERT_NE(hoard, nullptr);
  EXPECT_EQ(room_stored_total(*room), thing_gold(*hoard));
  // A hoard at its limit of 2250 is worth 2250 / 450 = 5 units, yet the slab counts as 4.
  EXPECT_EQ(pv(room->used_capacity), std::min(4, thing_gold(*hoard) / 450));
  EXPECT_LE(thing_gold(*hoard), 2250);
  room->total_capacity = 1;  // the limit falls to 450: the excess drops as a pile
  count_treasure_gold(*room);
  EXPECT_EQ(thing_gold(*find_gold_hoard_on_cell(31, 31)), 450);
  EXPECT_EQ(room_stored_total(*room), 450);

  // In a neutral treasure room the recount makes no hoard of the loose gold.
  Room* neutral = build(kRoomTreasure, 5, 20, 10, 1, 1);
  neutral->total_capacity = 5;
  add_gold_to_pile_at(100, Coord3d{uint16_t(60 * 256 + 128), uint16_t(30 * 256 + 128), 0});
  count_treasure_gold(*neutral);
  EXPECT_EQ(find_gold_hoard_on_cell(61, 31), nullptr);
}

TEST_F(RoomWorkTest, AGoldCarrierGoesToTheFirstSlabWithSpaceFromTheDrawnOne) {
  game.level_values.gold_per_hoard = 250;  // a unit of 450 gold
  Room* room = build(kRoomTreasure, 0, 10, 10, 3, 1);
  // Three units over three slabs leave one unit, 450 gold, for each, so the hoard below fills the
  // middle slab completely.
  room->total_capacity = 3;  // 450 gold a slab
  // Slabs in list order: 10, 11, 12; the middle one is full.
  create_gold_hoard(*room, Coord3d{uint16_t(34 * 256 + 128), uint16_t(31 * 256 + 128), 256}, 450);
  ASSERT_NE(find_gold_hoard_on_cell(34, 31), nullptr);
  std::vector<int> first_slab_x;
  // The comma expression stores the slab's x and returns true, which keeps the walk going to the
  // next slab. The order is checked because the expected slabs below depend on it.
  for_each_room_slab(*room, [&](uint32_t slab) { return first_slab_x.push_back(slab_number_x(slab)), true; });
  ASSERT_EQ(first_slab_x, (std::vector<int>{10, 11, 12}));
  for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
    Thing& imp = creature(kDigger, 0, 31, 31);
    // Seeded after the digger is created, so that its creation cannot shift the draw. The first
    // draw reveals r, and setting the seed again makes the search draw the same number.
    game.game_seed = seed;
    const int r = int(game_random(3));
    game.game_seed = seed;
    ASSERT_EQ(find_treasure_slab_with_space(imp, *room), 1);
    // From position r the first slab with space; the full middle slab passes to the east one.
    const int expected_slab_x = r == 0 ? 10 : 12;
    EXPECT_EQ(pv(person_of(imp)->move_target.x >> 8), expected_slab_x * 3 + 1) << "r " << r;
    // Removed so that no digger is left over for the next seed.
    delete_thing(imp);
  }
}

TEST_F(RoomWorkTest, BooksBeyondCapacityAreLostAndBooksInWallsReplaced) {
  Room* room = build(kRoomResearch, 0, 10, 10, 2, 2);
  room->total_capacity = 20;
  // Eleven books standing in a cell that is no longer floor.
  map_set_column_index(map_element_at(30, 30), 0);
  // Eleven is one more than a recount can reposition, so one book is lost although the room has
  // space for 20.
  for (int i = 0; i < 11; ++i)
    create_object(Coord3d{uint16_t(30 * 256 + 128), uint16_t(30 * 256 + 128), 0}, 11, 0, -1);
  ErrorCapture errors;
  count_research_books(*room);
  EXPECT_TRUE(errors.saw("BLOODY HELL >10 SPELLS TO REPOSITION!!!"));
  EXPECT_EQ(room_stored_total(*room), 10);
  EXPECT_EQ(pv(room->used_capacity), 10);

  room->total_capacity = 4;  // the room shrinks: six books go
  count_research_books(*room);
  EXPECT_EQ(room_stored_total(*room), 4);
  int books = 0;
  // Adds one for each cell that holds a book, however many lie there. Four therefore also shows
  // that the remaining books stand on separate cells.
  for (int y = 30; y < 36; ++y)
    for (int x = 30; x < 36; ++x) books += find_thing_on_cell(kThingObject, 11, x, y) ? 1 : 0;
  EXPECT_EQ(books, 4);
}

// Things left in a wall at the end of the walk are placed by a second pass; what the
// first pass counted on the floor is not counted again, nor dropped as beyond capacity.
TEST_F(RoomWorkTest, ASecondRecountPassPlacesWhatIsLeftWithoutCountingTwice) {
  struct Case {
    int kind, model;
  };
  for (const Case c : {Case{kRoomResearch, 11}, Case{kRoomHatchery, 10}}) {
    SetUp();
    Room* room = build(c.kind, 0, 10, 10, 1, 1);
    room->total_capacity = 20;
    // Cells 30..32 x 30..32 in walk order; the last one becomes a wall holding two things.
    map_set_column_index(map_element_at(32, 32), 0);
    map_element_at(32, 32).flags |= kCellSolid;
    // An ASSERT inside the lambda leaves just the lambda, so a failed creation is recorded while
    // the test itself goes on.
    auto put = [&](int cx, int cy) {
      Thing* t = create_object(Coord3d{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), 256}, uint16_t(c.model), 0, -1);
      ASSERT_NE(t, nullptr);
      if (c.model == 10) set_thing_data_u16(*t, 0, 0xFFFF);  // a chicken counted in its hatchery
    };
    // Fills (30, 30), (31, 30), (32, 30) and (30, 31). With the two things in the wall cell that
    // makes six, all of which fit into the capacity of 20.
    for (int i = 0; i < 4; ++i) put(30 + i % 3, 30 + i / 3);  // cells 0 to 3
    put(32, 32);
    put(32, 32);
    room->total_capacity = 20;
    if (c.kind == kRoomResearch) count_research_books(*room);
    else count_hatchery_food(*room);
    int things = 0;
    for (int y = 30; y < 33; ++y)
      for (int x = 30; x < 33; ++x)
        for_each_thing_on_cell(x, y, [&](Thing& t) { return things += t.thing_class == kThingObject && t.model == c.model, true; });
    EXPECT_EQ(things, 6) << c.kind;
    // Counting the four floor things again in the second pass would give 10 here instead of 6.
    EXPECT_EQ(pv(room->used_capacity), 6) << c.kind;
    if (c.kind == kRoomResearch) EXPECT_EQ(room_stored_total(*room), 6);
  }
}

// ---- utilities ----

TEST_F(RoomWorkTest, WorkBonusesAndRoomNeed) {
  Thing& t = creature(5, 0, 5, 5);
  person_of(t)->spell_flags |= 0x02;
  game.dungeons[0].obey_start_turn = 1;
  // The value is doubled to 200 and then raised by a fifth, which gives 240.
  EXPECT_EQ(scale_creature_value(t, 100), 240);
  // Haste adds a third between those two steps. Each step drops its fraction: 200 becomes 266, and
  // 266 becomes 319, where rounding at the end alone would give 320.
  person_of(t)->slap_haste_turns = 3;
  EXPECT_EQ(scale_creature_value(t, 100), 319);  // 200, 266, 319

  build(kRoomTraining, 0, 10, 10, 3, 3);
  game.dungeons[0].creatures_of_kind[5] = 2;
  EXPECT_EQ(room_need_score(kRoomTraining, 0, 5), 1);
  EXPECT_EQ(room_need_score(kRoomTreasure, 0, 5), 0);
  EXPECT_EQ(room_need_score(kRoomLair, 0, 5), -2);
  // Kind 17 is past the last room kind and scores 0 instead of reading beyond the tables.
  EXPECT_EQ(room_need_score(17, 0, 5), 0);
  Room* training = first_player_room_of_kind(0, kRoomTraining);
  // Seen from the map's origin the room lies as far down as across, and the result equals the
  // distance along one axis, so the two are neither added nor combined into a diagonal.
  EXPECT_EQ(distance_to_room(Coord3d{0, 0, 0}, *training), pv(training->centre_x) * 256);
}

TEST_F(RoomWorkTest, UpdateRoomsCountsRoomsAndSparklesCircleTheBorder) {
  build(kRoomTraining, 0, 10, 10, 2, 2);
  build(kRoomEntrance, 0, 20, 10, 1, 1);
  build(kRoomHeart, 0, 30, 10, 1, 1);
  Room* lair = build(kRoomLair, 0, 40, 10, 2, 2);
  game.header.flags13 |= kRoomSparklesOn;
  update_rooms();
  // Four rooms exist, but the entrance and the heart are left out of the total.
  EXPECT_EQ(game.dungeons[0].room_total, 2);
  // Around a 2 x 2 room: a slab and a corner each take three turns.
  const uint16_t start = lair->sparkle_slab;
  std::vector<uint16_t> seen;
  // Four slabs and four corners at three turns each make 24 turns, after which the sparkle is back
  // where it started.
  for (int turn = 0; turn < 24; ++turn) {
    update_rooms();
    seen.push_back(pv(lair->sparkle_slab));
  }
  EXPECT_EQ(pv(lair->sparkle_slab), start);
  for (uint16_t s : seen) EXPECT_EQ(game.slab_map[s].room, pv(lair->index));
  int x = 0, y = 0;
  EXPECT_EQ(room_centre_cell(lair->index, &x, &y), 1);
  EXPECT_EQ(x, lair->centre_x);
  EXPECT_EQ(room_centre_cell(200, &x, &y), 0);
  EXPECT_EQ(room_centre_cell(-3, &x, &y), 0);
}

TEST_F(RoomWorkTest, TheLoadCheckRefusesRoomBytesOutOfRange) {
  // The damage functions capture nothing and so convert to plain function pointers. Each writes
  // one value just past its range, such as kRoomSlots for a room number or 6 for an owner, where 5
  // is the last valid one.
  struct Case {
    const char* what;
    void (*damage)();
  };
  const Case cases[] = {
      {"room kind", [] { game.rooms[1].kind = 17; }},
      {"room owner", [] { game.rooms[1].owner = 6; }},
      {"first slab", [] { game.rooms[1].first_slab = kSlabCount; }},
      {"first creature", [] { game.rooms[1].first_creature = kThingSlots; }},
      {"slab's room", [] { slab_at(3, 3).room = kRoomSlots; }},
      {"slab link", [] { slab_at(3, 3).next_slab = kSlabCount; }},
      {"work room", [] { game.persons[1].work_room = kRoomSlots; }},
      {"creature list link", [] { game.persons[1].room_next = kThingSlots; }},
      {"entrance list head", [] { game.level_values.entrance_head = kRoomSlots; }},
  };
  for (const Case& c : cases) {
    SetUp();
    build(kRoomLair, 0, 10, 10, 2, 1);
    game.persons[1].work_room = kWorkRoomPending;  // pending is in range
    // Checked before the damage too, so the refusal that follows can be due to the one changed
    // value alone.
    EXPECT_EQ(game_structure_indices_valid(), 1) << c.what;
    c.damage();
    EXPECT_EQ(game_structure_indices_valid(), 0) << c.what;
  }
}

TEST_F(RoomWorkTest, SellingASlabKeepsTheBooksTheRestOfTheRoomHolds) {
  // The walls are laid over the whole 5 x 5 block first, and build then replaces the inner 3 x 3.
  fill(9, 9, 5, 5, 4, 0);  // own walls around a 3 x 3 library
  Room* room = build(kRoomResearch, 0, 10, 10, 3, 3);
  // Cells 33 and 34 belong to slab 11, so neither book stands on slab 10, which is sold below.
  for (int x : {33, 34}) create_object(Coord3d{uint16_t(x * 256 + 128), uint16_t(30 * 256 + 128), 0}, 12, 0, -1);
  count_research_books(*room);
  ASSERT_EQ(room_stored_total(*room), 2);
  delete_room_slab(10, 10, 0);  // the first slab: the rest is rebuilt slab by slab
  // Looked up through a slab that remains, since the rebuilt rest may be held by another record
  // than the one build returned.
  Room* rest = room_of_slab(10 * 85 + 11);
  ASSERT_NE(rest, nullptr);
  // With less space than two books the room could rightly lose one, and the checks below would
  // prove nothing.
  ASSERT_GE(pv(rest->total_capacity), 2);
  EXPECT_EQ(room_stored_total(*rest), 2);
  // The books must be on the very cells where they were created, not merely somewhere in the room.
  EXPECT_NE(find_thing_on_cell(kThingObject, 12, 33, 30), nullptr);
  EXPECT_NE(find_thing_on_cell(kThingObject, 12, 34, 30), nullptr);
}


// The last slab of a library sold: its book has no other place in that room, so it moves
// to another library of the owner with space and is counted there.
TEST_F(RoomWorkTest, SellingALoneLibrarySlabMovesItsBookToAnotherLibrary) {
  // The block covers slabs 9 to 15; the libraries take 10 and 12 to 14, and the wall at 11 keeps
  // them from joining.
  fill(9, 9, 7, 3, 4, 0);  // own walls around two libraries a wall apart
  Room* lone = build(kRoomResearch, 0, 10, 10, 1, 1);
  Room* other = build(kRoomResearch, 0, 12, 10, 3, 1);
  ASSERT_NE(lone, other);
  Thing* book = create_object(Coord3d{uint16_t(31 * 256 + 128), uint16_t(31 * 256 + 128), 0}, 12, 0, -1);
  ASSERT_NE(book, nullptr);
  // The book is found again by its index after the sale, and its class is checked then, so a slot
  // that was emptied in the meantime would be noticed.
  const uint16_t index = book->index;
  count_research_books(*lone);
  ASSERT_EQ(room_stored_total(*lone), 1);
  // The other library needs a free place, or the book would have nowhere to go.
  ASSERT_GE(pv(other->total_capacity), 1);
  delete_room_slab(10, 10, 0);
  const Thing* moved = thing_get(index);
  ASSERT_NE(moved, nullptr);
  ASSERT_EQ(+moved->thing_class, kThingObject);
  EXPECT_EQ(room_at_coord(moved->pos), other);
  EXPECT_EQ(room_stored_total(*other), 1);
}

}  // namespace
