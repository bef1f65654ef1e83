// Discovery, wander lists, needs, anger jobs, heroes at the gate and the free will's
// timers, each on a small map or a bare creature.
#include <cstring>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "creature_fixture.h"
#include "creatures/Anger.h"
#include "creatures/angtool.h"
#include "core/game_rules.h"
#include "creatures/Evil.h"
#include "creatures/GOOD.h"
#include "creatures/moodneed.h"
#include "creatures/person_fields.h"
#include "creatures/selection_and_discovery.h"
#include "kernel/line_of_sight.h"
#include "core/random.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/room_building.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "support/error_capture.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "creatures/turning_and_sight.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

class Life : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    game.game_turn = 1000;
  }
  // Rows of slabs from the top left; the rest of the map is rock.
  static void map(const std::vector<std::string>& rows) {
    ascii_map(rows);
    finish_map();
  }
  // A room of player 0 on slabs 2 and 3 of row 1, its cells marked as built rooms' are.
  static Room* room_on_slabs_2_and_3(int kind) {
    Room* room = nullptr;
    for (int sx : {2, 3}) {
      room = create_room(0, kind, sx * 3 + 1, 4);
      for (int c = 0; c < 9; ++c) map_element_at(uint32_t(sx * 3 + c % 3), uint32_t(3 + c / 3)).flags |= kCellRoom;
    }
    if (room) recompute_room(*room);
    return room;
  }
  // Player 0's revealed slabs in the window: '#' sight-blocking, '.' open, ' ' unseen.
  static std::string seen(int x0, int y0, int w, int h) {
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        const bool revealed = map_revealed_bits(map_element_at(uint32_t(3 * x), uint32_t(3 * y))) & 1;
        const bool blocks = slab_kind_attributes(slab_at(uint32_t(x), uint32_t(y)).slab).tall_flags & 0x69;
        out += revealed ? (blocks ? '#' : '.') : ' ';
      }
      out += '\n';
    }
    return out;
  }
  static void reveal_from_slab(Thing& c, int sx, int sy) { reveal_area_at_slab(c, 3 * sx + 1, 3 * sy + 1); }
};

std::string open_rows(int w, int h, int wall_x = -1, int wall_y = -1) {
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '_'));
  if (wall_x >= 0) rows[size_t(wall_y)][size_t(wall_x)] = 'w';
  std::string s;
  for (auto& r : rows) s += r + "\n";
  return s;
}

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

}  // namespace

// ---- discovery ----

TEST_F(Life, ACreatureInADoorRevealsOnlyTheDoorsInLineWithIt) {
  map({"#####", "#___#", "#DDD#", "#_D_#", "#___#"});
  Thing& c = make(1, 0, 3 * 2 + 1, 3 * 2 + 1);
  reveal_from_slab(c, 2, 2);
  EXPECT_EQ(seen(0, 0, 5, 5),
            "     \n"
            "     \n"
            " # # \n"
            "  #  \n"
            "     \n");
}

// A wall two slabs east of (3, 4) in a room that rock boxes in at distance 4, and what a
// creature at (3, 4) sees of it.
constexpr const char* kWalledRoom =
    "#########\n"
    "#_______#\n"
    "#_______#\n"
    "#_______#\n"
    "#___#w__#\n"
    "#_______#\n"
    "#__#_#__#\n"
    "#___#___#\n"
    "#########\n";
constexpr const char* kWalledRoomSeenFrom3_4 =
    " ####### \n"
    "  .....  \n"
    "# .....  \n"
    "#.....   \n"
    "#...#    \n"
    "#.....   \n"
    "#..#.#.  \n"
    "# . #    \n"
    " ##      \n";

TEST_F(Life, RaysStopAfterAWallAndAtDiagonalCorners) {
  map(lines(kWalledRoom));
  Thing& c = make(1, 0, 3 * 4 + 1, 3 * 4 + 1);
  reveal_from_slab(c, 3, 4);
  EXPECT_EQ(seen(0, 0, 9, 9), kWalledRoomSeenFrom3_4);
}

// Reveals cast again and again from one slab (a creature pacing, imps at work) must see
// the map as it is at each, whatever was seen from there before: a wall dug out and put
// back, and an open slab hidden again after it was revealed.
TEST_F(Life, ARevealFromTheSameSlabSeesTheMapAsItIsNow) {
  map(lines(kWalledRoom));
  const uint8_t floor = slab_at(1, 1).slab, wall = slab_at(5, 4).slab, rock = slab_at(4, 4).slab;
  const std::string as_drawn = kWalledRoomSeenFrom3_4;
  const std::string dug_out =
      " ####### \n"
      "  .....  \n"
      "# .....  \n"
      "#......  \n"
      "#......  \n"
      "#......  \n"
      "#..#.#.  \n"
      "# . #    \n"
      " ##      \n";
  struct Step {
    const char* what;
    uint8_t at_4_4, at_5_4;
    int hide_x, hide_y;  // an open slab hidden again before the reveal, -1 none
    const std::string& seen;
  };
  const Step steps[] = {
      {"as drawn", rock, wall, -1, -1, as_drawn},
      {"one open slab hidden again", rock, wall, 2, 3, as_drawn},
      {"the walls east dug out", floor, floor, -1, -1, dug_out},
      {"the walls put back", rock, wall, -1, -1, as_drawn},
  };
  Thing& c = make(1, 0, 3 * 3 + 1, 3 * 4 + 1);
  for (const Step& step : steps) {
    slab_at(4, 4).slab = step.at_4_4;
    slab_at(5, 4).slab = step.at_5_4;
    if (step.hide_x < 0)
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) set_slab_revealed_mask(0, x, y);
    else
      set_slab_revealed_mask(0, step.hide_x, step.hide_y);
    reveal_from_slab(c, 3, 4);
    EXPECT_EQ(seen(0, 0, 9, 9), step.seen) << step.what;
  }
}

TEST_F(Life, NearTheMapEdgeColumnRaysSkipStepsThatLeaveTheMap) {
  map(lines(open_rows(12, 6)));
  Thing& c = make(1, 0, 3 * 5 + 1, 3 * 1 + 1);
  reveal_from_slab(c, 5, 1);
  // Row 1 lies one slab from the edge: the column rays work only on their first step,
  // and the row rays stop once their left column would leave the map (beyond 5 slabs).
  EXPECT_EQ(seen(0, 0, 12, 6),
            "..  ...  .. \n"
            "........... \n"
            "........... \n"
            "....   .... \n"
            "...     ... \n"
            "..       .. \n");
}

TEST_F(Life, ANeutralCreatureInSightJoinsAndANewKindIsAnnouncedOnce) {
  map(lines(open_rows(12, 12)));
  Thing& walker = make(1, 0, 3 * 2 + 1, 3 * 2 + 1);
  Thing& first = make(7, 5, 3 * 5 + 1, 3 * 2 + 1);
  Thing& second = make(7, 5, 3 * 6 + 1, 3 * 2 + 1);
  Thing& far = make(7, 5, 3 * 11 + 1, 3 * 2 + 1);
  for (Thing* t : {&walker, &first, &second, &far}) t->pos.z = uint16_t(get_floor_height(t->pos));
  reveal_from_slab(walker, 2, 2);
  EXPECT_EQ(+first.owner, 0);
  EXPECT_EQ(+second.owner, 0);
  EXPECT_EQ(+far.owner, 5);
  EXPECT_EQ(+game.dungeons[0].came_before_of_kind[7], 1);
  int events = 0;
  for (int i = 1; i < 100; ++i) events += event_kind(i) == 6 ? 1 : 0;
  EXPECT_EQ(events, 1);
}

TEST_F(Life, RevealedBitsAreSetOnceAndTheMaskReplacesThem) {
  EXPECT_EQ(reveal_slab_for_player(1, 3, 4), 1);
  EXPECT_EQ(reveal_slab_for_player(1, 3, 4), 0);
  EXPECT_EQ(reveal_slab_for_player(5, 3, 4), 0);
  EXPECT_EQ(map_revealed_bits(map_element_at(11, 14)), 2u);
  set_slab_revealed_mask(0x9, 3, 4);
  EXPECT_EQ(map_revealed_bits(map_element_at(9, 12)), 9u);
  EXPECT_EQ(map_revealed_bits(map_element_at(11, 14)), 9u);
}

// ---- wander lists ----

TEST_F(Life, BuildingAWanderListSpreadsOverTheQualifyingSlabs) {
  struct Case {
    int open;  // slabs of open ground, row by row from slab (1, 1), 20 a row
    int held;
    int step;  // the held positions are every step-th open slab
  };
  for (const Case& k : {Case{400, 200, 2}, Case{200, 200, 1}, Case{7, 7, 1}}) {
    std::vector<std::string> rows(22, std::string(22, '#'));
    for (int i = 0; i < k.open; ++i) rows[size_t(1 + i / 20)][size_t(1 + i % 20)] = '_';
    std::memset(game.players[4].wander_lists, 0, sizeof game.players[4].wander_lists);
    map(rows);
    build_wander_list(4, 1);
    const WanderList& w = game.players[4].wander_lists[0];
    ASSERT_EQ(+w.count, k.held) << k.open;
    for (int i = 0; i < k.held; ++i) {
      const int n = i * k.step;
      EXPECT_EQ(+w.positions[i][0], 3 * (1 + n % 20) + 1) << k.open << " " << i;
      EXPECT_EQ(+w.positions[i][1], 3 * (1 + n / 20) + 1) << k.open << " " << i;
    }
    build_wander_list(4, 0);
    EXPECT_EQ(+game.players[4].wander_lists[1].count, 0) << "the heroes know no unexplored ground";
  }
}

TEST_F(Life, ARefreshThatFindsSevenSlabsAddsTheFirstSecondFourthAndSixth) {
  map({"_#_#__#_#__#"});
  game.players[4].player_number = 4;
  WanderList& w = game.players[4].wander_lists[0];
  refresh_wander_list(game.players[4], 1);
  EXPECT_EQ(+w.scan_slab, 20);
  ASSERT_EQ(+w.count, 4);
  const int expected_x[4] = {0, 2, 5, 9};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+w.positions[i][0], 3 * expected_x[i] + 1) << i;
  refresh_wander_list(game.players[4], 1);
  EXPECT_EQ(+w.count, 4) << "held positions are not added again";
}

// A list replaced whole between refreshes (a load, a resynchronisation) is read afresh:
// the slabs it now holds are skipped, those it held before are found again.
TEST_F(Life, ARefreshAfterTheListWasReplacedSkipsTheSlabsItNowHolds) {
  map({"_#_#__#_#___"});
  game.players[4].player_number = 4;
  WanderList& w = game.players[4].wander_lists[0];
  refresh_wander_list(game.players[4], 1);
  ASSERT_EQ(+w.count, 4);
  const int replaced[3] = {2, 5, 9};
  for (int i = 0; i < 3; ++i) {
    w.positions[i][0] = uint8_t(3 * replaced[i] + 1);
    w.positions[i][1] = 1;
  }
  w.count = 3;
  w.write_slot = 3;
  w.scan_slab = 0;
  refresh_wander_list(game.players[4], 1);
  ASSERT_EQ(+w.count, 7);
  const int expected_x[4] = {0, 4, 7, 10};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+w.positions[3 + i][0], 3 * expected_x[i] + 1) << i;
  w.scan_slab = 0;
  refresh_wander_list(game.players[4], 1);
  EXPECT_EQ(+w.count, 8) << "only slab 11 is still unheld";
  EXPECT_EQ(+w.positions[7][0], 3 * 11 + 1);
}

// The scan runs from the map's last slabs on to its first: slabs held on either side of
// the end are still skipped.
TEST_F(Life, ARefreshRoundTheEndOfTheMapSkipsTheSlabsHeldOnBothSides) {
  std::vector<std::string> rows(85, std::string(85, '#'));
  for (int x = 70; x < 85; ++x) rows[84][size_t(x)] = '_';  // slabs 7210 to 7224
  for (int x = 0; x < 10; ++x) rows[0][size_t(x)] = '_';    // slabs 0 to 9
  map(rows);
  game.players[4].player_number = 4;
  WanderList& w = game.players[4].wander_lists[0];
  w.scan_slab = 7215;
  const uint8_t held[2][2] = {{3 * 77 + 1, 3 * 84 + 1}, {3 * 2 + 1, 1}};  // slabs 7217 and 2
  std::memcpy(w.positions, held, sizeof held);
  w.count = 2;
  w.write_slot = 2;
  refresh_wander_list(game.players[4], 1);
  EXPECT_EQ(+w.scan_slab, 10);
  // Found: 7215, 7216, 7218 to 7224, 0, 1, 3 to 9; the 1st, 5th, 10th and 14th are added.
  ASSERT_EQ(+w.count, 6);
  const int expected[4][2] = {{75, 84}, {80, 84}, {0, 0}, {5, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+w.positions[2 + i][0], 3 * expected[i][0] + 1) << i;
    EXPECT_EQ(+w.positions[2 + i][1], 3 * expected[i][1] + 1) << i;
  }
}

TEST_F(Life, AnEmptyWanderListGivesNoPointAndDrawsNothing) {
  game.game_seed = 1234;
  int32_t x = 7, y = 7;
  EXPECT_EQ(get_random_wander_point(0, 1, x, y), 0);
  EXPECT_EQ(+game.game_seed, 1234u);
  Coord3d pos{};
  EXPECT_EQ(get_random_dungeon_position(0, 1, pos), 0);
  EXPECT_EQ(+game.game_seed, 1234u);
}

// ---- needs ----

TEST_F(Life, SleepNeedsFollowTheHealthThresholdsAndTheLair) {
  struct Case {
    int health;  // of 800
    int lair_size;
    int anger;  // reason 3 afterwards
  };
  for (const Case& k : {Case{100, 1, 0}, Case{99, 1, 50}, Case{99, 0, 0}}) {
    game.creature_stats[1].health = 800;
    game.creature_stats[1].heal_threshold = 64;
    game.creature_stats[1].lair_size = uint8_t(k.lair_size);
    game.creature_stats[1].annoy_level = 1000;
    game.creature_stats[1].anger_no_lair = 50;
    Thing& c = make(1, 0);
    c.health = int16_t(k.health);
    EXPECT_EQ(need_sleep_critical(c, game.creature_stats[1]), 0);
    EXPECT_EQ(+person(c).anger[3], k.anger) << k.health << " " << k.lair_size;
  }
}

// The idle self spell is the first of six that the creature knows, has not on it and has
// waited out; a creature that knows none casts none.
TEST_F(Life, TheIdleSelfSpellIsTheFirstKnownThatSuits) {
  struct Case {
    std::vector<int> known;
    uint8_t spells;
    bool hurt, may_22;
    int chosen;
  } cases[] = {
      {{}, 0, true, true, 0},        {{25}, 0, false, false, 25},  {{25}, 0x40, false, false, 0},
      {{11}, 0, true, false, 11},    {{11}, 0, false, false, 0},   {{22}, 0, false, true, 22},
      {{22}, 0, false, false, 0},    {{15}, 0, false, false, 15},  {{15}, 0x02, false, false, 0},
      {{24}, 0, false, false, 24},   {{13}, 0, false, false, 13},  {{13}, 0x20, false, false, 0},
      {{13, 15}, 0, false, false, 15}, {{10, 12, 14}, 0, true, true, 0},
  };
  for (const Case& k : cases) {
    Thing& c = make(1, 0);
    Person& p = person(c);
    std::memset(p.instances_known, 0, sizeof p.instances_known);
    std::memset(p.instance_last_used, 0, sizeof p.instance_last_used);
    for (int i : k.known) p.instances_known[i] = 1;
    p.spell_flags = k.spells;
    p.max_health = 300;
    c.health = int16_t(k.hurt ? 100 : 300);
    p.creature_flags = k.may_22 ? kCreatureMaySelfSpell22 : 0;
    game.game_turn = 100000;
    EXPECT_EQ(choose_idle_self_spell(c), k.chosen) << k.known.size() << " " << int(k.spells);
    delete_thing(c);
  }
}

TEST_F(Life, AnUnpaidPayDayIsForfeitedOnceWithAnger) {
  game.creature_stats[1].pay = 100;
  game.creature_stats[1].annoy_level = 1000;
  game.creature_stats[1].anger_unpaid = 40;
  Thing& c = make(1, 0);
  person(c).owed_pay = 2;
  EXPECT_EQ(need_pay(c, game.creature_stats[1]), 0);
  EXPECT_EQ(+person(c).owed_pay, 1);
  EXPECT_EQ(+person(c).anger[1], 40);
  EXPECT_EQ(+person(c).anger[4], 5);
}

TEST_F(Life, MealsEatenInAdvanceSatisfyHunger) {
  game.creature_stats[1].hunger_rate = 10;
  game.creature_stats[1].meals_per_visit = 2;
  Thing& c = make(1, 0);
  person(c).hunger_counter = 11;
  set_meals_in_advance(person(c), 3);
  EXPECT_EQ(need_food(c, game.creature_stats[1]), 0);
  EXPECT_EQ(meals_in_advance(person(c)), 1);
  EXPECT_EQ(life_stamp(person(c), kStampHunger), 1000u);
  EXPECT_EQ(+c.state, kStateCreatureIdle);
}

TEST_F(Life, HungerCostsHealthOnItsIntervalOncePastTheRate) {
  game.creature_stats[1].hunger_rate = 5;
  game.creature_stats[1].health = 800;
  Thing& c = make(1, 0);
  const int16_t start = c.health;
  uint8_t* g = reinterpret_cast<uint8_t*>(&game);
  g[gs_offset(1371055)] = 3;  // health lost
  g[gs_offset(1371057)] = 2;  // every 2 turns
  int steps = 0;
  for (int i = 0; i < 8; ++i, ++game.game_turn) steps += creature_need_timer_step(c);
  EXPECT_EQ(steps, 3);
  EXPECT_LT(+c.health, start);
  person(c).hold_flags |= 0x02;
  EXPECT_EQ(creature_need_timer_step(c), 0);
}

// ---- anger ----

TEST_F(Life, AMaskOfBit5AlwaysLandsOnWandering) {
  game.creature_stats[1].anger_job_mask = 32;
  for (uint32_t seed : {1u, 77u, 9999u}) {
    game.game_seed = seed;
    Thing& c = make(1, 0);
    EXPECT_EQ(choose_anger_job(c), 1);
    EXPECT_EQ(+c.state, kStateAngryWander);
    EXPECT_TRUE(person(c).creature_flags & 0x10);
  }
}

TEST_F(Life, AHeldCreatureGainsAngerButDoesNotAct) {
  game.creature_stats[1].annoy_level = 100;
  game.creature_stats[1].anger_job_mask = 32;
  Thing& c = make(1, 0);
  c.flags |= kThingInLimbo;
  add_creature_anger(c, 300, 4);
  EXPECT_EQ(creature_is_very_annoyed(c), 1);
  game.game_turn = 64 * 100 - c.index;
  EXPECT_EQ(angry_creature_turn(c, game.creature_stats[1]), 0);
  EXPECT_EQ(+c.state, kStateCreatureIdle);
  c.flags &= uint8_t(~kThingInLimbo);
  EXPECT_EQ(angry_creature_turn(c, game.creature_stats[1]), 1);
  EXPECT_EQ(+c.state, kStateAngryWander);
}

// ---- heroes ----

TEST_F(Life, AHeroInAGateComesBackOutOrDiesWhenTheGateIsGone) {
  uint8_t* g = reinterpret_cast<uint8_t*>(&game);
  g[gs_offset(1377112)] = 5;  // the stay, in turns
  for (bool gate_stays : {true, false}) {
    Thing& hero = make(1, 4);
    Thing* gate = create_object(hero.pos, 49, 4, -1);
    ASSERT_NE(gate, nullptr);
    set_thing_gold(hero, 300);
    internal_set_creature_state(hero, kStateHeroPicksUpObject);
    run_state_process(hero);
    EXPECT_EQ(+hero.state, kStateHeroCarriesObject);
    EXPECT_EQ(thing_gold(hero), 0);
    EXPECT_TRUE(hero.move_flags & kMoveCarriedOff);
    if (!gate_stays) delete_thing(*gate);
    const uint16_t index = hero.index;
    for (int i = 0; i < 5; ++i) run_state_process(hero);
    if (gate_stays) {
      EXPECT_FALSE(hero.move_flags & kMoveCarriedOff);
      EXPECT_NE(+hero.state, kStateHeroCarriesObject);
    } else {
      const Thing* t = thing_get(index);
      EXPECT_TRUE(t == nullptr || !(t->flags & kThingInUse) || t->thing_class != kThingCreature);
    }
  }
}

// Player 0's heart at slab (1, 1), player 1's at (12, 1), the hero between them at
// (6, 1); a wall slab at either side shuts a heart off from the hero.
TEST_F(Life, HeroesScanGaolersFromTheLowestAndFallBackToTheHeart) {
  struct Case {
    bool open0, open1;
    uint8_t heart0_state;  // 3: destroyed
    int target;            // 255: none
  };
  const Case cases[] = {{true, true, 0, 0}, {false, true, 0, 1}, {true, false, 0, 0},
                        {true, true, 3, 1}, {false, false, 0, 255}};
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    std::string row = "#_w___________#";
    if (k.open0) row[2] = '_';
    if (!k.open1) row[11] = 'w';
    map({"###############", row, "###############"});
    for (int p = 0; p < 2; ++p) {
      game.players[p].kind = kPlayerKindGaoler;
      Thing* heart = create_object(at_cell(3 * (p == 0 ? 1 : 12) + 1, 4), 5, uint8_t(p), -1);
      ASSERT_NE(heart, nullptr);
      if (p == 0) heart->state = k.heart0_state;
      game.dungeons[p].heart_thing = heart->index;
    }
    Thing& hero = make(6, 4, 19, 4);
    internal_set_creature_state(hero, kStateHeroChoosesTarget);
    person(hero).state_sound_turn = 0;
    hero_chooses_target_state(hero);
    EXPECT_EQ(+hero_target_player(person(hero)), k.target) << k.open0 << k.open1 << +k.heart0_state;
    EXPECT_EQ(hero_scan_turn(person(hero)), uint32_t{game.game_turn});
  }
  // With a target, every objective that finds nothing to do turns to the heart.
  for (uint8_t objective : {1, 2, 4}) {
    TearDown();
    SetUp();
    map({"###############", "#_____________#", "###############"});
    game.players[0].kind = kPlayerKindGaoler;
    Thing* heart = create_object(at_cell(4, 4), 5, 0, -1);
    ASSERT_NE(heart, nullptr);
    game.dungeons[0].heart_thing = heart->index;
    Thing& hero = make(6, 4, 19, 4);
    internal_set_creature_state(hero, kStateHeroChoosesTarget);
    person(hero).state_sound_turn = 0;
    person(hero).objective = objective;
    set_hero_target_player(person(hero), 0);
    set_hero_request_turn(person(hero), game.game_turn - 401);
    hero_chooses_target_state(hero);
    EXPECT_EQ(+person(hero).objective, 3) << +objective;
  }
}

// A hero sent to attack rooms walks into the nearest room of its target that is
// neither heart nor entrance, to damage it, and the owner is told of the attack.
TEST_F(Life, AHeroAttackingRoomsHeadsIntoTheTargetsRoomAndRaisesTheEvent) {
  ascii_map({"###############", "#_RR__________#", "###############"},
            {"...............", ".000...........", "..............."});
  Room* research = room_on_slabs_2_and_3(kRoomResearch);
  ASSERT_NE(research, nullptr);
  finish_map();
  game.players[0].kind = kPlayerKindGaoler;
  Thing* heart = create_object(at_cell(4, 4), 5, 0, -1);
  ASSERT_NE(heart, nullptr);
  game.dungeons[0].heart_thing = heart->index;
  Thing& hero = make(6, 4, 37, 4);
  internal_set_creature_state(hero, kStateHeroChoosesTarget);
  person(hero).state_sound_turn = 0;
  person(hero).objective = 1;  // attack rooms
  set_hero_target_player(person(hero), 0);
  set_hero_request_turn(person(hero), game.game_turn - 401);
  hero_chooses_target_state(hero);
  EXPECT_EQ(+person(hero).objective, 1);
  EXPECT_EQ(+hero.pending_state, kStateHeroDamageRoom);
  EXPECT_EQ(+person(hero).job_room, +research->index);
  bool told = false;
  for (const Event& e : game.events) told |= (e.flags & 1) && e.kind == 19 && e.player == 0;  // room attacked
  EXPECT_TRUE(told);
}

TEST_F(Life, ATunnellersHistoryIsKeptOutsideTheTargetChoice) {
  Thing& t = make(8, 4, 20, 30);
  internal_set_creature_state(t, kStateTunnellerChoosesTarget);
  hero_record_visited_cell(t);
  EXPECT_EQ(tunneller_history_cell(person(t), 0), (30 << 8) | 20);
  internal_set_creature_state(t, kStateHeroChoosesTarget);
  set_hero_scan_turn(person(t), 123);
  hero_record_visited_cell(t);
  EXPECT_EQ(hero_scan_turn(person(t)), 123u);
}

// ---- free will ----

TEST_F(Life, WanderingLastsOneHundredAndTwentyEightTurnsAfterTurn65536) {
  game.game_turn = 65536 + 40;
  Thing& c = make(1, 0);
  person(c).state_sound_turn = 0;
  for (int s = kStampLairSearch; s <= kStampRoomJob; s += 4) set_life_stamp(person(c), LifeStamp(s), game.game_turn);
  run_state_process(c);
  ASSERT_EQ(+c.state == kStateWander || +c.pending_state == kStateWander, true);
  EXPECT_EQ(+person(c).state_timer, 40);
  game.game_turn += 127;
  internal_set_creature_state(c, kStateWander);
  run_state_process(c);
  EXPECT_TRUE(c.state == kStateWander || c.pending_state == kStateWander);
  game.game_turn += 1;
  internal_set_creature_state(c, kStateWander);
  run_state_process(c);
  EXPECT_TRUE(c.state != kStateWander && c.pending_state != kStateWander);
}

// A kind that likes only training (bit length 4, step 128) tries it when the roll's
// value is above 128, and otherwise takes no liked job that turn; one that likes nothing
// never rolls.
TEST_F(Life, TheLikedJobRollTriesTrainingOnlyAbove128AndAnEmptyMaskNeverRolls) {
  map(lines(open_rows(12, 6)));
  for (int sx = 6; sx <= 8; ++sx)
    for (int sy = 1; sy <= 3; ++sy) ASSERT_NE(place_room_slab(0, kRoomTraining, 3 * sx + 1, 3 * sy + 1), nullptr);
  CreatureStats& s = game.creature_stats[1];
  s.main_job = 0;
  s.lair_size = 0;
  s.heal_threshold = 0;
  s.field29 = 10;  // it can train
  game.dungeons[0].max_level_of_kind[1] = 10;
  struct Case {
    uint16_t liked;
    uint32_t seed;
  } cases[] = {{8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {0, 1}};
  bool both_sides[2] = {false, false};
  for (const Case& k : cases) {
    s.liked_jobs = k.liked;
    Thing& c = make(1, 0, 4, 4);
    game.game_seed = k.seed;
    // the idle state draws which of its three choices comes first, then the roll
    const uint32_t r = seed_step(seed_step(k.seed)) % 512;
    run_state_process(c);
    const bool training = c.pending_state == kStateArriveAtTraining;
    const bool tries = k.liked == 8 && r > 128;
    EXPECT_EQ(training, tries) << k.liked << " r " << r;
    if (k.liked == 0) {
      EXPECT_EQ(uint32_t{game.game_seed}, seed_step(k.seed)) << "only the choice order is drawn";
    } else {
      both_sides[tries] = true;
    }
  }
  EXPECT_TRUE(both_sides[0] && both_sides[1]);  // the seeds give rolls on each side of 128
}

TEST_F(Life, OfTwoCreaturesWaitingAtOneDoorTheHigherIndexStepsAside) {
  map(lines(open_rows(8, 8)));
  Thing* door = create_door(at_cell(16, 10), 1, 0, 1, 1);
  ASSERT_NE(door, nullptr);
  door->creation_turn = 0;
  Thing& a = make(1, 0, 10, 10);
  Thing& b = make(1, 0, 10, 10);
  for (Thing* t : {&a, &b}) {
    internal_set_creature_state(*t, kStateWaitAtDoor);
    person(*t).door_waited_for = door->index;
  }
  run_state_process(b);
  run_state_process(a);
  EXPECT_EQ(+a.state, kStateWaitAtDoor);
  EXPECT_EQ(+a.pending_state, 0);
  EXPECT_EQ(+b.pending_state, kStateWaitAtDoor);
}

TEST_F(Life, CyclingByKindTakesTheHighestLevelAndByColumnVisitsEachOnce) {
  game.creature_stats[1].health = 100;
  game.creature_stats[2].health = 100;
  Thing& low = make(1, 0);
  Thing& high = make(1, 0);
  Thing& other = make(2, 0);
  person(high).experience_level = 3;
  for (Thing* t : {&low, &high, &other}) t->state = kStateCreatureIdle;
  EXPECT_EQ(find_next_creature_for_panel(1, -1, 0), &high);
  EXPECT_EQ(find_next_creature_for_panel(1, -1, 0), &high);
  std::vector<Thing*> visited;
  for (int i = 0; i < 4; ++i) visited.push_back(find_next_creature_for_panel(-1, 0, 0));
  EXPECT_EQ(visited[3], visited[0]);
  EXPECT_NE(visited[0], visited[1]);
  EXPECT_NE(visited[1], visited[2]);
  EXPECT_NE(visited[0], visited[2]);
  person(low).experience_level = 0;
  person(high).experience_level = 0;
  EXPECT_EQ(find_highest_level_creature(1, 0), nullptr);
}

// The first search takes the first annoyed creature even in a hand; the cycle from a
// creature on the map passes over it.
TEST_F(Life, TheFirstAnnoyedCreatureIsFoundInAHandButTheCycleSkipsIt) {
  game.creature_stats[1].annoy_level = 100;
  Thing& on_map = make(1, 0);
  Thing& held = make(1, 0);  // the head of the list
  set_creature_anger(on_map, 150, 2);
  set_creature_anger(held, 150, 2);
  held.flags |= kThingInLimbo;
  const int held_index = held.index;
  EXPECT_EQ(find_next_annoyed_creature(0, 0), held_index);
  EXPECT_EQ(find_next_annoyed_creature(0, held_index), held_index);
  game.dungeons[0].last_annoyed_creature = 0;
  EXPECT_EQ(find_next_annoyed_creature(0, on_map.index), 0);
}

// ---- call to arms ----

TEST_F(Life, CallToArmsGathersOnlyTheCreaturesThatHaveARouteToTheBanner) {
  map({"____#____", "____#____", "____#____"});
  game.game_config.values[kPowerCallToArms * 19 + 27] = 20;  // range in map cells at level 0: both are within it
  game.game_config.values[kPowerCallToArms * 19 + 26] = 100;
  game.dungeons[0].total_gold = game.dungeons[0].reserve_gold = 10000;
  game.creature_stats[1].anger_call_to_arms = 0;
  Thing& near = make(1, 0, 7, 7);
  Thing& walled_off = make(1, 0, 19, 4);
  ASSERT_EQ(cast_call_to_arms(0, 4, 4, 0, 1), 1);
  process_call_to_arms(0);
  EXPECT_EQ(creature_current_state(near), kStateCalledToArms);
  EXPECT_NE(person(near).control_flags & kControlAnswersCall, 0);
  EXPECT_NE(creature_current_state(walled_off), kStateCalledToArms);
  EXPECT_EQ(person(walled_off).control_flags & kControlAnswersCall, 0);
  turn_off_call_to_arms(0);
  EXPECT_EQ(person(near).control_flags & kControlAnswersCall, 0);
}

// ---- sight across hazard floor ----

TEST_F(Life, OnlyACreatureThatAvoidsHazardsSeesAcrossLavaAsAcrossAHazard) {
  map({"__=__"});
  Thing& looker = make(1, 0, 1, 1);
  Thing& target = make(2, 1, 13, 1);
  game.creature_stats[1].eye_height = 256;
  game.creature_stats[1].avoids_hazards = 1;
  EXPECT_EQ(creature_can_see(looker, target), 2);
  EXPECT_EQ(creature_sees_thing(looker, target), 1);
  game.creature_stats[1].avoids_hazards = 0;
  EXPECT_EQ(creature_can_see(looker, target), 1);
}

// Over the one-cube wall of kit level 17: a target's feet are hidden, its top is seen
// from eyes high enough.
TEST_F(Life, ATargetBehindALowWallIsSeenByItsTopFromHighEnoughEyes) {
  const datakit::KitLevel level = datakit::kit_level(datakit::kFoundationsLevel);
  map(level.rows);
  datakit::raise_floor_slabs(level.low_wall, 1);
  const int x = datakit::FoundationsPlaces{}.low_wall_x;
  Thing& looker = make(1, 0, 3 * (x - 2) + 1, 4);
  Thing& target = make(2, 1, 3 * (x + 2) + 1, 4);
  for (Thing* t : {&looker, &target}) t->pos.z = uint16_t(get_floor_height(t->pos));
  ASSERT_FALSE(line_of_sight_3d(Coord3d{looker.pos.x, looker.pos.y, uint16_t(looker.pos.z + 256)}, target.pos));
  struct Case {
    int eye_height, sees;
  } cases[] = {{256, 1}, {0, 0}};
  for (const Case& c : cases) {
    game.creature_stats[1].eye_height = uint16_t(c.eye_height);
    EXPECT_EQ(creature_sees_thing(looker, target), c.sees) << c.eye_height;
    EXPECT_EQ(creature_can_see(looker, target), c.sees) << c.eye_height;
  }
}

// A hero sent to steal gold, with room in its purse, walks to the centre of a treasure
// room of its target that holds gold; with only empty treasure rooms it turns to the
// heart.
TEST_F(Life, AHeroStealingGoldHeadsForATreasureRoomHoldingGold) {
  for (uint16_t stored : {uint16_t{1}, uint16_t{0}}) {
    SCOPED_TRACE(stored);
    TearDown();
    SetUp();
    ascii_map({"###############", "#_RR__________#", "###############"},
              {"...............", ".000...........", "..............."});
    Room* treasure = room_on_slabs_2_and_3(kRoomTreasure);
    ASSERT_NE(treasure, nullptr);
    treasure->used_capacity = stored;
    finish_map();
    game.players[0].kind = kPlayerKindGaoler;
    Thing* heart = create_object(at_cell(4, 4), 5, 0, -1);
    ASSERT_NE(heart, nullptr);
    game.dungeons[0].heart_thing = heart->index;
    game.creature_stats[6].gold_hold = 500;
    Thing& hero = make(6, 4, 37, 4);
    internal_set_creature_state(hero, kStateHeroChoosesTarget);
    person(hero).state_sound_turn = 0;
    person(hero).objective = 4;  // steal gold
    set_hero_target_player(person(hero), 0);
    set_hero_request_turn(person(hero), game.game_turn - 401);
    hero_chooses_target_state(hero);
    if (stored) {
      EXPECT_EQ(+person(hero).objective, 4);
      EXPECT_EQ(+hero.pending_state, kStateHeroGoToStealGold);
      EXPECT_EQ(+person(hero).job_room, +treasure->index);
    } else {
      EXPECT_EQ(+person(hero).objective, 3);
    }
  }
}

// A creature owed pay whose treasure room holding gold lies behind its owner's locked
// door (closed to its own routes) heads into that room to take its pay all the same.
TEST_F(Life, AnOwedCreatureHeadsForATreasureRoomBehindADoor) {
  ascii_map({"##########", "#_TT_D___#", "##########"}, {"..........", ".000000000", ".........."});
  Room* treasure = room_on_slabs_2_and_3(kRoomTreasure);
  ASSERT_NE(treasure, nullptr);
  treasure->used_capacity = 1;
  ASSERT_NE(create_door(at_cell(16, 4), 1, 0, 0, 1), nullptr);
  for (int c = 0; c < 9; ++c) {  // the door slab's open cells, as a built door marks them
    MapElement& m = map_element_at(uint32_t(15 + c % 3), uint32_t(3 + c / 3));
    if (!(m.flags & kCellSolid)) m.flags |= kCellDoor;
  }
  finish_map();
  game.creature_stats[1].pay = 100;
  Thing& c = make(1, 0, 22, 4);
  person(c).owed_pay = 1;
  ASSERT_EQ(creature_has_path_to(c, at_cell(10, 4), 0), 0) << "the door must bar its own routes";
  EXPECT_EQ(need_pay(c, game.creature_stats[1]), 1);
  EXPECT_EQ(+c.pending_state, kStateTakePay);
  EXPECT_EQ(+person(c).job_room, +treasure->index);
}
