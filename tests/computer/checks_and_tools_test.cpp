// Computer checks, events and tools: when checks and events run, the sight of evil's
// limits, the wait for a bridge and room places that keep clear of planned rooms.
#include <cstdlib>
#include <string>
#include <vector>

#include "computer/compevnt.h"
#include "computer/comptask.h"
#include "computer/comptool.h"
#include "computer/compturn.h"
#include "computer/computer_processes.h"
#include "computer_fixture.h"
#include "rooms/MAGIC.h"

namespace {

constexpr int kHatesCheck = 0;  // type 0's first check: period 400, first last-run 1600

TEST_F(ComputerTest, ChecksRunAfterTheirPeriodAndOnlyWhileAnActionIsLeft) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerCheck& hates = c.checks[kHatesCheck];
  ASSERT_EQ(hates.last_run_turn, 1600);
  struct Case {
    const char* what;
    uint32_t turn;
    int actions;
    int32_t last_run;  // afterwards
  } cases[] = {
      {"turn 2000: the period has not passed", 2000, 1, 1600},
      {"turn 2001 without an action left: nothing runs", 2001, 0, 1600},
      {"turn 2001: runs and is stamped", 2001, 1, 2001},
      {"turn 2401: not yet again", 2401, 1, 2001},
  };
  for (const Case& k : cases) {
    game.game_turn = k.turn;
    c.actions_left = k.actions;
    computer_process_checks(c);
    EXPECT_EQ(hates.last_run_turn, k.last_run) << k.what;
  }
}

// A dungeon event is reacted to when its lifetime has run down to the row's value:
// five turns after the event for the kinds whose lifetime starts at 1,200.
TEST_F(ComputerTest, AFullTreasureRoomReEnablesItsProcessFiveTurnsAfterTheEvent) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& treasure = c.processes[0];
  Event& e = game.events[1];
  e = Event{};
  e.flags = 1;
  e.player = 0;
  e.kind = 11;  // treasure room full
  for (int32_t lifetime : {1199, 1196, 1195}) {
    treasure.flags = kProcessDone;
    e.lifetime = lifetime;
    c.actions_left = 1;
    computer_process_events(c);
    EXPECT_EQ(treasure.flags & kProcessDone, lifetime == 1195 ? 0u : kProcessDone) << lifetime;
  }
}

TEST_F(ComputerTest, SightOfEvilCastsAtMostItsCountAndNeverOnItsOwnLand) {
  gaoler(0);
  map({"#####", "#####", "#####", "#####", "####c"}, {"", "", "", "", "    0"});  // slab (4, 4) is its own
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& sight = c.processes[8];
  ASSERT_EQ(sight.handler[kHandlerSetup], uint32_t{kFamilySight});
  sight.param[1] = 2;  // two casts
  EXPECT_EQ(family_handler(kFamilySight, kHandlerSetup, c, sight), 1);
  EXPECT_EQ(family_handler(kFamilySight, kHandlerSetup, c, sight), 1);
  EXPECT_EQ(family_handler(kFamilySight, kHandlerSetup, c, sight), 0);
  EXPECT_EQ(sight.flags & kProcessFinished, kProcessFinished);
  // Every spot seen but the first, which lies on its own land: it is passed over and
  // the process gives up without a cast.
  for (uint8_t& bits : c.sight_visited) bits = 0xFF;
  c.sight_visited[0] = 0xFE;
  c.actions_left = 1;
  EXPECT_EQ(family_handler(kFamilySight, kHandlerTask, c, sight), 3);
  EXPECT_EQ(sight.flags & kProcessGivenUp, kProcessGivenUp);
  EXPECT_EQ(c.sight_visited[0], 0xFF);
  EXPECT_EQ(c.actions_left, 1);
}

// The sight of evil is cast again once the last one has closed: what tells that it is
// still open is its object, not the turn it was cast, which stays after it closes.
TEST_F(ComputerTest, SightOfEvilWaitsOnlyWhileItsLastSightIsOpen) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& sight = c.processes[8];
  ASSERT_EQ(sight.handler[kHandlerCheck], uint32_t{kFamilySight});
  Dungeon& d = computer_dungeon(c);
  d.power_allowed[kPowerSight] = 1;
  d.power_count[kPowerSight] = 1;
  d.total_gold = 1000000;
  game.game_turn = sight.param[2] + 100;
  d.sight_start_turn = sight.param[2];  // cast once before
  for (const auto& [thing, answer] : {std::pair{0, 1}, std::pair{7, 4}}) {
    d.sight_thing = static_cast<uint16_t>(thing);
    EXPECT_EQ(family_handler(kFamilySight, kHandlerCheck, c, sight), answer) << "sight thing " << thing;
  }
}

// A dig that met water waits until it can bridge the slab next to it, then carries on
// as the kind it was.
TEST_F(ComputerTest, ADigWaitingForABridgeBuildsItAndGoesBackToItsKind) {
  gaoler(0);
  map({"######", "#cc~.#", "######"}, {"", " 00", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  ComputerTask* t = create_task(c, false);
  t->kind = CTT_WAIT_FOR_BRIDGE;
  t->return_kind = CTT_DIG_TO_NEUTRAL;
  start_route(t->route, CellPos{6, 3}, CellPos{12, 3});
  d.room_researchable[15] = d.room_available[15] = 1;
  reinterpret_cast<uint8_t*>(&game.game_config.values[15])[0] = 50;  // a bridge slab costs 50
  d.total_gold = d.reserve_gold = 0;
  c.actions_left = 1;
  process_tasks(c);
  EXPECT_EQ(t->kind, CTT_WAIT_FOR_BRIDGE);  // cannot pay for the bridge yet
  EXPECT_EQ(pv(slab_at(3, 1).slab), kSlabWater);
  d.total_gold = d.reserve_gold = 100000;
  c.actions_left = 1;
  process_tasks(c);
  EXPECT_EQ(t->kind, CTT_DIG_TO_NEUTRAL);
  EXPECT_EQ(pv(slab_at(3, 1).slab), 51);  // a bridge over the water
  EXPECT_EQ(c.actions_left, 0);
}

// Neutral floor seen by a sight of evil is remembered (earth and water are not); the
// neutral-places check digs toward the place closest to one of its rooms, from that
// room, and forgets the place.
TEST_F(ComputerTest, NeutralPlacesSeenAreDugToFromTheNearestRoom) {
  gaoler(0);
  map({"############", "#.._..~..._#", "#..........#", "############"});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  auto own_room = [](int kind, int sx, int sy) {
    Room* r = alloc_room();
    r->owner = 0;
    r->kind = static_cast<uint8_t>(kind);
    r->centre_x = static_cast<uint16_t>(sx * 3 + 1);
    r->centre_y = static_cast<uint16_t>(sy * 3 + 1);
    game.dungeons[0].first_room_of_kind[kind] = r->index;
  };
  own_room(7, 1, 1);   // six cells from the path at slab (3, 1)
  own_room(14, 10, 2);  // three cells from the path at slab (10, 1)
  EXPECT_EQ(computer_remember_enemy_places(c, 19, 4, 3), 0);  // the water at slab (6, 1)
  EXPECT_EQ(computer_remember_enemy_places(c, 10, 4, 3), 1 << 5);
  EXPECT_EQ(computer_remember_enemy_places(c, 31, 4, 3), 1 << 5);
  EXPECT_EQ(c.neutral.next_place, 2);

  ComputerCheck* neutral = nullptr;
  for (ComputerCheck& k : c.checks) {
    if (k.flags & kCheckListEnd) break;
    if (std::string(kCheckNameRows[k.name - 1]) == "CHECK FOR NEUTRAL PLACES") neutral = &k;
    else k.flags |= kCheckOff;
  }
  ASSERT_NE(neutral, nullptr);
  const int32_t due = static_cast<int32_t>(game.game_turn) - neutral->period - 1;
  neutral->last_run_turn = due;
  c.actions_left = 1;
  computer_process_checks(c);
  ComputerTask* t = computer_find_task(c, CTT_DIG_TO_NEUTRAL);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pv(t->route.pos_x), 30);
  EXPECT_EQ(pv(t->route.pos_y), 6);
  EXPECT_EQ(pv(t->route.target_x), 30);
  EXPECT_EQ(pv(t->route.target_y), 3);
  EXPECT_EQ(pv(c.neutral.places[1].x), 0);      // forgotten
  EXPECT_EQ(pv(c.neutral.places[0].x), 10 << 8);  // still there for the next run
  // With no place left, the check makes no task.
  end_task(c, *t);
  c.neutral.places[0] = Coord3d{};
  neutral->last_run_turn = due;
  computer_process_checks(c);
  EXPECT_EQ(computer_find_task(c, CTT_DIG_TO_NEUTRAL), nullptr);
}

// A sight of evil remembers neutral floor but neither neutral water nor lava; a walker's
// slab steps wade through water and stop at lava that would burn it, which a flier and a
// creature that lava does not hurt cross.
TEST_F(ComputerTest, LavaAndWaterAreToldApartByTheSightOfEvilAndTheSlabSteps) {
  gaoler(0);
  struct Case {
    char liquid;
    bool remembered;
    bool walker_reaches, flier_reaches, fireproof_reaches;
  } cases[] = {
      {'_', true, true, true, true},    // dug floor
      {'~', false, true, true, true},   // water
      {'=', false, false, true, true},  // lava
  };
  struct Walker {
    const char* what;
    bool flies;
    int lava_damage;
  } walkers[] = {{"walker", false, 4}, {"flier", true, 4}, {"fireproof", false, 0}};
  for (const Case& k : cases) {
    map({"#######", std::string("#__") + k.liquid + "__#", "#######"});
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    EXPECT_EQ(computer_remember_enemy_places(c, 10, 4, 2), k.remembered ? 1 << kNeutralPlayer : 0) << k.liquid;

    Thing walker{};
    walker.pos = Coord3d{1 * 768 + 384, 1 * 768 + 384, 0};
    walker.model = 10;
    const Coord3d target{5 * 768 + 384, 1 * 768 + 384, 0};
    const bool reaches[3] = {k.walker_reaches, k.flier_reaches, k.fireproof_reaches};
    for (int w = 0; w < 3; ++w) {
      game.creature_stats[walker.model].flies = walkers[w].flies;
      game.creature_stats[walker.model].lava_damage = static_cast<int16_t>(walkers[w].lava_damage);
      EXPECT_EQ(count_slab_steps_to_target(walker, target, 8) > 0, reaches[w]) << k.liquid << " " << walkers[w].what;
    }
  }
}

// Slab steps pass the creature's own door and stop at anyone else's.
TEST_F(ComputerTest, SlabStepsPassOnlyTheCreaturesOwnDoors) {
  struct Case {
    const char* owners;
    bool reaches;
  } cases[] = {{"   0", true}, {"   1", false}, {"", false}};
  for (const Case& k : cases) {
    map({"#######", "#__D__#", "#######"}, {"", k.owners, ""});
    Thing walker{};
    walker.owner = 0;
    walker.pos = Coord3d{1 * 768 + 384, 1 * 768 + 384, 0};
    walker.model = 10;
    const Coord3d target{5 * 768 + 384, 1 * 768 + 384, 0};
    EXPECT_EQ(count_slab_steps_to_target(walker, target, 8) > 0, k.reaches) << "door owners \"" << k.owners << "\"";
  }
}

// Where no place can be dug out whole, a room may be planned over open floor, a rival's
// claimed floor too, but never over what is built on already, such as bridges.
TEST_F(ComputerTest, RoomPlacesOverOpenFloorButNotOverBridges) {
  struct Case {
    const char* what;
    char floor;
    char owner;
    bool placed;
  } cases[] = {{"unclaimed floor", '_', ' ', true}, {"a rival's claimed floor", 'c', '1', true}, {"bridges", 'B', ' ', false}};
  for (const Case& k : cases) {
    gaoler(0);
    std::vector<std::string> rows(20, std::string(20, k.floor)), owners(20, std::string(20, k.owner));
    for (int y = 9; y <= 11; ++y) {
      rows[y].replace(9, 3, "HHH");
      owners[y].replace(9, 3, "000");
    }
    map(rows, owners);
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    heart_room_around(10, 10);
    EXPECT_EQ(computer_find_room_place(c, 3, 3, 3, 0) != nullptr, k.placed) << k.what;
  }
}

TEST_F(ComputerTest, RoomPlacesKeepClearOfPlannedRooms) {
  gaoler(0);
  std::vector<std::string> rows(30, std::string(30, '.'));
  rows[15].replace(14, 3, "HHH");
  rows[14].replace(14, 3, "HHH");
  rows[16].replace(14, 3, "HHH");
  map(rows);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  heart_room_around(15, 15);
  std::vector<ComputerTask*> planned;
  for (int i = 0; i < 4; ++i) {
    ComputerTask* t = computer_find_room_place(c, 3, 3, 3, 0);
    ASSERT_NE(t, nullptr) << i;
    planned.push_back(t);
  }
  // Each plan's square (its side × 3 + 3 cells) overlaps no other.
  for (size_t i = 0; i < planned.size(); ++i)
    for (size_t j = i + 1; j < planned.size(); ++j) {
      const int dx = std::abs((planned[i]->place.x >> 8) - (planned[j]->place.x >> 8));
      const int dy = std::abs((planned[i]->place.y >> 8) - (planned[j]->place.y >> 8));
      EXPECT_TRUE(dx >= 12 || dy >= 12) << i << " and " << j;
    }
}

// A planned place is kept at its slab's corner and a new one at its slab's centre; their
// squares (larger side x 3 + 3 cells) meet or keep apart by where the rooms really lie.
TEST_F(ComputerTest, APlannedRoomsSquareIsComparedFromItsSlabsCentre) {
  struct Case {
    const char* what;
    int planned_slab, planned_side, new_slab, new_side;
    bool clear;
  } cases[] = {
      {"9 and 12 cells, centres 9 apart: one column shared", 10, 2, 13, 3, false},
      {"12 and 12 cells, centres 12 apart: side by side", 14, 3, 10, 3, true},
      {"9 and 9 cells, centres 9 apart: side by side", 10, 2, 13, 2, true},
      {"9 and 9 cells, centres 6 apart", 13, 2, 11, 2, false},
  };
  for (const Case& k : cases) {
    gaoler(0);
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    ComputerTask* t = create_task(c, false);
    ASSERT_NE(t, nullptr);
    t->kind = CTT_DIG_ROOM_PASSAGE;
    t->flags |= kTaskPlannedRoom;
    t->width = t->height = static_cast<uint8_t>(k.planned_side);
    t->place = Coord3d{static_cast<uint16_t>((k.planned_slab * 3) << 8), static_cast<uint16_t>((20 * 3) << 8), 0};
    const CellPos at{k.new_slab * 3 + 1, 20 * 3 + 1};
    EXPECT_EQ(computer_room_place_clear(c, at, k.new_side, k.new_side), k.clear) << k.what;
  }
}

std::vector<CellPos> spiral_asked;
CellPos spiral_stop{-1, -1};
int spiral_answer = 0;
int spiral_probe(int, CellPos cell) {
  spiral_asked.push_back(cell);
  return cell.x == spiral_stop.x && cell.y == spiral_stop.y ? spiral_answer : 0;
}

// From the map's corner the spiral's cells off the map are walked past, not asked about,
// and still count among the cells walked.
TEST_F(ComputerTest, TheSpiralWalksPastCellsOffTheMap) {
  struct Case {
    const char* what;
    CellPos stop;
    int answer, result;
    CellPos at;
  } cases[] = {
      {"no answer: all nine walked", {-1, -1}, 0, 9, {253, 1}},
      {"-1 at the eighth cell", {250, 1}, -1, -8, {250, 1}},
      {"1 at the seventh cell", {250, 4}, 1, 7, {250, 4}},
  };
  for (const Case& k : cases) {
    spiral_asked.clear();
    spiral_stop = k.stop;
    spiral_answer = k.answer;
    CellPos pos{253, 1};
    EXPECT_EQ(computer_spiral_search(pos, 0, 9, spiral_probe), k.result) << k.what;
    EXPECT_EQ(pos.x, k.at.x) << k.what;
    EXPECT_EQ(pos.y, k.at.y) << k.what;
    for (const CellPos& cell : spiral_asked) EXPECT_TRUE(cell.x >= 0 && cell.y >= 0 && cell.x <= 254 && cell.y <= 254);
  }
  spiral_stop = CellPos{-1, -1};
  spiral_asked.clear();
  CellPos pos{253, 1};
  computer_spiral_search(pos, 0, 9, spiral_probe);
  EXPECT_EQ(spiral_asked.size(), 4u);
}

// A lair is sized for one and a half times the creature limit however large the limit.
TEST_F(ComputerTest, ALairIsSizedForTheWholeCreatureLimit) {
  gaoler(0);
  std::vector<std::string> rows(60, std::string(60, '_'));
  for (int y = 29; y <= 31; ++y) rows[y].replace(29, 3, "HHH");
  map(rows);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  heart_room_around(30, 30);
  game.dungeons[0].max_creatures = 200;  // 300 places: 17 x 17 + 1
  ComputerTask* t = computer_find_room_place(c, kRoomLair, 3, 3, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 18);
  EXPECT_EQ(t->height, 18);
}

// Water ahead stops a route for a bridge only while bridges may be had and are had now.
TEST_F(ComputerTest, WaterWaitsForABridgeOnlyWhenBridgesCanBeAndAreAvailable) {
  struct Case {
    uint8_t researchable, available;
    bool waits;
  } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& k : cases) {
    gaoler(0);
    map({"######", "#cc~.#", "######"}, {"", " 00", ""});
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    game.dungeons[0].room_researchable[15] = k.researchable;
    game.dungeons[0].room_available[15] = k.available;
    DigRoute r{};
    start_route(r, CellPos{6, 3}, CellPos{12, 3});
    EXPECT_EQ(computer_process_dig(c, r, true, 0) == kDigBridge, k.waits)
        << int{k.researchable} << " " << int{k.available};
  }
}

// A route stopped by rock whose only way along the wall is over water waits for a bridge
// there when one can be built, and fails when none can.
TEST_F(ComputerTest, TheFirstStepAlongAWallOntoWaterWaitsForABridge) {
  for (const bool bridges : {true, false}) {
    gaoler(0);
    map({"######", "#c#_.#", "#~####", "######"}, {"", " 0", "", ""});
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    game.dungeons[0].room_researchable[15] = game.dungeons[0].room_available[15] = bridges ? 1 : 0;
    DigRoute r{};
    start_route(r, CellPos{4, 4}, CellPos{13, 4});
    EXPECT_EQ(computer_process_dig(c, r, true, 0), bridges ? kDigBridge : kDigFailed) << bridges;
  }
}

}  // namespace
