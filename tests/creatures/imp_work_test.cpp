// The imps' task list and job stack, their job taking and the job and carrying states,
// on small slab maps built through the data kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/records/person.h"
#include "core/records/creature_stats.h"
#include "creature_fixture.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/carry_states.h"
#include "creatures/creature_states.h"
#include "creatures/hand.h"
#include "creatures/imp_common.h"
#include "creatures/imp_searches.h"
#include "creatures/instances.h"
#include "creatures/imp_job_choice.h"
#include "creatures/imp_job_internal.h"
#include "creatures/imp_job_states.h"
#include "core/STRUCTS.h"
#include "creatures/imp_predicates.h"
#include "creatures/imp_tasks.h"
#include "creatures/impset.h"
#include "creatures/imptool.h"
#include "creatures/reaction_states.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "kernel/thing_create.h"
#include "rooms/ROOM.h"
#include "rooms/room_building.h"
#include "rooms/room_kinds.h"
#include "sound/announcer.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "support/sound_kit.h"
#include "tools/datakit/map_builder.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"

namespace {

using imp::cell_number;
using imp::slab_centre_cell;

class ImpWork : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    reset_announcer();
    game.game_turn = 1000;
  }

  // Slab rows with owner rows ('0'..'5'; other characters neutral); all revealed to 0.
  static void level(const std::vector<std::string>& rows, const std::vector<std::string>& owners) {
    ascii_map(rows, owners);
    finish_map();
    reveal_all_to_player_0();
  }
  static Thing& make(int kind, int owner, int x, int y) {
    Thing* t = create_creature(Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}, kind, owner);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  static Thing& make_imp(int x, int y, int owner = 0) { return make(kImpKind, owner, x, y); }
  // The heart thing of player 0 on slab (sx, sy).
  static void place_heart(int sx, int sy) {
    Thing* h = create_object(Coord3d{uint16_t((3 * sx + 1) * 256 + 128), uint16_t((3 * sy + 1) * 256 + 128), 0}, 5, 0, -1);
    ASSERT_NE(h, nullptr);
    game.dungeons[0].heart_thing = h->index;
  }
  static Room& room_of_kind(int player, int kind, uint16_t capacity, uint16_t used) {
    Room* r = alloc_room();
    r->kind = uint16_t(kind);
    r->owner = int8_t(player);
    r->total_capacity = capacity;
    r->used_capacity = used;
    link_room_to_owner(*r);
    return *r;
  }
  static std::vector<int> jobs_of_kind(int kind) {
    std::vector<int> cells;
    const Dungeon& d = game.dungeons[0];
    for (int i = 0; i < job_stack_count(d); ++i)
      if (job_stack_kind(d, i) == kind) cells.push_back(job_stack_cell(d, i));
    return cells;
  }
  static bool announced(int message) {
    if (announcer_current_message() == message) return true;
    for (int i = 0; i < kAnnouncerQueueLength; ++i)
      if (announcer_queue()[i].message == message) return true;
    return false;
  }
};

TEST_F(ImpWork, TaskListReusesHolesAndTrimsOnlyTrailingSlots) {
  const uint16_t a = slab_centre_cell(1, 1), b = slab_centre_cell(2, 1), c = slab_centre_cell(3, 1);
  for (uint16_t cell : {a, b, c}) ASSERT_EQ(add_imp_task(0, kTaskDig, uint16_t(cell + 1)), 1);  // stored at the centre
  EXPECT_EQ(find_imp_task_at(0, b), 1);
  struct Step {
    int remove;
    int used_after, count_after;
  };
  const Step steps[] = {{1, 3, 2}, {2, 1, 1}, {0, 0, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(remove_imp_task(0, s.remove), 1);
    EXPECT_EQ(imp_task_used_length(0), s.used_after) << s.remove;
    EXPECT_EQ(imp_task_count(0), s.count_after) << s.remove;
  }
  add_imp_task(0, kTaskDig, a), add_imp_task(0, kTaskDig, b), add_imp_task(0, kTaskDig, c);
  remove_imp_task(0, 1);
  EXPECT_EQ(add_imp_task(0, kTaskTagOnly, slab_centre_cell(9, 9)), 1);
  EXPECT_EQ(imp_task_kind(0, 1), kTaskTagOnly);  // the hole is taken first
  EXPECT_EQ(find_imp_task_not_kind3(0, slab_centre_cell(9, 9)), -1);
  EXPECT_EQ(find_imp_task_at(0, slab_centre_cell(9, 9)), 1);
}

TEST_F(ImpWork, FullListAndBadIndicesChangeNothing) {
  for (int i = 0; i < kImpTaskSlots; ++i) ASSERT_EQ(add_imp_task(0, kTaskDig, slab_centre_cell(i % 80, i / 80)), 1);
  EXPECT_EQ(add_imp_task(0, kTaskDig, slab_centre_cell(5, 50)), 0);
  const Dungeon before = game.dungeons[0];
  for (int bad : {-1, kImpTaskSlots, 4000}) {
    ErrorCapture errors;
    EXPECT_EQ(remove_imp_task(0, bad), 0);
    EXPECT_TRUE(errors.saw("INVALID STACK POS")) << bad;
  }
  EXPECT_EQ(std::memcmp(&before, &game.dungeons[0], sizeof before), 0);
  game.dungeons[0].imp_task_length = 999;  // from a damaged save
  EXPECT_EQ(imp_task_used_length(0), kImpTaskSlots);
  game.dungeons[0].job_stack_count = 65;
  EXPECT_EQ(job_stack_count(game.dungeons[0]), 0);
}

TEST_F(ImpWork, StackRebuildsOnlyAfter128TurnsByUnsignedDifference) {
  level({"###", "#_#", "###"}, {});
  Thing& imp = make_imp(4, 4);
  struct Case {
    uint32_t last, now;
    int rebuilt;
  };
  const Case cases[] = {{0, 127, 0}, {0, 128, 1}, {1000, 1127, 0}, {1000, 1128, 1}, {0xFFFFFFF0u, 0x6F, 0}, {0xFFFFFFF0u, 0x70, 1}};
  for (const Case& k : cases) {
    game.dungeons[0].job_stack_turn = int32_t(k.last);
    game.game_turn = k.now;
    EXPECT_EQ(imp_stack_update(imp), k.rebuilt) << k.last << " " << k.now;
    EXPECT_EQ(uint32_t(game.dungeons[0].job_stack_turn), k.rebuilt ? k.now : k.last);
  }
}

TEST_F(ImpWork, FillClosesTheDiagonalBetweenTwoSolidSides) {
  // The path at (3,1) is reached around the corner only when the heart's north is open.
  for (char north : {'#', '_'}) {
    SetUp();
    level({"######", std::string("##") + north + "_c#", "##H#c#", "##_cc#", "######"},
          {"", "    0", "  0 0", "   00", ""});
    place_heart(2, 2);
    Thing& imp = make_imp(7, 10);
    game.dungeons[0].job_stack_turn = 0;
    ASSERT_EQ(imp_stack_update(imp), 1);
    const std::vector<int> claims = jobs_of_kind(kJobClaimPath);
    auto has = [&](int sx, int sy) {
      for (int c : claims)
        if (c == slab_centre_cell(sx, sy)) return true;
      return false;
    };
    EXPECT_TRUE(has(2, 3)) << north;
    EXPECT_EQ(has(3, 1), north == '_') << north;
    TearDown();
  }
}

TEST_F(ImpWork, ClaimJobsFollowAlliancesAndNeedAHeart) {
  struct Case {
    uint8_t alliances0, alliances1;
    bool heart;
    size_t converts;
  };
  const Case cases[] = {
      {0, 0, true, 1},        // enemies
      {1u << 1, 0, true, 1},  // allied one way only
      {0, 1u << 0, true, 1},
      {1u << 1, 1u << 0, true, 0},  // mutual allies
      {0, 0, false, 0},             // no heart: no claim and no reinforce jobs
  };
  for (const Case& k : cases) {
    SetUp();
    level({"######", "#Hcc.#", "######"}, {"", " 001"});
    game.players[0].alliances = k.alliances0;
    game.players[1].alliances = k.alliances1;
    if (k.heart) place_heart(1, 1);
    Thing& imp = make_imp(7, 4);
    game.dungeons[0].job_stack_turn = 0;
    imp_stack_update(imp);
    EXPECT_EQ(jobs_of_kind(kJobConvert).size(), k.converts) << int(k.alliances0) << "/" << int(k.alliances1);
    if (!k.heart) {
      EXPECT_TRUE(jobs_of_kind(kJobReinforce).empty());
    }
    TearDown();
  }
}

// A neutral slab beside the player's floor is claimed when it is a slab of a room other
// than a heart, whatever its slab kind; a room's slab kind without a room is not.
TEST_F(ImpWork, ClaimJobsTakeEveryRoomButAHeart) {
  struct Case {
    char slab;
    int room_kind;  // 0: no room on the slab
    size_t converts;
  };
  const Case cases[] = {
      {'G', kRoomGuardPost, 1}, {'B', kRoomBridge, 1}, {'Q', kRoomBarracks, 1},
      {'H', kRoomHeart, 0},     {'G', 0, 0},
  };
  for (const Case& k : cases) {
    SetUp();
    level({"######", std::string("#Hc") + k.slab + ".#", "######"}, {"", " 00"});
    place_heart(1, 1);
    if (k.room_kind != 0) slab_at(3, 1).room = uint8_t(room_of_kind(5, k.room_kind, 1, 0).index);
    Thing& imp = make_imp(7, 4);
    game.dungeons[0].job_stack_turn = 0;
    imp_stack_update(imp);
    EXPECT_EQ(jobs_of_kind(kJobConvert).size(), k.converts) << k.slab << " room " << k.room_kind;
    EXPECT_EQ(slab_is_convertible(imp, 3, 1), int(k.converts)) << k.slab << " room " << k.room_kind;
    TearDown();
  }
}

TEST_F(ImpWork, AStackFullOfClaimsLeavesNoRoomForGoldOrWalls) {
  // 73 paths beside the player's floor, more than the stack holds.
  level({std::string(40, '#'), "#H" + std::string(36, '_') + "##", "#" + std::string(37, 'c') + "##",
         "#" + std::string(37, '_') + "##", std::string(40, '#')},
        {"", " 0", " " + std::string(37, '0')});
  place_heart(1, 1);
  room_of_kind(0, kRoomTreasure, 10, 0);
  create_object(Coord3d{4 * 256 + 128, 4 * 256 + 128, 0}, 3, 0, -1);  // loose gold beside the heart
  Thing& imp = make_imp(4, 4);
  game.dungeons[0].job_stack_turn = 0;
  imp_stack_update(imp);
  EXPECT_EQ(pv(game.dungeons[0].job_stack_count), kJobStackSlots);
  EXPECT_TRUE(jobs_of_kind(kJobReinforce).empty());
  EXPECT_TRUE(jobs_of_kind(kJobCollectGold).empty());
}

// Each kind of thing work takes at most its share of a rebuild; whatever the shares
// leave, dig tasks fill, and a stack they fill takes no claims, gold or crates.
TEST_F(ImpWork, EveryJobKindStopsAtItsCapAndDigTasksFillTheStack) {
  enum Make { kPrisoners, kBodies, kBooks, kTraps, kDigs, kAll };
  struct Case {
    Make make;
    int job;
    size_t jobs;
  };
  const Case cases[] = {{kPrisoners, kJobTakePrisoner, 15}, {kBodies, kJobBuryBody, 15}, {kBooks, kJobStoreBook, 5},
                        {kTraps, kJobArmTrap, 10},          {kDigs, kJobDig, 40},          {kAll, kJobDig, 64 - 45}};
  constexpr int kMore = 18, kWidth = 50;
  for (const Case& k : cases) {
    SetUp();
    // Earth over a long claimed row with the heart at its west end, paths beneath.
    level({std::string(kWidth, '#'), "#" + std::string(kWidth - 2, '.') + "#", "#H" + std::string(kWidth - 3, 'c') + "#",
           "#" + std::string(kWidth - 2, '_') + "#", std::string(kWidth, '#')},
          {"", "", " " + std::string(kWidth - 2, '0')});
    place_heart(1, 2);
    Dungeon& d = game.dungeons[0];
    d.tendencies = 1;
    for (int kind : {kRoomPrison, kRoomGraveyard, kRoomResearch, kRoomTreasure, kRoomWorkshop}) room_of_kind(0, kind, 100, 0);
    auto at = [](int sx, int row) { return Coord3d{uint16_t((3 * sx + 1) * 256 + 128), uint16_t((6 + row) * 256 + 128), 0}; };
    const bool all = k.make == kAll;
    for (int i = 0; i < kMore; ++i) {
      const int sx = 2 + i;
      if (all || k.make == kPrisoners) make(1, 1, 3 * sx + 1, 6).state = kStateUnconscious;
      if (all || k.make == kBodies) create_dead_creature(at(sx, 1), 1, 2, 1, 0);
      if (all || k.make == kBooks) create_object(at(sx, 2), 12, 5, -1);
      if (all || k.make == kTraps) create_trap(at(sx + kMore, 0), 2, 0);
    }
    if (all || k.make == kTraps) create_object(at(40, 1), trap_box_model[2], 0, -1);
    for (int sx = 1; sx <= 45 && (all || k.make == kDigs); ++sx)
      EXPECT_EQ(add_imp_task(0, kTaskDig, slab_centre_cell(sx, 1)), 1);
    if (all) {
      create_object(at(44, 2), 3, 0, -1);    // loose gold
      create_object(at(45, 2), 106, 5, -1);  // a door crate
    }
    Thing& imp = make_imp(3 * 46 + 1, 7);
    d.job_stack_turn = 0;
    ASSERT_EQ(imp_stack_update(imp), 1);
    EXPECT_EQ(jobs_of_kind(k.job).size(), k.jobs) << k.make;
    if (all) {
      EXPECT_EQ(pv(d.job_stack_count), kJobStackSlots);
      for (int job : {kJobTakePrisoner, kJobBuryBody}) EXPECT_EQ(jobs_of_kind(job).size(), 15u) << job;
      for (int job : {kJobClaimPath, kJobReinforce, kJobCollectGold, kJobStoreCrate})
        EXPECT_TRUE(jobs_of_kind(job).empty()) << job;
    }
    TearDown();
  }
}

TEST_F(ImpWork, NoPrisonRoomMeansNoPrisonerJobsAndMessage26) {
  SoundKit sound;
  reset_announcer();
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  room_of_kind(0, kRoomPrison, 4, 4);  // full
  game.dungeons[0].tendencies = 1;
  Thing& enemy = make(1, 1, 7, 4);
  enemy.state = kStateUnconscious;
  Thing& imp = make_imp(4, 4);
  game.dungeons[0].job_stack_turn = 0;
  imp_stack_update(imp);
  EXPECT_TRUE(jobs_of_kind(kJobTakePrisoner).empty());
  EXPECT_TRUE(announced(26));
}

TEST_F(ImpWork, ImpsKeepOffCellsAnotherImpIsMuchNearerTo) {
  level({"##########", "#cccccccc#", "##########"}, {"", " 00000000"});
  Thing& asking = make_imp(4, 4);
  Thing& other = make_imp(22, 4);
  person_of(other)->move_target = Coord3d{20 * 256 + 128, 4 * 256 + 128, 0};
  // The other imp is 2 cells from (20, 4); the asking imp 16: busy while 2 <= 16 + 6.
  EXPECT_EQ(imp_targets_position(asking, 20, 4), 1);
  person_of(other)->move_target = Coord3d{4 * 256 + 128, 4 * 256 + 128, 0};
  move_thing_in_map(other, Coord3d{24 * 256 + 128, 4 * 256 + 128, 0});
  // Now the asking imp stands on (4, 4) itself: 20 cells against 0 + 6.
  EXPECT_EQ(imp_targets_position(asking, 4, 4), 0);
  person_of(asking)->move_target = Coord3d{4 * 256 + 128, 4 * 256 + 128, 0};
  EXPECT_EQ(imp_targets_position(other, 4, 4), 1);  // the other way round the asker is much nearer
}

TEST_F(ImpWork, ReadingRestartsAfterARebuildAndBadEntriesAreDropped) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  Thing& imp = make_imp(4, 4);
  Dungeon& d = game.dungeons[0];
  d.job_stack_turn = 500;
  stack_push(d, slab_centre_cell(2, 1), 77);  // never made by a rebuild
  stack_push(d, slab_centre_cell(3, 1), kJobDig);  // no task there
  Person& p = *person_of(imp);
  set_imp_stack_turn_read(p, 500);
  set_imp_read_index(p, 1);
  {
    ErrorCapture errors;
    EXPECT_EQ(imp_take_job_from_stack(imp), -1);  // the dig entry fails and is dropped
    EXPECT_FALSE(errors.saw("INVALID STACK TYPE"));
    EXPECT_EQ(job_stack_kind(d, 1), kJobDropped);
  }
  d.job_stack_turn = 628;  // rebuilt since
  ErrorCapture errors;
  EXPECT_EQ(imp_take_job_from_stack(imp), 0);
  EXPECT_TRUE(errors.saw("INVALID STACK TYPE"));
  EXPECT_EQ(imp_read_index(p), 2);
}

TEST_F(ImpWork, DigApproachFacesTheImpThenTurnsFromNorth) {
  level({"#######", "#ccccc#", "#cc.cc#", "#ccccc#", "#######"}, {"", " 00000", " 00 00", " 00000"});
  const uint16_t task = slab_centre_cell(3, 2);  // cell (10, 7)
  struct Case {
    int imp_x, imp_y;
    int stand_x, stand_y;
  };
  const Case cases[] = {
      {4, 7, 8, 7},    // east of the imp: the west side
      {16, 7, 12, 7},  // west of the imp: the east side
      {10, 4, 10, 5},  // south of the imp: the north side
      {10, 13, 10, 9},
      {7, 4, 10, 5},  // equal differences choose by y
  };
  for (const Case& k : cases) {
    Thing& imp = make_imp(k.imp_x, k.imp_y);
    uint16_t stand = 0;
    ASSERT_EQ(find_dig_approach(imp, task, stand), 1);
    EXPECT_EQ(stand, cell_number(k.stand_x, k.stand_y)) << k.imp_x << "," << k.imp_y;
  }
}

TEST_F(ImpWork, RemovingTheTagStopsTheDiggerAtItsNextTurn) {
  level({"#####", "#c.c#", "#####"}, {"", " 0 0"});
  Thing& imp = make_imp(5, 4);
  const uint16_t task = slab_centre_cell(2, 1);
  add_imp_task(0, kTaskDig, task);
  Person& p = *person_of(imp);
  set_creature_task_cell(p, task);
  set_imp_task_slot(p, 0);
  p.move_target = imp.pos;
  internal_set_creature_state(imp, kStateImpDigs);
  imp.heading = 512;  // facing east, at the slab
  remove_imp_task(0, 0);
  run_state_process(imp);
  EXPECT_EQ(imp.state, kStateImpLooksForNextJob);
}

// A miner over its gold limit with no treasury to go to drops the surplus where it
// stands and digs on; a full gold pile under it on a valuable slab ends the work.
TEST_F(ImpWork, AMinerDropsItsSurplusAndAFullPileOnAValuableSlabStopsIt) {
  level({"#####", "#cgc#", "#####"}, {"", " 0 0"});
  const uint16_t task = slab_centre_cell(2, 1);
  ASSERT_EQ(add_imp_task(0, kTaskMine, task), 1);
  auto miner = [&](int y, int32_t gold) -> Thing& {
    Thing& imp = make_imp(5, y);
    Person& p = *person_of(imp);
    set_creature_task_cell(p, task);
    set_imp_task_slot(p, 0);
    p.move_target = imp.pos;
    imp.heading = 512;  // facing east, at the slab
    imp::set_gold_carried(imp, gold);
    internal_set_creature_state(imp, kStateImpMines);
    return imp;
  };
  const int32_t limit = imp::gold_limit(make_imp(4, 4));
  Thing& laden = miner(4, limit + 50);
  run_state_process(laden);
  EXPECT_EQ(laden.state, kStateImpMines);
  EXPECT_EQ(imp::gold_carried(laden), limit);
  EXPECT_EQ(take_gold_from_cell(5, 4, -1), 50);

  add_gold_to_pile_at(100000, Coord3d{5 * 256 + 128, 3 * 256 + 128, 0});
  ASSERT_TRUE(cell_has_full_gold_pile(5, 3));
  Thing& blocked = miner(3, 0);
  run_state_process(blocked);
  EXPECT_EQ(blocked.state, kStateImpLooksForNextJob);
}

// An imp whose gold only partly fits the hoard keeps the rest and heads for another slab
// of the treasury.
TEST_F(ImpWork, GoldThatOnlyPartlyFitsAHoardGoesOnToAnotherSlab) {
  level({"######", "#cccc#", "######"}, {"", " 0000"});
  game.level_values.gold_per_hoard = 1000;
  for (int sx = 1; sx <= 4; ++sx) ASSERT_NE(place_room_slab(0, kRoomTreasure, 3 * sx + 1, 4), nullptr);
  Room* room = room_get(slab_at(1, 1).room);
  ASSERT_NE(room, nullptr);
  Thing* hoard = create_gold_hoard(*room, Coord3d{4 * 256 + 128, 4 * 256 + 128, 0}, 1000000);  // as full as it gets
  ASSERT_NE(hoard, nullptr);
  ASSERT_EQ(remove_gold_from_hoard(*hoard, *room, 100), 100);  // room for 100 more
  Thing& imp = make_imp(4, 4);
  imp::set_gold_carried(imp, 500);
  internal_set_creature_state(imp, kStateImpTakesGoldToTreasury);
  run_state_process(imp);
  EXPECT_EQ(imp::gold_carried(imp), 400);
  EXPECT_TRUE(imp::heading_for(imp, kStateImpTakesGoldToTreasury));
  EXPECT_NE(map_to_slab[person_of(imp)->move_target.x >> 8], 1);
}

TEST_F(ImpWork, AWallTaggedWhileReinforcedTurnsTheImpToDigging) {
  level({"#####", "#c.c#", "#####"}, {"", " 0 0"});
  Thing& imp = make_imp(5, 4);
  Person& p = *person_of(imp);
  set_imp_wall_cell(p, slab_centre_cell(2, 1));
  p.move_target = imp.pos;
  internal_set_creature_state(imp, kStateImpReinforces);
  add_imp_task(0, kTaskDig, slab_centre_cell(2, 1));
  run_state_process(imp);
  EXPECT_EQ(imp.state, kStateImpLooksForNextJob);
  EXPECT_EQ(imp_work_mode(p), imp::kModeDig);
  EXPECT_EQ(creature_task_cell(p), slab_centre_cell(1, 1));
}

TEST_F(ImpWork, TimedReactionsEndOnTheirFirstTurnWithTheTimerAtZero) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  for (int state : {kStateCelebrate, kStateSulk, kStateAlertEnemySeen, kStateRefuseJob}) {
    Thing& c = make(1, 0, 4, 4);
    internal_set_creature_state(c, state);
    person_of(c)->state_timer = 0;
    run_state_process(c);
    EXPECT_NE(c.state, state) << state;
  }
}

TEST_F(ImpWork, AFlyerDroppedByTheHandLandsAtOnce) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  for (bool flies : {false, true}) {
    Thing& c = make(1, 0, 4, 4);
    c.pos.z = 600;  // in the air
    if (flies) c.physics_flags |= kPhysNoGravity;
    internal_set_creature_state(c, kStateDroppedByHand);
    EXPECT_EQ(dropped_by_hand_state(c), flies ? 2 : 1) << flies;
  }
}

// Where a dropped creature lands decides what it does: an own temple's pool takes it
// whatever it is; a chicken ignores every room but a temple.
TEST_F(ImpWork, ADroppedCreatureSinksInAnOwnPoolAndAChickenHeedsOnlyATemple) {
  level({"########", "#cccccc#", "#cccccc#", "########"}, {"", " 000000", " 000000"});
  for (int sx = 1; sx <= 6; ++sx)
    for (int sy = 1; sy <= 2; ++sy)
      ASSERT_NE(place_room_slab(0, sx <= 3 ? kRoomTemple : kRoomTraining, 3 * sx + 1, 3 * sy + 1), nullptr);
  {
    Column pool = column_at(map_column_index(map_element_at(4, 4)));  // slab (1, 1)
    pool.use_count = 0;
    pool.cubes[0] = 294;
    column_update_derived(pool);
    set_cell_column(pool, 4, 4);
  }
  struct Case {
    const char* where;
    int x, y;
    bool chicken;
    int state;        // -1: the creature's default state
    int job_room_kind;  // 0: no room job
  } cases[] = {
      {"pool", 4, 4, false, kStateSinkInTemplePool, 0},
      {"pool, chicken", 4, 4, true, kStateSinkInTemplePool, 0},
      {"temple", 7, 7, false, -1, kRoomTemple},
      {"temple, chicken", 7, 7, true, -1, kRoomTemple},
      {"training room, chicken", 16, 7, true, -1, 0},
  };
  for (const Case& k : cases) {
    Thing& c = make(1, 0, k.x, k.y);
    c.pos.z = c.floor_height;
    if (k.chicken) person_of(c)->creature_flags |= kCreatureChicken;
    internal_set_creature_state(c, kStateDroppedByHand);
    EXPECT_EQ(dropped_by_hand_state(c), 2) << k.where;
    if (k.state >= 0) {
      EXPECT_EQ(c.state, k.state) << k.where;
    }
    const int flags = k.job_room_kind ? room_kind_job_flag(k.job_room_kind) : 0;
    EXPECT_EQ(pv(person_of(c)->room_job_flags), flags) << k.where;
    if (k.state == kStateSinkInTemplePool) {
      EXPECT_NE(person_of(c)->person_state_flags & kPersonCaptive, 0) << k.where;
    }
  }
}

// A creature dropped on its own temple pool that sees an enemy heart ends its landing
// there even when its state refuses the heart fight: it does not sink.
TEST_F(ImpWork, ADroppedCreatureThatSeesAnEnemyHeartDoesNotSinkEvenIfTheFightIsRefused) {
  level({"########", "#cccccc#", "#cccccc#", "########"}, {"", " 000111", " 000111"});
  for (int sx = 1; sx <= 3; ++sx)
    for (int sy = 1; sy <= 2; ++sy) ASSERT_NE(place_room_slab(0, kRoomTemple, 3 * sx + 1, 3 * sy + 1), nullptr);
  Column pool = column_at(map_column_index(map_element_at(4, 4)));
  pool.use_count = 0;
  pool.cubes[0] = 294;
  column_update_derived(pool);
  set_cell_column(pool, 4, 4);
  Coord3d at{7 * 256 + 128, 4 * 256 + 128, 0};
  at.z = uint16_t(get_floor_height(at));
  Thing* heart = create_object(at, 5, 1, -1);
  ASSERT_NE(heart, nullptr);
  game.dungeons[1].heart_thing = heart->index;
  game.creature_stats[1].sight_range = 20;
  CreatureModelInfo& row = creature_model_rows[1];
  const int16_t kept = row.default_state;
  row.default_state = kStateFightObject;  // a state that may be drawn into a fight but not into a heart fight
  Thing& c = make(1, 0, 4, 4);
  c.pos.z = c.floor_height;
  internal_set_creature_state(c, kStateDroppedByHand);
  ASSERT_NE(find_visible_enemy_dungeon_heart(c), nullptr);
  EXPECT_EQ(dropped_by_hand_state(c), 2);
  row.default_state = kept;
  EXPECT_NE(c.state, kStateSinkInTemplePool);
}

// A book dropped in the imp's library becomes its owner's; only a library with room
// counts it.
// An imp whose mode sends it back to training walks there; its idle turn does not go on
// to give it a random step instead. The mode ends with that walk.
TEST_F(ImpWork, AnImpSentBackToTrainingKeepsItsWalk) {
  level({"#######", "#ccccc#", "#######"}, {"", " 00000"});
  for (int sx = 1; sx <= 2; ++sx) ASSERT_NE(place_room_slab(0, kRoomTraining, 3 * sx + 1, 4), nullptr);
  game.creature_stats[kImpKind].field29 = 1;  // the kind gains by training
  game.dungeons[0].max_level_of_kind[kImpKind] = 10;
  Thing& imp = make_imp(15, 4);
  Person& p = person(imp);
  set_imp_work_mode(p, imp::kModeTrain);
  set_imp_treasury_turn(p, game.game_turn);  // no treasury trip is due
  imp_idle_state(imp);
  EXPECT_EQ(+imp.state, kStateMoveToPosition);
  EXPECT_EQ(+imp.pending_state, 32);
  EXPECT_EQ(+imp_work_mode(p), +imp::kModeNone);
}

TEST_F(ImpWork, ABookDroppedInAFullLibraryChangesOwnerButNoCount) {
  level({"######", "#cccc#", "######"}, {"", " 0000"});
  for (int sx = 1; sx <= 4; ++sx) ASSERT_NE(place_room_slab(0, kRoomResearch, 3 * sx + 1, 4), nullptr);
  Room* room = room_get(slab_at(1, 1).room);
  ASSERT_NE(room, nullptr);
  ASSERT_GT(pv(room->total_capacity), 0);
  for (bool full : {false, true}) {
    set_room_stored_total(*room, full ? room->total_capacity : 0);
    room->used_capacity = uint16_t(room_stored_total(*room));
    const int32_t stored = room_stored_total(*room);
    Thing& imp = make_imp(4, 4);
    Thing* book = create_object(imp.pos, 12, 5, -1);
    ASSERT_NE(book, nullptr);
    creature_drag_thing(imp, *book);
    internal_set_creature_state(imp, kStateImpDropsSpellbookInResearch);
    imp_drop_spellbook_state(imp);
    EXPECT_EQ(+book->owner, 0) << full;
    EXPECT_EQ(room_stored_total(*room), full ? stored : stored + 1) << full;
    EXPECT_EQ(pv(room->used_capacity), full ? stored : stored + 1) << full;
  }
}

TEST_F(ImpWork, ACaptiveWakingInTransitFreesItsCarrier) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  Thing& imp = make_imp(4, 4);
  Thing& captive = make(1, 1, 5, 4);
  internal_set_creature_state(captive, kStateUnconscious);
  person_of(captive)->unconscious_turns = 1;
  set_drag_link(captive, imp);
  internal_set_creature_state(imp, kStateImpDropsUnconsciousInPrison);
  run_state_process(captive);
  EXPECT_NE(captive.state, kStateUnconscious);
  EXPECT_EQ(person_of(imp)->drag_link, 0);
  EXPECT_EQ(imp_drop_unconscious_in_prison_state(imp), 0);
  EXPECT_NE(imp.state, kStateImpDropsUnconsciousInPrison);
}

TEST_F(ImpWork, EveryImpAndCarryingStateHasItsProcess) {
  const std::vector<int> missing = creature_states_without_process();
  for (int state : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 16, 48, 53, 54, 66, 67, 68, 69, 70, 72, 73, 74, 81, 91,
                    96, 97, 98, 100, 101, 102, 103, 107, 120, 121, 124, 125, 127, 140, 143})
    EXPECT_EQ(std::count(missing.begin(), missing.end(), state), 0) << state;
}


// A crate lying on its owner's ground is fetched for the workshop by the first imp that
// looks; a second imp leaves it to the first.
TEST_F(ImpWork, ACrateBeingFetchedIsLeftToTheImpFetchingIt) {
  level({"#######", "#cKccc#", "#######"}, {"", " 00000"});
  ASSERT_EQ(+room_kind_row(kRoomWorkshop).slab_kind, 28);  // 'K'
  Room* workshop = create_room(0, kRoomWorkshop, 7, 4);
  ASSERT_NE(workshop, nullptr);
  for (int c = 0; c < 9; ++c) map_element_at(uint32_t(6 + c % 3), uint32_t(3 + c / 3)).flags |= kCellRoom;
  recompute_room(*workshop);
  workshop->total_capacity = 10;
  Thing* crate = create_object(Coord3d{uint16_t(10 * 256 + 128), uint16_t(4 * 256 + 128), 0}, 106, 0, -1);
  ASSERT_NE(crate, nullptr);
  Thing& first = make_imp(7, 4);
  Thing& second = make_imp(13, 4);
  ASSERT_EQ(imp_near_workshop_crate(first, 20 * 256), 1);
  EXPECT_EQ(+person_of(first)->carry_target, +crate->index);
  EXPECT_EQ(imp_near_workshop_crate(second, 20 * 256), 0);
  EXPECT_NE(+person_of(second)->carry_target, +crate->index);
}


// An imp that brings its crate to the empty trap it was sent to gives the trap its
// kind's shots and the armed look, and counts it; a trap that still has shots is left so.
TEST_F(ImpWork, AnImpArmsTheEmptyTrapItBringsTheCrateTo) {
  level({"#######", "#ccccc#", "#######"}, {"", " 00000"});
  game.settings.traps[2].values[2] = 7;  // an alarm trap's shots
  for (int shots : {0, 3}) {
    SCOPED_TRACE(shots);
    Thing& imp = make_imp(7, 4);
    Thing* trap = create_trap(imp.pos, 2, 0);
    ASSERT_NE(trap, nullptr);
    set_thing_data_u8(*trap, 0, uint8_t(shots));
    Thing* crate = create_object(imp.pos, 95, 0, -1);  // the alarm trap's crate
    ASSERT_NE(crate, nullptr);
    const uint16_t crate_index = crate->index;
    creature_drag_thing(imp, *crate);
    person_of(imp)->work_target = trap->index;
    const int32_t armed_before = game.dungeons[0].traps_armed;
    const int look_before = trap->draw_flags & 0x30;
    imp_arm_trap_state(imp);
    EXPECT_EQ(thing_data_u8(*trap, 0), shots == 0 ? 7 : shots);
    EXPECT_EQ(trap->draw_flags & 0x30, shots == 0 ? 0 : look_before);
    EXPECT_EQ(game.dungeons[0].traps_armed - armed_before, shots == 0 ? 1 : 0);
    EXPECT_EQ((game.things[crate_index].flags & kThingInUse) != 0, shots != 0);
  }
}

// Claim-or-shoot: standing on a path beside its owner's land the creature claims the
// slab; on its own claimed floor it fires shot kind 23 instead.
TEST_F(ImpWork, ClaimOrShootClaimsAPathBesideOwnLandElseShoots) {
  level({"######", "#c__c#", "######"}, {"", " 0"});
  auto shots = [] {
    int n = 0;
    for (const Thing& t : game.things) n += (t.flags & kThingInUse) && t.thing_class == kThingShot && t.model == 23;
    return n;
  };
  auto run_instance = [](Thing& c) {
    set_creature_instance(c, 39, 0, nullptr);
    for (int i = 0; i < 20 && person_of(c)->current_instance != 0; ++i) process_creature_instance(c);
  };
  Thing& on_path = make_imp(7, 4);
  run_instance(on_path);
  EXPECT_EQ(+slab_at(2, 1).slab, 11);
  EXPECT_EQ(slab_owner(slab_at(2, 1)), 0);
  EXPECT_EQ(+slab_at(3, 1).slab, 10);  // only the slab it stands on
  EXPECT_EQ(shots(), 0);
  Thing& at_home = make_imp(4, 4);
  run_instance(at_home);
  EXPECT_EQ(shots(), 1);
}

}  // namespace
