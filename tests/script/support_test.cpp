// Script support: action points, creatures made at a point, a gate or a heart,
// parties, tunnellers and computer players.
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "computer/compturn.h"
#include "core/angles.h"
#include "creatures/group.h"
#include "core/random.h"
#include "render/LIGHT.h"
#include "world/MOVE.h"
#include "world/MAPWHO.h"
#include "tools/datakit/map_builder.h"
#include "script_world.h"

namespace {

// ---------------------------------------------------------------------------------
// Action points

TEST_F(ScriptWorldTest, RangeZeroCountsOnlyItsOwnCellRangeThreeLessThanThreeCells) {
  // Range is in map units of 256 to a cell. The creature on cell 62, 41 is offset by 512 and 256
  // from point 7, about 572 in a straight line and below 768. The one on cell 63, 40 is exactly
  // 768 away, so a range must be beaten, not just met.
  action_point(6, 40, 40, 0);
  action_point(7, 60, 40, 3 * 256);
  creature(1, 0, 41, 40);  // next to point 6
  creature(1, 1, 40, 40);  // on point 6
  creature(1, 0, 62, 41);  // about two cells from point 7
  creature(1, 1, 63, 40);  // three cells from point 7: not inside
  find_players_inside_action_point(6);
  find_players_inside_action_point(7);
  // Each player has one bit, 1 shifted left by the player number: 0x02 is player 1 alone and 0x01
  // is player 0 alone. A neighbour wrongly counted at point 6 would give 0x03.
  EXPECT_EQ(action_point_flags(6), 0x02u);
  EXPECT_EQ(action_point_flags(7), 0x01u);
}

TEST_F(ScriptWorldTest, EachPointIsLookedAtOnceEvery32TurnsAndResetClearsItsByte) {
  action_point(5, 40, 40, 2 * 256);
  Thing& walker = creature(1, 0, 40, 40);
  std::vector<uint32_t> looked;
  for (uint32_t turn = 0; turn < 70; ++turn) {
    game.game_turn = turn;
    const uint32_t before = action_point_flags(5);
    update_action_points();
    if (action_point_flags(5) != before) looked.push_back(turn);
    // The byte is cleared by hand after each turn because a look only adds bits. Left at 1, it
    // would not change at turn 59 and the second look would go unrecorded.
    game.action_points[5].players_inside = 0;
  }
  EXPECT_EQ(looked, (std::vector<uint32_t>{27, 59}));  // (turn + 5) mod 32 = 0
  // A creature that passes between two looks is not counted.
  game.game_turn = 27;
  // The walker is away for the look at turn 27 and back for the one at turn 59. The loop above
  // left the byte at 0, so whatever is read next comes from these two looks.
  move_thing_in_map(walker, cell(80, 80));
  update_action_points();
  EXPECT_EQ(action_point_flags(5), 0u);
  move_thing_in_map(walker, cell(40, 40));
  game.game_turn = 59;
  update_action_points();
  EXPECT_EQ(action_point_flags(5), 1u);
  run_script_command(kCmdResetActionPoint, 0, 5, 0, 0);
  EXPECT_EQ(action_point_flags(5), 0u);
}

TEST_F(ScriptWorldTest, ImpsCountAndHeroesCountAsPlayerFour) {
  action_point(6, 40, 40, 0);
  creature(23, 1, 40, 40);  // an imp, in the imp list
  creature(6, 4, 40, 40);
  find_players_inside_action_point(6);
  // 0x12 is 0x02 for player 1, from the imp, plus 0x10 for player 4, from the hero.
  EXPECT_EQ(action_point_flags(6), 0x12u);
}

// ---------------------------------------------------------------------------------
// Creation

TEST_F(ScriptWorldTest, AHeroMadeAtAnActionPointArrivesFromTheCeiling) {
  action_point(6, 40, 40, 0);
  // A negative location names an action point, so -6 is point 6. The 120 ends up in the first four
  // bytes of the thing's data and the 3 becomes its experience level, as the checks below show.
  Thing* hero = create_creature_at_location(4, 1, -6, 120, 3);
  ASSERT_NE(hero, nullptr);
  // The unary plus makes an int copy of the field, so a byte prints as a number in a failure
  // message and no reference is bound to the field itself.
  EXPECT_EQ(+hero->pos.x, 40 * 256 + 128);  // range 0: the point itself
  EXPECT_EQ(+hero->pos.y, 40 * 256 + 128);
  EXPECT_EQ(+hero->pos.z, get_map_ceiling_height(hero->pos));
  EXPECT_EQ(+hero->state, 96);
  EXPECT_EQ(+person_of(*hero)->state_timer, 24);
  EXPECT_EQ(hero->draw_flags & kDrawHidden, kDrawHidden);
  EXPECT_EQ(thing_data_u32(*hero, 0), 120u);
  EXPECT_EQ(+person_of(*hero)->experience_level, 3);
  EXPECT_EQ(+person_of(*hero)->flee_position.x, 40 * 256 + 128);
  EXPECT_EQ(hero_target_player(*person_of(*hero)), 255);

  // Same kind and same point, but owner 0: the ceiling arrival depends on the owner. This creature
  // stands visible at floor height at once.
  Thing* own = create_creature_at_location(0, 1, -6, 0, 0);  // a Gaoler's creature
  ASSERT_NE(own, nullptr);
  EXPECT_NE(+own->state, 96);
  EXPECT_EQ(+own->pos.z, get_thing_height_at(*own, own->pos));
  EXPECT_LT(+own->pos.z, +hero->pos.z);
  EXPECT_EQ(own->draw_flags & kDrawHidden, 0);
}

TEST_F(ScriptWorldTest, WithARangeTheSpotLiesOnTheCircleAndNeverLeavesTheMap) {
  action_point(6, 40, 40, 3 * 256);
  for (int i = 0; i < 8; ++i) {
    // The seed is copied before the call, since creation draws its angle from the game seed.
    // Stepping the copy once predicts that angle, which holds only while the angle is the first
    // number creation draws.
    const uint32_t seed = game.game_seed;
    const int32_t angle = static_cast<int32_t>(seed_step(seed) % 2048);
    const uint32_t index = create_hero_at_action_point(6, kThingCreature, 1, 0, 1);
    Thing* t = thing_get(index);
    ASSERT_NE(t, nullptr);
    const int32_t dx = (3 * 256 * angle_sin(angle)) >> 16;
    // The negation sits between the two shifts, and right shifts of negative numbers round down. A
    // product of 300 gives -1 here, while negating after a single shift by 16 would give 0, so the
    // expression must keep this order to match to the unit.
    const int32_t dy = (-((3 * 256 * angle_cos(angle)) >> 8)) >> 8;
    EXPECT_EQ(+t->pos.x, 40 * 256 + 128 + dx);
    EXPECT_EQ(+t->pos.y, 40 * 256 + 128 + dy);
    // Each axis is rounded to a whole unit on its own, hence the tolerance of 2 around the radius
    // of 768.
    EXPECT_NEAR(std::hypot(dx, dy), 768.0, 2.0);
  }
  // A point at the map's corner: spots off the map are clamped to its edge, never
  // wrapped to the far side; in the rock border they are moved out or freed.
  ActionPoint& edge = action_point(7, 0, 0, 10 * 256);
  // The helper centres a point in its cell, at 128, 128. Zeroing both puts it exactly on the
  // corner, so that a circle of 2560 units lies mostly outside the map.
  edge.x = edge.y = 0;
  for (int i = 0; i < 16; ++i) {
    Thing* t = thing_get(create_hero_at_action_point(7, kThingCreature, 1, 0, 1));
    // A spot in the border may have no free place near it, so a failed creation is accepted here
    // and only the creatures that were made are checked.
    if (t == nullptr) continue;
    // Twelve cells are the range of ten plus two for being moved out of the rock. An offset of
    // -2560 wrapped to 16 bits would be 62976, far beyond this limit.
    EXPECT_LT(+t->pos.x, 12 * 256);
    EXPECT_LT(+t->pos.y, 12 * 256);
  }
}

TEST_F(ScriptWorldTest, GateHeroesFallFromAboveTheGateWithAPush) {
  Thing& gate = hero_gate(7, 60, 60);
  const uint32_t index = create_hero_at_hero_gate(7, kThingCreature, 1, 4, 1);
  Thing* t = thing_get(index);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(+t->pos.x, +gate.pos.x);
  EXPECT_EQ(+t->pos.y, +gate.pos.y);
  EXPECT_EQ(person_of(*t)->hero_origin & 0x02, 0x02);
  EXPECT_EQ(person_of(*t)->creature_flags & 0x20, 0x20);
  EXPECT_EQ(t->move_flags & 0x04, 0x04);
  // The push varies from hero to hero, so only its half-open ranges are checked: 80 to 175 upwards
  // and -96 to 95 sideways.
  EXPECT_GE(+t->push.z, 80);
  EXPECT_LT(+t->push.z, 176);
  EXPECT_GE(+t->push.x, -96);
  EXPECT_LT(+t->push.x, 96);
}

TEST_F(ScriptWorldTest, EachFailureReportsItsMessageAndMakesNothing) {
  heart(1, 1, 1);  // in the rock border
  // A case passes when one captured report matches both module and message; further reports beside
  // it are allowed.
  struct Case {
    std::function<void()> act;
    const char* module;
    const char* message;
  };
  // A location of -1009 asks for gate 9, which is not on the map, and a positive one for a
  // player's heart: player 2 has none and player 1's is in the border. The message for the missing
  // heart names the owner, 4, not the player whose heart was sought. The third argument of
  // create_hero_at_location is the heading, where 4 is the appropriate dungeon and 0 is no heading
  // at all.
  const Case cases[] = {
      {[] { create_creature_at_location(4, 1, -1009, 0, 0); }, "Scrsupp", "Script error - could not find hero door"},
      {[] { create_creature_at_location(4, 1, 2, 0, 0); }, "Scrsupp", "SCRIPT SUPPORT - Player 4 has no dungeon heart"},
      {[] { create_creature_at_location(4, 1, 1, 0, 0); }, "Scrsupp", "SCRIPT SUPPORT - Dungeon heart created thing in wall"},
      {[] { create_hero_at_location(4, -1, 3, 2, 0, 0); }, "Scrsupp", "SCRIPT SUPPORT - No Dungeon Heart to send tunneller to!"},
      {[] { create_hero_at_location(4, -1, 2, 3, 0, 0); }, "Scrsupp", "SCRIPT SUPPORT - No Dungeon Heart to send tunneller to!"},
      {[] { create_hero_at_location(4, -1, 4, 0, 0, 0); }, "Scrsupp",
       "SCRIPT SUPPORT - Could not find appropriate dungeon to send tunneller to!"},
      {[] { create_hero_at_location(4, -1, 0, 3, 0, 0); }, "SCRIPT", "Invalid HEAD_FOR"},
      {[] { activate_computer_player(4, 1); }, "Scrsupp", "Cannot make player 4 a computer of type 1"},
      {[] { activate_computer_player(0, 13); }, "Scrsupp", "Cannot make player 0 a computer of type 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Counted anew for each case, because tunnellers made by earlier cases stay in the list.
    const int creatures = thing_list_get(kListCreatures)->count;
    ErrorCapture errors;
    c.act();
    bool seen = false;
    for (auto& e : errors.all()) seen |= e.module == c.module && e.message == c.message;
    EXPECT_TRUE(seen);
    const std::string m = c.message;  // a tunneller stays where it was made
    // The heading error has no "tunneller" in its text, so it is exempted by its full message: its
    // creature too is made before the heading is judged.
    if (m.find("tunneller") == std::string::npos && m != "Invalid HEAD_FOR") {
      EXPECT_EQ(+thing_list_get(kListCreatures)->count, creatures);
    }
  }
  // A party of more than eight members.
  t().parties[0].member_count = 9;
  t().party_count = 1;
  ErrorCapture errors;
  // The count of 9 was written straight into the table, past the parser, so create_party itself
  // has to refuse it.
  EXPECT_EQ(create_party(0, 4, -1, 2), nullptr);
  int too_big = 0;
  for (auto& e : errors.all()) too_big += e.module == "SCRIPT" && e.message == "Party too big";
  EXPECT_EQ(too_big, 2);  // once for each copy asked for
}

// A reusable arrival of 65,535 creatures, or of as many copies of a party, at a point in
// solid rock: every creature would search the places round it in vain. Each turn costs
// one search for the creatures and one for each member of the party's first copy.
TEST_F(ScriptWorldTest, AReusableFloodWhereNoneFitsCostsOneSearchATurn) {
  // Solid rock replaces the fixture's open floor for this test; SetUp copies the saved level back
  // before the next one.
  EXPECT_EQ(datakit::build_ascii_map(game, std::vector<std::string>(85, std::string(85, '#'))), "");
  action_point(6, 40, 40, 0);
  const ScriptCreatureArrival knight{0, -1, 6, 4, 0, 0, 0, 1};
  ScriptParty& party = t().parties[0];
  party.members[0] = party.members[1] = knight;
  party.member_count = 2;
  t().party_count = 1;
  // Condition -1 ties the record to no condition, so it is due on each call, and the reusable flag
  // keeps it from being marked done after the first turn.
  t().arrivals[0] = ScriptCreatureArrival{kScriptFlagReusable, -1, 1, 4, -6, 0, 0, 65535};
  t().arrivals[1] = ScriptCreatureArrival{kScriptFlagReusable, -1, 0, 4, -6, 0, 0, 65535};  // party 0
  t().arrival_count = 2;
  for (int turn = 0; turn < 3; ++turn) {
    ErrorCapture errors;
    const auto start = std::chrono::steady_clock::now();
    process_script();
    const auto took = std::chrono::steady_clock::now() - start;
    int searches = 0;
    for (auto& e : errors.all()) searches += e.message == "Cannot find valid position to place thing";
    // Without the early stop one turn would take 65535 searches for the creatures and 131070 for
    // the two-member party, 196605 together.
    EXPECT_EQ(searches, 1 + 2) << turn;
    // The time limit is generous; it catches a loop that still runs through all copies without
    // reporting anything.
    EXPECT_LT(took, std::chrono::seconds(5)) << turn;
    EXPECT_EQ(+thing_list_get(kListCreatures)->count, 0);
  }
}

TEST_F(ScriptWorldTest, AHeroWithNoFreeLightIsStillMadeAndTheLightReported) {
  LightDescription d{};
  d.radius = 256;
  d.intensity = 1;
  // Takes lights until light_create returns 0, which means none is left. The guard ends the loop
  // even if that never happens.
  for (int guard = 0; guard < 100000 && light_create(d) != 0; ++guard) {
  }
  ErrorCapture errors;
  // Up to 32 heroes are tried, stopping at the first report, which allows for heroes that ask for
  // no light. Each one must still be made.
  for (int i = 0; i < 32 && !errors.saw("Cannot allocate light to new hero"); ++i)
    EXPECT_NE(create_hero_at_action_point(1, kThingCreature, 1, 4, 1), 0u);
  EXPECT_TRUE(errors.saw("Cannot allocate light to new hero"));
}

TEST_F(ScriptWorldTest, ActivatingAComputerPlayerMakesItAComputerGaoler) {
  heart(2, 50, 50);
  // The fixture sets up players 0, 1 and 4 only, so the in-use flag and the number of player 2
  // checked below must come from this call.
  EXPECT_EQ(activate_computer_player(2, 5), 1);
  const Player& p = game.players[2];
  EXPECT_EQ(p.flags & (kPlayerInUse | kPlayerComputer), kPlayerInUse | kPlayerComputer);
  EXPECT_EQ(+p.player_number, 2);
  EXPECT_EQ(+p.kind, kPlayerKindGaoler);
  EXPECT_TRUE(computer_player_set_up(2));
  // Player -1 would index memory before the arrays, so the refusal must leave every byte outside
  // the script block unchanged. The vectors are compared inside EXPECT_TRUE to keep a failure from
  // printing the whole structure.
  const auto before = world_bytes();
  EXPECT_EQ(activate_computer_player(-1, 5), 0);
  EXPECT_TRUE(world_bytes() == before);
}

// The program's seats are people's: the level's computer player sets up the record a
// person's assistant plays by but leaves the seat theirs. The runner's stand-in seats
// are taken.
TEST_F(ScriptWorldTest, AComputerPlayerOfTheLevelTakesNoSeatAPersonHolds) {
  heart(1, 50, 50);
  for (const bool people : {true, false}) {
    SCOPED_TRACE(people ? "the program" : "the runner");
    people_hold_seats = people;
    Player& p = game.players[1];
    // The flags are set afresh in each pass so that neither starts with a computer flag from
    // before.
    p.flags = kPlayerInUse;
    p.player_number = 1;
    EXPECT_EQ(activate_computer_player(1, 3), 1);
    EXPECT_EQ(p.flags & kPlayerComputer, people ? 0 : kPlayerComputer);
    EXPECT_TRUE(computer_player_set_up(1));
  }
  // This global lies outside the game structure that SetUp restores, so it is put back by hand for
  // the tests that follow.
  people_hold_seats = false;
}

// ---------------------------------------------------------------------------------
// Parties and tunnellers

TEST_F(ScriptWorldTest, TheStrongestMemberLeadsAndATunnellerPartyIsHeadedByItsTunneller) {
  // Party members use the same record as arrivals but read two fields differently: the fourth is
  // the objective instead of the owner, and the fifth the turns allowed instead of the location.
  // The sixth is the level, here 1, 5 and 2, so the member of kind 6 should lead.
  ScriptParty& party = t().parties[0];
  party.member_count = 3;
  party.members[0] = ScriptCreatureArrival{0, 0, 1, 2, 30, 1, 0, 0};  // objective 2, 30 turns
  party.members[1] = ScriptCreatureArrival{0, 0, 6, 3, 0, 5, 0, 0};   // a higher level
  party.members[2] = ScriptCreatureArrival{0, 0, 1, 4, 0, 2, 0, 0};
  t().party_count = 1;
  game.game_turn = 100;
  Thing* leader = create_party(0, 4, -2, 1);
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(+leader->model, 6);
  EXPECT_EQ(count_group_members(*leader), 3);
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& m = game.things[i];
    if (!(m.flags & kThingInUse) || m.thing_class != kThingCreature || m.model != 1) continue;
    // Only the member with objective 2 has a time limit: turn 100 plus its 30 turns is 130. The
    // other creature of kind 1 has objective 4 and is passed over.
    if (person_of(m)->objective == 2) {
      EXPECT_EQ(+person_of(m)->objective_turn, 130);
    }
  }

  // A member that cannot be made (kind 0) leaves the copy its leader all the same.
  t().parties[1] = party;
  t().parties[1].members[2].kind = 0;
  t().party_count = 2;
  Thing* knight = create_party(1, 4, -2, 1);
  ASSERT_NE(knight, nullptr);
  EXPECT_EQ(+knight->model, 6);
  EXPECT_EQ(count_group_members(*knight), 2);

  t().tunnellers[0] = ScriptTunnellerArrival{0, -1, 4, -2, 1, 3, 50, 2, 1};
  t().tunneller_count = 1;
  process_script();
  // process_script returns no creature, so the tunneller is looked up by its kind, 8, which no
  // party member here has.
  Thing* tunneller = nullptr;
  for (int i = 1; i < kThingSlots; ++i)
    if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingCreature && game.things[i].model == 8)
      tunneller = &game.things[i];
  ASSERT_NE(tunneller, nullptr);
  EXPECT_TRUE(creature_is_group_leader(*tunneller));
  // Four is the tunneller plus the three members of party 0. Party 1, with its member of kind 0,
  // would give only three.
  EXPECT_EQ(count_group_members(*tunneller), 4);
  EXPECT_EQ(thing_data_u32(*tunneller, 0), 50u);
  EXPECT_EQ(t().tunnellers[0].flags & kScriptFlagDone, kScriptFlagDone);
}

// A record that is not reusable is spent once it comes due, whether or not anything could be made.
// Otherwise a missing gate would be tried and reported again on every turn.
TEST_F(ScriptWorldTest, FailedCreationsStillMarkTheirRecordsDone) {
  t().arrivals[0] = ScriptCreatureArrival{0, -1, 1, 4, -1009, 0, 0, 2};  // no gate 9
  t().arrival_count = 1;
  ErrorCapture errors;
  process_script();
  EXPECT_EQ(t().arrivals[0].flags & kScriptFlagDone, kScriptFlagDone);
  EXPECT_EQ(count_creatures(1, 4), 0);
}

}  // namespace
