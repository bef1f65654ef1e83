// Computer processes, tasks and the gold analysis: the choice rule, the room shrink,
// the task pool and list walk, and the gold areas.
#include <cstring>

#include "computer/comptask.h"
#include "computer/comptool.h"
#include "computer/compturn.h"
#include "computer/computer_processes.h"
#include "computer/gold_lookup.h"
#include "computer_fixture.h"
#include "creatures/imp_tasks.h"
#include "creatures/imptool.h"

namespace {

// A computer whose list holds plain build-room copies with the given priorities.
Computer& computer_with(std::initializer_list<int> priorities) {
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  int slot = 0;
  for (int prio : priorities) {
    ComputerProcess& p = c.processes[slot++];
    p = ComputerProcess{};
    p.priority = prio;
    for (int i = 0; i < 5; ++i) p.handler[i] = kFamilyBuildRoom;
  }
  c.processes[slot] = ComputerProcess{};
  c.processes[slot].flags = kProcessListEnd;
  return c;
}

TEST_F(ComputerTest, ChoosingByPriorityWaitAndFailure) {
  struct Row {
    int32_t waiting, failed;
    uint32_t flags;
  };
  struct Case {
    const char* what;
    int prios[3];
    Row rows[3];
    int expected;  // slot, -1 none
  } cases[] = {
      {"equal priority: the first", {0, 0, 0}, {}, 0},
      {"higher priority", {0, 10, 0}, {}, 1},
      {"done and given up are skipped", {10, 5, 0}, {{0, 0, kProcessDone}, {0, 0, kProcessGivenUp}, {}}, 2},
      {"waited 100 turns only: skipped", {0, 0, 0}, {{900, 0, 0}, {0, 900, 0}, {0, 900, 0}}, -1},
      {"waited 101 turns, same priority: the fresh one", {0, 0, 0}, {{899, 0, 0}, {}, {}}, 1},
      {"waited, higher priority than the fresh", {5, 0, 0}, {{899, 0, 0}, {}, {}}, 0},
      {"failed 151 turns ago, higher priority", {0, 3, 0}, {{}, {0, 849, 0}, {}}, 1},
      {"failed 150 turns ago: not yet", {0, 3, 0}, {{}, {0, 850, 0}, {}}, 0},
      {"only a waiting one", {0, 0, 0}, {{899, 0, 0}, {0, 0, kProcessDone}, {0, 0, kProcessRunning}}, 0},
  };
  for (const Case& k : cases) {
    Computer& c = computer_with({k.prios[0], k.prios[1], k.prios[2]});
    for (int i = 0; i < 3; ++i) {
      c.processes[i].waiting_turn = k.rows[i].waiting;
      c.processes[i].failed_turn = k.rows[i].failed;
      c.processes[i].flags = k.rows[i].flags;
    }
    const ComputerProcess* p = computer_choose_process(c);
    EXPECT_EQ(p ? process_slot(c, *p) : -1, k.expected) << k.what;
  }
}

TEST_F(ComputerTest, RoomThatFindsNoPlaceShrinksToTwoByTwoThenFails) {
  gaoler(0);
  map({"###", "#H#", "###"}, {"", " 0", ""});  // no room can be placed anywhere
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& p = c.processes[0];  // the 5x5 treasure room
  const int expected[][2] = {{5, 4}, {4, 4}, {4, 3}, {3, 3}, {3, 2}, {2, 2}};
  for (const auto& size : expected) {
    EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerSetup, c, p), 2);
    EXPECT_EQ(pv(p.param[0]), size[0]);
    EXPECT_EQ(pv(p.param[1]), size[1]);
  }
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerSetup, c, p), 0);
  EXPECT_EQ(pv(c.first_task), 0);
}

TEST_F(ComputerTest, RoomChecksFollowAvailabilityCapacityAndTheHatchery) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  ComputerProcess& treasure = c.processes[0];
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerCheck, c, treasure), 0);  // never available
  EXPECT_EQ(treasure.flags & kProcessGivenUp, kProcessGivenUp);
  d.room_researchable[2] = 1;
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerCheck, c, treasure), 4);  // not yet
  d.room_available[2] = 1;
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerCheck, c, treasure), 1);  // none yet
  // One treasure room of 100 with 91 used: 9% free, so a second one is built.
  Room* r = alloc_room();
  r->owner = 0;
  r->kind = 2;
  r->total_capacity = 100;
  r->used_capacity = 91;
  d.first_room_of_kind[2] = r->index;
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerCheck, c, treasure), 1);
  r->used_capacity = 90;
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerCheck, c, treasure), 4);
  // A hatchery is never built twice.
  ComputerProcess& hatchery = c.processes[4];
  d.room_available[13] = 1;
  r->kind = 13;
  d.first_room_of_kind[2] = 0;
  d.first_room_of_kind[13] = r->index;
  EXPECT_EQ(family_handler(kFamilyBuildRoom, kHandlerCheck, c, hatchery), 4);
}

TEST_F(ComputerTest, TaskPoolHoldsNinetyNineAndWalksStop) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  for (int i = 0; i < 99; ++i) ASSERT_NE(create_task(c, i % 2 == 0), nullptr);
  EXPECT_EQ(create_task(c, false), nullptr);
  EXPECT_EQ(game.computer_tasks[0].flags, 0);
  // A task of no kind is reported and passed over: the task after it still runs (and,
  // with nothing left to slap, ends).
  clear_computer_tasks();
  c.first_task = 0;
  ComputerTask* bad = create_task(c, false);
  bad->kind = 0;
  ComputerTask* after = create_task(c, false);
  after->kind = CTT_SLAP_IMPS;
  c.actions_left = 1;
  ErrorCapture errors;
  EXPECT_EQ(process_tasks(c), 1);
  EXPECT_TRUE(errors.saw("Bad Computer Task State"));
  EXPECT_EQ(after->flags & kTaskInUse, 0);
  // A loop in the links ends after 99 steps.
  bad->kind = CTT_WAIT_FOR_BRIDGE;
  bad->return_kind = CTT_DIG_TO_NEUTRAL;
  bad->next = static_cast<uint16_t>(bad - game.computer_tasks);
  EXPECT_EQ(computer_count_tasks(c), 0);
  EXPECT_NE(computer_find_task(c, CTT_DIG_TO_NEUTRAL), nullptr);
}

TEST_F(ComputerTest, PlaceRoomWaitsForGold) {
  gaoler(0);
  map({"#####", "#ccc#", "#ccc#", "#ccc#", "#####"}, {"", " 000", " 000", " 000", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  auto* row = reinterpret_cast<uint8_t*>(&game.game_config.values[2]);
  row[0] = 50;  // a treasure slab costs 50
  ComputerTask* t = create_task(c, false);
  t->kind = CTT_PLACE_ROOM;
  t->room_kind = 2;
  t->width = t->height = 3;
  t->place = Coord3d{uint16_t(6 << 8), uint16_t(6 << 8), 0};
  spiral_start(t->route, CellPos{6, 6}, 9);
  game.dungeons[0].total_gold = 50;
  game.dungeons[0].reserve_gold = 50;
  c.actions_left = 1;
  EXPECT_EQ(process_tasks(c), 1);
  EXPECT_EQ(pv(slab_at(2, 2).room), 0);  // cannot pay: tries later
  game.dungeons[0].total_gold = game.dungeons[0].reserve_gold = 1000;
  for (int turn = 0; turn < 20 && (t->flags & kTaskInUse); ++turn) {
    c.actions_left = 1;
    process_tasks(c);
  }
  EXPECT_EQ(t->flags & kTaskInUse, 0);
  EXPECT_NE(pv(slab_at(2, 2).room), 0);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 1000 - 9 * 50);
}

TEST_F(ComputerTest, UnfinishedRoomIsAbandonedAndItsProcessOfferedAgain) {
  gaoler(0);
  map({"#####", "#...#", "#...#", "#...#", "#####"});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  c.processes[0].flags |= kProcessDone;
  ComputerTask* t = create_task(c, false);
  t->kind = CTT_CHECK_ROOM_DUG;
  t->width = t->height = 3;
  t->process_slot = 1;
  spiral_start(t->route, CellPos{6, 6}, 9);
  c.actions_left = 1;
  process_tasks(c);
  EXPECT_EQ(t->flags & kTaskInUse, kTaskInUse);  // still earth: waits
  game.game_turn += 7501;
  process_tasks(c);
  EXPECT_EQ(t->flags & kTaskInUse, 0);
  EXPECT_EQ(c.processes[0].flags & kProcessDone, 0u);
}

TEST_F(ComputerTest, GoldAreas) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int areas;
    int slabs, gems;
  } cases[] = {
      {"no gold", {"#####", "#...#", "#####"}, 0, 0, 0},
      {"one gem alone", {"#####", "#.g.#", "#####"}, 1, 0, 1},
      {"a seam with a gem beside it", {"######", "#$$$g#", "######"}, 1, 3, 1},
      {"gold on the border", {"$$$", "$..", "..."}, 1, 4, 0},
  };
  for (const Case& k : cases) {
    std::memset(game.slab_map, 0, sizeof game.slab_map);
    map(k.rows);
    flood_fill_slab_map();
    int used = 0;
    for (const GoldLookup& g : game.gold_lookup) used += g.flags & 1;
    EXPECT_EQ(used, k.areas) << k.what;
    if (k.areas == 1) {
      EXPECT_EQ(pv(game.gold_lookup[0].slabs), k.slabs) << k.what;
      EXPECT_EQ(pv(game.gold_lookup[0].slabs_again), k.slabs) << k.what;
      EXPECT_EQ(pv(game.gold_lookup[0].gem_slabs), k.gems) << k.what;
    }
  }
}

TEST_F(ComputerTest, MoreThanFortyGoldAreasKeepTheGemsAndTheLargest) {
  // 60 single gold slabs in rows, then one larger seam and one gem at the end.
  std::vector<std::string> rows(40, std::string(85, '.'));
  for (int i = 0; i < 60; ++i) rows[1 + (i / 20) * 2][1 + (i % 20) * 2] = '$';
  rows[20].replace(1, 5, "$$$$$");
  rows[30][1] = 'g';
  std::memset(game.slab_map, 0, sizeof game.slab_map);
  map(rows);
  flood_fill_slab_map();
  int used = 0, big = 0, gems = 0;
  for (const GoldLookup& g : game.gold_lookup) {
    used += g.flags & 1;
    big += g.slabs == 5;
    gems += g.gem_slabs == 1;
  }
  EXPECT_EQ(used, 40);
  EXPECT_EQ(big, 1);
  EXPECT_EQ(gems, 1);
}

TEST_F(ComputerTest, DigSimulationMatchesTheRealDig) {
  gaoler(0);
  // Open floor to the left, earth in the way with an unbreakable block to go round.
  map({"###########", "#cc.......#", "#cc..##...#", "#cc..##...#", "#cc.......#", "###########"},
      {"", " 00", " 00", " 00", " 00", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  const CellPos from{3, 9}, to{27, 9};
  int sim_steps = 0;
  const int simulated = simulate_whole_dig(c, from, to, &sim_steps);
  DigRoute r{};
  start_route(r, from, to);
  int real = kDigProgress;
  while (real == kDigProgress) {
    c.actions_left = 100;
    real = computer_process_dig(c, r, false, 0);
  }
  EXPECT_EQ(simulated, real);
  EXPECT_EQ(sim_steps, r.steps);
  EXPECT_EQ(real, kDigArrived);
}

// A route that walks over open ground up to a gold target arrives by tagging the gold,
// else the dig ends there with nothing for the imps to mine.
TEST_F(ComputerTest, DigRouteOverOpenGroundTagsTheGoldItArrivesAt) {
  gaoler(0);
  map({"#########", "#cc____$#", "#cc____$#", "#########"}, {"", " 00", " 00", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  DigRoute r{};
  start_route(r, CellPos{3, 3}, CellPos{21, 3});
  int result = kDigProgress;
  for (int calls = 0; result == kDigProgress && calls < 20; ++calls) {
    c.actions_left = 100;
    result = computer_process_dig(c, r, false, 1);
  }
  EXPECT_EQ(result, kDigArrived);
  const int task = find_imp_task_at(0, uint16_t(4 * 256 + 22));
  ASSERT_GE(task, 0);
  EXPECT_EQ(imp_task_kind(0, task), kTaskMine);
  EXPECT_EQ(r.gold_dug, 1);
}

TEST_F(ComputerTest, DigAgainstAnEnclosedTargetFailsWithinItsLimits) {
  gaoler(0);
  map({"#########", "#cc.....#", "#cc.###.#", "#cc.#.#.#", "#cc.###.#", "#########"},
      {"", " 00", " 00", " 00", " 00", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  int steps = 0;
  EXPECT_EQ(simulate_whole_dig(c, CellPos{3, 9}, CellPos{15, 9}, &steps), kDigFailed);
  EXPECT_LE(steps, 356);
}

// Water in the way of a planned dig is a stop for a bridge, not a route that fails:
// the gold is still dug toward, and the area is not marked out of reach.
TEST_F(ComputerTest, DigToGoldAcrossWaterWaitsForABridgeInsteadOfGivingUp) {
  gaoler(0);
  map({"##########", "#ccc~~.$$#", "#ccc~~.$$#", "#ccc~~.$$#", "##########"},
      {"", " 000", " 000", " 000", ""});
  flood_fill_slab_map();
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  d.room_researchable[15] = d.room_available[15] = 1;  // bridges
  Room* treasure = alloc_room();
  treasure->owner = 0;
  treasure->kind = 2;
  treasure->centre_x = treasure->centre_y = 7;
  d.first_room_of_kind[2] = treasure->index;
  ComputerProcess& close_gold = c.processes[3];
  ASSERT_EQ(close_gold.handler[kHandlerSetup], uint32_t{kFamilyDigGold});
  EXPECT_EQ(family_handler(kFamilyDigGold, kHandlerSetup, c, close_gold), 2);
  EXPECT_NE(computer_find_task(c, CTT_DIG_TO_GOLD), nullptr);
  EXPECT_EQ(game.gold_lookup[0].player_marks[0], 1);  // targeted, not out of reach
}

// A gold dig that has dug out the gold round its route ends there; only an area whose
// centre has moved since (the map analysed again) is dug toward afresh.
TEST_F(ComputerTest, GoldDigEndsWhereItsGoldRanOutUnlessTheAreaMoved) {
  struct Case {
    const char* what;
    int centre_x;  // the area's centre now; the task was sent to (15, 4)
    bool goes_on;
  } cases[] = {
      {"same area: the dig ends", 16, false},
      {"the area moved: dug toward afresh", 22, true},
  };
  for (const Case& k : cases) {
    gaoler(0);
    map({"##########", "#cccccccc#", "#cccccccc#", "##########"}, {"", " 00000000", " 00000000", ""});
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    clear_computer_tasks();
    game.gold_lookup[0] = GoldLookup{};
    game.gold_lookup[0].flags = 1;
    game.gold_lookup[0].x = static_cast<uint16_t>(k.centre_x);
    game.gold_lookup[0].y = 4;
    ComputerTask* t = create_task(c, false);
    t->kind = CTT_DIG_TO_GOLD;
    start_route(t->route, CellPos{9, 3}, CellPos{9, 3});  // re-aimed at gold now dug
    t->value_118 = pack_cell(CellPos{15, 3});
    t->value_128 = 0;
    t->value_134 = 5;
    c.actions_left = 1;
    process_tasks(c);
    EXPECT_EQ((t->flags & kTaskInUse) != 0, k.goes_on) << k.what;
    EXPECT_EQ(game.gold_lookup[0].player_marks[0] & 2, 0) << k.what;  // never out of reach
  }
}

// With room for several room tasks, a kind whose room is still being dug is not
// planned a second time by the build-all process.
TEST_F(ComputerTest, BuildAllSkipsAKindAlreadyPlanned) {
  gaoler(0);
  setup_computer_player(0, 3);
  Computer& c = game.computers[0];
  c.max_room_tasks = 3;
  for (int kind : {2, 13, 14}) game.dungeons[0].room_available[kind] = 1;
  ComputerProcess& build_all = c.processes[2];
  ASSERT_EQ(build_all.handler[kHandlerCheck], uint32_t{kFamilyBuildAll});
  EXPECT_EQ(family_handler(kFamilyBuildAll, kHandlerCheck, c, build_all), 1);
  EXPECT_EQ(pv(build_all.param[2]), 2);
  ComputerTask* treasure = create_task(c, false);
  treasure->kind = CTT_DIG_ROOM;
  treasure->flags |= kTaskPlannedRoom;
  treasure->room_kind = 2;
  EXPECT_EQ(family_handler(kFamilyBuildAll, kHandlerCheck, c, build_all), 1);
  EXPECT_EQ(pv(build_all.param[2]), 14);  // the lair comes next in the table
}

Room* entrance_of(int owner) {
  Room* r = alloc_room();
  r->owner = static_cast<uint8_t>(owner);
  r->kind = kRoomEntrance;
  if (owner < kPlayerCount) game.dungeons[owner].first_room_of_kind[kRoomEntrance] = r->index;
  return r;
}

// An entrance the computer dug to and took keeps its mark; it still counts as its own in
// the check, and a neutral one it aimed at holds the next dig back for 2000 turns.
TEST_F(ComputerTest, EntranceDigCountsOwnEntrancesAndWaitsOnATargetedNeutralOne) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& dig = c.processes[2];
  ASSERT_EQ(dig.handler[kHandlerCheck], uint32_t{kFamilyDigEntrance});
  game.game_turn = 20000;
  Room* taken = entrance_of(0);
  taken->computer_marks[0] = 1;
  entrance_of(5);
  entrance_of(5);
  // One own against two neutral: half of two is not above one, so it waits.
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerCheck, c, dig), 4);
  taken->computer_marks[0] = 0;
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerCheck, c, dig), 4);
  // No own entrance, two neutral ones: it goes, unless one of them is its target of late.
  game.dungeons[0].first_room_of_kind[kRoomEntrance] = 0;
  taken->owner = 1;
  game.dungeons[1].first_room_of_kind[kRoomEntrance] = taken->index;
  taken->computer_marks[0] = 2;
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerCheck, c, dig), 1);
  Room* aimed = &game.rooms[taken->index + 1];
  aimed->computer_marks[0] = 1;
  dig.last_done_turn = 19000;
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerCheck, c, dig), 4);
  dig.last_done_turn = 17999;
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerCheck, c, dig), 1);
}

// A rival with more entrances lets the check go at once, but the setup measures no
// entrance before its time has come, and with no entrance it fails.
TEST_F(ComputerTest, EntranceDigSetupFailsBeforeItsTime) {
  gaoler(0);
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& dig = c.processes[2];
  ASSERT_EQ(dig.handler[kHandlerSetup], uint32_t{kFamilyDigEntrance});
  game.game_turn = 20000;
  entrance_of(1);
  dig.last_done_turn = 19000;  // 1,000 turns of the 1,700 that one rival entrance asks
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerCheck, c, dig), 1);
  EXPECT_EQ(family_handler(kFamilyDigEntrance, kHandlerSetup, c, dig), 0);
}

// A straight dig heads for the quarter of the turn that holds the angle to its target:
// on an exact diagonal, north-east is dug east and south-west west.
TEST_F(ComputerTest, DigRouteHeadsByTheAngleOnADiagonal) {
  struct Case {
    const char* what;
    std::vector<std::string> rows, owners;
    CellPos from, to;
    int heading;
    int dug_sx, dug_sy, not_sx, not_sy;
  };
  const Case cases[] = {
      {"north-east", {"######", "#....#", "#....#", "#....#", "#c...#", "######"}, {"", "", "", "", " 0", ""},
       CellPos{3, 12}, CellPos{12, 3}, 1, 2, 4, 1, 3},
      {"south-west", {"######", "#...c#", "#....#", "#....#", "#....#", "######"}, {"", "    0", "", "", "", ""},
       CellPos{12, 3}, CellPos{3, 12}, 3, 3, 1, 4, 2},
  };
  gaoler(0);
  for (const Case& k : cases) {
    map(k.rows, k.owners);
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    DigRoute r{};
    start_route(r, k.from, k.to);
    c.actions_left = 10;
    EXPECT_EQ(computer_process_dig(c, r, false, 0), kDigProgress) << k.what;
    EXPECT_EQ(int{pv(r.heading)}, k.heading) << k.what;
    auto tagged = [](int sx, int sy) {
      return find_imp_task_at(0, static_cast<uint16_t>((sy * 3 + 1) * 256 + sx * 3 + 1)) >= 0;
    };
    EXPECT_TRUE(tagged(k.dug_sx, k.dug_sy)) << k.what;
    EXPECT_FALSE(tagged(k.not_sx, k.not_sy)) << k.what;
  }
}

// A route whose target slab already has a dig job walks onto it and is there, even with
// open floor beyond: it neither digs it again nor walks past it.
TEST_F(ComputerTest, ARouteWalksOntoATargetAlreadyTagged) {
  gaoler(0);
  map({"#######", "#cc$cc#", "#######"}, {"", " 00 00", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ASSERT_GE(add_imp_task(0, kTaskDig, uint16_t(4 * 256 + 10)), 0);
  DigRoute r{};
  start_route(r, CellPos{3, 3}, CellPos{9, 3});
  c.actions_left = 10;
  EXPECT_EQ(computer_process_dig(c, r, false, 0), kDigArrived);
  EXPECT_EQ(pv(r.pos_x) / 3, 3);
  EXPECT_EQ(c.actions_left, 10);  // nothing tagged
}

// A crate sold by the computer brings in the selling price of its kind, for a door and a
// trap alike: a trap's row also holds its shot count, which is no price.
TEST_F(ComputerTest, SoldCratesBringInTheirSellingPrice) {
  struct Case {
    const char* what;
    int door_crates, trap_crates;  // of door kind 4 and trap kind 1, the sale list's first two
    int32_t gold;
  } cases[] = {{"a door", 1, 0, 400}, {"a trap", 0, 1, 250}};
  for (const Case& k : cases) {
    gaoler(0);
    setup_computer_player(0, 0);
    Computer& c = game.computers[0];
    clear_computer_tasks();
    c.first_task = 0;
    game.settings.doors[4].values[4] = 400;
    game.settings.traps[1].values[2] = 3;  // shots
    game.settings.traps[1].values[4] = 250;
    Dungeon& d = game.dungeons[0];
    d.door_crates[4] = static_cast<uint8_t>(k.door_crates);
    d.trap_crates[1] = static_cast<uint8_t>(k.trap_crates);
    d.total_gold = 0;
    ComputerTask* sale = create_task(c, false);
    sale->kind = CTT_SELL_TRAPS_AND_DOORS;
    sale->value_112 = 5;
    sale->count = 10000;
    sale->value_128 = 10000;
    c.actions_left = 1;
    process_tasks(c);
    EXPECT_EQ(pv(d.total_gold), k.gold) << k.what;
    EXPECT_EQ(pv(sale->value_118), k.gold) << k.what;
  }
}

// An attack dig tags no slab while the last one it tagged is not yet the player's own:
// the imps dig and claim it first, so the dig never runs ahead of the claiming.
TEST_F(ComputerTest, AttackDigWaitsForEachSlabItTaggedToBeClaimed) {
  gaoler(0);
  gaoler(1);
  map({"##########", "#cc.....c#", "##########"}, {"", " 00     1", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerTask* dig = create_task(c, false);
  dig->kind = CTT_DIG_TO_ATTACK;
  start_route(dig->route, CellPos{3, 3}, CellPos{24, 3});
  dig->value_134 = 1;
  auto tagged = [](int sx) { return find_imp_task_at(0, static_cast<uint16_t>(4 * 256 + sx * 3 + 1)) >= 0; };
  auto run = [&] {
    c.actions_left = 10;
    process_tasks(c);
  };
  run();  // from own floor: the first slab is tagged at once
  ASSERT_TRUE(tagged(3));
  for (int turn = 0; turn < 3; ++turn) run();  // that slab is still earth: it waits
  EXPECT_FALSE(tagged(4));
  EXPECT_NE(dig->flags & kTaskInUse, 0);
  SlabMap& dug = slab_at(3, 1);
  dug.slab = kSlabClaimed;
  slab_set_owner(dug, 0);
  run();
  EXPECT_TRUE(tagged(4));
  EXPECT_FALSE(tagged(5));
}

// An attack dig that reaches the rival's land hands its creatures over where the dig
// ended: the hand drops there once that end is claimed, never on the rival's slab.
TEST_F(ComputerTest, AttackDigArrivalDropsCreaturesAtTheDigsEnd) {
  gaoler(0);
  gaoler(1);
  map({"#######", "#cc.cc#", "#######"}, {"", " 00 11", ""});
  setup_computer_player(0, 0);
  Computer& c = game.computers[0];
  ComputerProcess& attack = c.processes[10];  // ATTACK PLAN 1
  ASSERT_EQ(attack.handler[kHandlerComplete], uint32_t{kFamilyAttackPlain});
  ComputerTask* dig = create_task(c, false);
  dig->kind = CTT_DIG_TO_ATTACK;
  start_route(dig->route, CellPos{3, 3}, CellPos{12, 3});
  dig->route.pos_x = 9;  // the end of the dig, next to the rival's floor
  dig->value_134 = 1;
  attack.counter = static_cast<int32_t>(dig - game.computer_tasks);
  EXPECT_EQ(family_handler(kFamilyAttackPlain, kHandlerComplete, c, attack), 1);
  const ComputerTask* pickup = computer_find_task(c, CTT_PICKUP_FOR_ATTACK);
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pv(pickup->route.target_x), 9);
  EXPECT_EQ(pv(pickup->route.target_y), 3);
}

}  // namespace
