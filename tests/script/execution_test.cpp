// The running script: condition values, the per-turn evaluation, every command, win
// and lose, and the checks on tables that come from a saved game.
#include <cstring>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "core/packet_file_state.h"
#include "gui/side_panel.h"
#include "rooms/EVENTS.h"
#include "script_world.h"

namespace {

// Timer slots are 5 bytes apart, so their start turns are mostly unaligned; memcpy writes them
// without an aligned int pointer.
void put_i32(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

// ---------------------------------------------------------------------------------
// Condition values

TEST_F(ScriptWorldTest, EveryConditionCodeMeasuresTheBuiltDungeon) {
  Dungeon& d = game.dungeons[1];
  d.total_gold = 4321;
  game.game_turn = 777;
  d.break_in_count = 6;
  d.imp_count = 7;
  creature(1, 1);  // two wizards, a troll held in prison, one on its way there
  creature(1, 1);
  creature(16, 1, 31, 31, 40);
  creature(16, 1, 32, 32, 14, 41);
  creature(16, 1, 33, 33, 14, 12);  // state 14 but going elsewhere
  // Code 9 leaves out the two creatures held or on their way to prison, 5 - 2 = 3, while code 7
  // for kind 16 still counts all three trolls.
  d.creature_count = 5;
  // -1000 / 256 is -3.9 and must read -3; an arithmetic right shift by 8 would give -4.
  d.research_points_total = -1000;  // -3.9 rounds toward zero
  d.door_count = 11;
  d.owned_area = 12;
  d.creatures_left = 13;
  // Counter i is read by code 14 + i, and its value equals that code, so a mix-up between two
  // counters shows at once.
  for (int i = 0; i < 7; ++i) d.script_counters[i] = static_cast<uint16_t>(14 + i);
  // A timer slot is a 4-byte start turn followed by a running byte. Timer 2 reads 777 - 700 = 77;
  // timer 3 has a start turn but a zero running byte, so it reads 0 instead of 677.
  put_i32(d.script_timers + 5 * 2, 700);
  d.script_timers[5 * 2 + 4] = 1;
  put_i32(d.script_timers + 5 * 3, 100);  // set but not running
  d.gold_mined = 24000;
  // 250 does not fit a signed byte, so the flag has to be read back as unsigned.
  d.script_flags[4] = 250;
  // Code 26 adds up the player's rooms of the kind, 9 + 4 = 13; the 20 belonging to player 0 must
  // stay out.
  room(1, 14, 9);
  room(1, 14, 4);
  room(0, 14, 20);  // another player's lair
  d.doors_destroyed = 27;
  d.creatures_scavenged_lost = 28;
  d.creatures_scavenged_gained = 29;

  struct Case {
    int code, argument;
    int32_t value;
  };
  const Case cases[] = {
      {1, 0, 4321}, {2, 0, 0},   {3, 0, 0},    {4, 0, 0},    {5, 0, 777}, {6, 0, 6},
      {7, 1, 2},    {7, 16, 3},  {7, 23, 7},   {8, 0, 7},    {9, 0, 3},   {10, 0, -3},
      {11, 0, 11},  {12, 0, 12}, {13, 0, 13},  {14, 0, 14},  {15, 0, 15}, {16, 0, 16},
      {17, 0, 17},  {18, 0, 18}, {19, 0, 19},  {20, 0, 20},  {21, 2, 77}, {21, 3, 0},
      {22, 0, 1},   {23, 0, 0},  {24, 0, 24000}, {25, 4, 250}, {26, 14, 13}, {26, 3, 0},
      {27, 0, 27},  {28, 0, 28}, {29, 0, 29},  {30, 0, 0},   {31, 0, 0},  {32, 0, 0},
      {33, 0, 0},   {35, 1, 0}, {36, 0, 0},
  };
  ErrorCapture errors;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " argument " << c.argument);
    EXPECT_EQ(get_condition_value(1, c.code, c.argument), c.value);
  }
  // The codes that read a plain 0 in the table must do so quietly, without an error report.
  EXPECT_TRUE(errors.all().empty());
  // The heart is placed after the loop because the code 22 row expects 1, the value for a player
  // without one.
  heart(1, 40, 40);
  EXPECT_EQ(get_condition_value(1, 22, 0), 0);
}

TEST_F(ScriptWorldTest, AllDungeonsDestroyedCountsRivalsWithHeartsButNotMutualAllies) {
  heart(1, 40, 40);
  EXPECT_EQ(get_condition_value(0, 34, 0), 0);
  // Bit n of the alliances mask stands for player n, so 0x02 is player 0 naming player 1. The
  // alliance counts only once player 1 also has bit 0 set.
  game.players[0].alliances = 0x02;  // one-sided: still a rival
  EXPECT_EQ(get_condition_value(0, 34, 0), 0);
  game.players[1].alliances = 0x01;
  EXPECT_EQ(get_condition_value(0, 34, 0), 1);
  heart(4, 50, 50);  // the heroes count too
  EXPECT_EQ(get_condition_value(0, 34, 0), 0);
  // A one-player game measures for the local player whatever the condition names; a
  // network game for the condition's player.
  local_player_number = 4;
  // The measure is now taken for player 4, whose rival is player 1's heart. Its own heart is no
  // rival, as the next step shows when player 1's is removed.
  EXPECT_EQ(get_condition_value(0, 34, 0), 0);
  game.dungeons[1].heart_thing = 0;
  EXPECT_EQ(get_condition_value(0, 34, 0), 1);  // player 4 sees no rival left
  game.header.network_flags = kNetworkGame;
  EXPECT_EQ(get_condition_value(0, 34, 0), 0);  // player 0 still sees the heroes
}

TEST_F(ScriptWorldTest, DoorConditionAsksWhetherThePlayerOwnsADoorOfTheKind) {
  Thing* door = create_door(cell(20, 20), 2, 0, 1, 0);
  ASSERT_NE(door, nullptr);
  // The three checks vary one thing at a time: first the matching door, then another kind, then
  // another owner.
  EXPECT_EQ(get_condition_value(1, 35, 2), 1);
  EXPECT_EQ(get_condition_value(1, 35, 1), 0);
  EXPECT_EQ(get_condition_value(0, 35, 2), 0);
}

// ---------------------------------------------------------------------------------
// The turn

TEST_F(ScriptWorldTest, ANestedConditionHoldsOneTurnAfterItsParent) {
  game.dungeons[0].total_gold = 600;
  const int outer = 0;
  // Comparison 4 is a strict "greater than": 1200 > 1200 fails, so the outer condition first holds
  // on turn 1201. Comparison 6 below also accepts equality.
  condition(0, 5, 0, 4, 1200);
  condition(0, 1, 0, 6, 500, outer);
  value(1, kCmdSetFlag, 0, 1, 9);
  game.game_turn = 1200;
  turn();
  EXPECT_EQ(+t().conditions[0].status, 0);
  turn();  // turn 1201: the outer holds for the first time
  EXPECT_EQ(+t().conditions[0].status, kConditionTrueNow | kConditionHasBeenTrue | kConditionFirstTrueNow);
  // The turn in which the parent first holds is not enough for the inner condition, although 600
  // gold already meets its own test. Its command therefore runs on turn 1202.
  EXPECT_EQ(+t().conditions[1].status, 0);
  EXPECT_EQ(+game.dungeons[0].script_flags[1], 0);
  turn();
  EXPECT_EQ(+t().conditions[0].status, kConditionTrueNow | kConditionHasBeenTrue);
  EXPECT_EQ(+t().conditions[1].status, kConditionTrueNow | kConditionHasBeenTrue | kConditionFirstTrueNow);
  EXPECT_EQ(+game.dungeons[0].script_flags[1], 9);
  // Gaining lags by a turn but losing does not: once the outer fails, the inner drops its true-now
  // bit in the same turn. Its first-true bit stays set, so that bit alone does not show that a
  // condition holds.
  game.game_turn = 0;
  turn();  // the outer no longer holds: the inner only loses bit 0
  EXPECT_EQ(+t().conditions[0].status, kConditionHasBeenTrue);
  EXPECT_EQ(+t().conditions[1].status, kConditionHasBeenTrue | kConditionFirstTrueNow);
}

TEST_F(ScriptWorldTest, AllPlayersHoldsForAnyGaolerButNotTheHeroes) {
  // Player 8 means all players, and one of them passing is enough. Dungeon 4's 50 creatures are
  // ignored, while 11 in dungeon 3 is the smallest count that beats 10.
  condition(8, 9, 0, 4, 10);
  game.dungeons[4].creature_count = 50;
  turn();
  EXPECT_EQ(t().conditions[0].status & kConditionTrueNow, 0);
  game.dungeons[3].creature_count = 11;
  turn();
  EXPECT_NE(t().conditions[0].status & kConditionTrueNow, 0);
}

TEST_F(ScriptWorldTest, AReusableCommandRunsEveryTurnAnOrdinaryOneOnce) {
  // Gold above 0 is the switch here: setting total_gold to 1 or 0 turns the condition on or off
  // between turns.
  condition(0, 1, 0, 4, 0);
  value(0, kCmdSetTimer, 0, 0, 0, 0, kScriptFlagReusable);
  value(0, kCmdSetTimer, 0, 1);
  game.dungeons[0].total_gold = 1;
  game.game_turn = 10;
  turn();
  EXPECT_EQ(timer_start(0, 0), 10);
  EXPECT_EQ(timer_start(0, 1), 10);
  game.dungeons[0].total_gold = 0;  // false, then true again
  turn();
  game.dungeons[0].total_gold = 1;
  turn();
  // The turn counter moves on after the script has run, so the three turns see 10, 11 and 12. The
  // condition is false on 11 and true again on 12, when the reusable row restarts its timer.
  EXPECT_EQ(timer_start(0, 0), 12);  // restarted
  EXPECT_EQ(timer_start(0, 1), 10);  // done
  // The done flag is kept in the value row itself and stops the ordinary command from running
  // again. A reusable row must not receive it, or it would run just once.
  EXPECT_EQ(t().values[1].flags & kScriptFlagDone, kScriptFlagDone);
  EXPECT_EQ(t().values[0].flags & kScriptFlagDone, 0);
}

TEST_F(ScriptWorldTest, ATimerNeverSetReadsZeroUntilSetTimerRuns) {
  // The test is "timer 0 greater than 0". An unset timer must read 0 here rather than the 5000
  // turns already played.
  condition(0, 21, 0, 4, 0);
  game.game_turn = 5000;
  turn();
  EXPECT_EQ(t().conditions[0].status & kConditionTrueNow, 0);
  // The timer starts at turn 5001. The next evaluation also sees 5001 and measures 0, and the one
  // after sees 5002 and measures 1, which is the first value above 0.
  run_script_command(kCmdSetTimer, 0, 0, 0, 0);
  turn();
  EXPECT_EQ(t().conditions[0].status & kConditionTrueNow, 0);  // 0 turns so far
  turn();
  EXPECT_NE(t().conditions[0].status & kConditionTrueNow, 0);
}

TEST_F(ScriptWorldTest, WinAndLoseEndTheOnePlayerGameAndStopTheScript) {
  // The condition is "game turn at least 3". The three turns of the loop see 0, 1 and 2, so the
  // win comes on the fourth.
  condition(0, 5, 0, 6, 3);
  // Win slots hold indexes into the condition table, and win_count tells how many of them are in
  // use.
  t().win_conditions[0] = 0;
  t().win_count = 1;
  // Condition index -1 means the command depends on no condition. Being reusable it sets flag 0
  // again each turn, which makes the flag a sign that the script is still running.
  value(-1, kCmdSetFlag, 0, 0, 1, 0, kScriptFlagReusable);
  for (int i = 0; i < 3; ++i) turn();
  EXPECT_EQ(+game.players[0].victory_state, kVictoryNone);
  EXPECT_EQ(+game.dungeons[0].script_flags[0], 1);
  turn();
  EXPECT_EQ(+game.players[0].victory_state, kVictoryWon);
  // If the script still ran, the reusable command would put the 1 back during the next turn.
  game.dungeons[0].script_flags[0] = 0;
  turn();
  EXPECT_EQ(+game.dungeons[0].script_flags[0], 0);  // the script no longer runs
}

TEST_F(ScriptWorldTest, LoseGameSetsTheLocalPlayerLost) {
  // No heart is built for player 0, so code 22 reads 1 from the first turn and the lose slot fires
  // at once.
  condition(0, 22, 0, 1, 1);
  t().lose_conditions[0] = 0;
  t().lose_count = 1;
  turn();
  EXPECT_EQ(+game.players[0].victory_state, kVictoryLost);
}

TEST_F(ScriptWorldTest, WinInANetworkGameDoesNothing) {
  game.header.network_flags = kNetworkGame;
  // "Turn at least 0" holds immediately. The condition is still evaluated in a network game; what
  // has no effect is the win slot.
  condition(0, 5, 0, 6, 0);
  t().win_conditions[0] = 0;
  t().win_count = 1;
  turn();
  EXPECT_NE(t().conditions[0].status & kConditionTrueNow, 0);
  EXPECT_EQ(+game.players[0].victory_state, kVictoryNone);
}

TEST_F(ScriptWorldTest, CodeNineteenIsAnActionPointTestOnlyWithoutAComparison) {
  // Bit 1 of players_inside is player 1, so the condition for player 1 holds, the one for player 0
  // fails, and the one for all players holds because somebody is inside.
  game.action_points[3].players_inside = 0x02;
  condition(1, 19, 3, 0, 0);  // IF_ACTION_POINT(3,PLAYER1)
  condition(0, 19, 3, 0, 0);
  condition(8, 19, 3, 0, 0);
  // Counter 5 is what code 19 reads (14 + 5) once a comparison is given. With a value of 4, ">= 4"
  // holds and "> 4" does not.
  game.dungeons[1].script_counters[5] = 4;
  condition(1, 19, 0, 6, 4);  // IF(PLAYER1,TIMES_BROKEN_INTO,>=,4)
  condition(1, 19, 0, 4, 4);
  turn();
  const uint8_t expected[] = {1, 0, 1, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t().conditions[i].status & kConditionTrueNow, expected[i]) << i;
}

TEST_F(ScriptWorldTest, IfAvailableComparesTheAvailabilityBytes) {
  Dungeon& d = game.dungeons[0];
  d.power_count[5] = 1;
  d.trap_crates[2] = 3;
  d.door_crates[4] = 2;
  d.room_available[14] = 1;
  // For this code the comparison field picks the table (power, trap, door or room), the argument
  // is the kind and the last value is the amount asked for. The last row asks for 0 where 1 is
  // available and fails, so having more than was asked does not satisfy it.
  condition(0, kVarAvailable, 5, kAvailablePower, 1);
  condition(0, kVarAvailable, 2, kAvailableTrap, 3);
  condition(0, kVarAvailable, 4, kAvailableDoor, 2);
  condition(0, kVarAvailable, 14, kAvailableRoom, 1);
  condition(0, kVarAvailable, 14, kAvailableRoom, 0);
  turn();
  const uint8_t expected[] = {1, 1, 1, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t().conditions[i].status & kConditionTrueNow, expected[i]) << i;
}

// ---------------------------------------------------------------------------------
// Commands

TEST_F(ScriptWorldTest, EveryPlayerCommandWritesItsDungeonAndAllPlayersReachesAllFive) {
  // The predicate is a plain function pointer, so the lambdas in the table cannot capture; a check
  // may use just the dungeon it is given and constants.
  struct Case {
    int id;
    int32_t a1, a2, a3;
    bool (*done)(const Dungeon&);
  };
  game.game_turn = 321;
  // Some expected values are derived. Turn 321 is 0x0141, whose low byte 65 lands at 7 * 5 = 35,
  // with timer 7's running byte at 35 + 4 = 39. A flag set to -2 wraps to 254 in its byte.
  const Case cases[] = {
      {kCmdSetHate, 2, 60, 0, [](const Dungeon& d) { return d.hate[2] == 60; }},
      {kCmdRoomAvailable, 14, 1, 2, [](const Dungeon& d) { return d.room_researchable[14] == 1 && d.room_available[14] == 2; }},
      {kCmdCreatureAvailable, 16, 1, 3, [](const Dungeon& d) { return d.creature_allowed[16] == 1 && d.creature_available[16] == 3; }},
      {kCmdMagicAvailable, 6, 1, 0, [](const Dungeon& d) { return d.power_allowed[6] == 1 && d.power_count[6] == 0; }},
      {kCmdTrapAvailable, 6, 1, 3, [](const Dungeon& d) { return d.trap_buildable[6] == 1 && d.trap_crates[6] == 3 && d.trap_known[6] == 3; }},
      {kCmdDoorAvailable, 4, 1, 2, [](const Dungeon& d) { return d.door_buildable[4] == 1 && d.door_crates[4] == 2 && d.door_known[4] == 2; }},
      {kCmdResearch, 2, 8, 4000, [](const Dungeon& d) { return d.research_count == 1 && d.research_cleared == 1 && d.research_list[1] == 8; }},
      {kCmdSetTimer, 7, 0, 0, [](const Dungeon& d) { return d.script_timers[39] == 1 && d.script_timers[35] == 65; }},
      {kCmdSetFlag, 7, -2, 0, [](const Dungeon& d) { return d.script_flags[7] == 254; }},
      {kCmdMaxCreatures, 30, 0, 0, [](const Dungeon& d) { return d.max_creatures == 30; }},
      {kCmdSetCreatureMaxLevel, 30, 5, 0, [](const Dungeon& d) { return d.max_level_of_kind[30] == 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The world is rebuilt before each run so that writes from an earlier command cannot satisfy
    // this one's predicate. The rebuild comes first and the turn is set after it, because the
    // timer row depends on 321.
    SetUp();
    game.game_turn = 321;
    run_script_command(c.id, 2, c.a1, c.a2, c.a3);
    // Comparing with p == 2 checks both directions: player 2 has the change and the other four
    // dungeons do not.
    for (int p = 0; p < 5; ++p) EXPECT_EQ(c.done(game.dungeons[p]), p == 2) << p;
    SetUp();
    game.game_turn = 321;
    run_script_command(c.id, 8, c.a1, c.a2, c.a3);
    for (int p = 0; p < 5; ++p) EXPECT_TRUE(c.done(game.dungeons[p])) << p;
  }
}

TEST_F(ScriptWorldTest, MagicAvailableWithAThirdValueGivesThePower) {
  run_script_command(kCmdMagicAvailable, 0, 6, 1, 1);
  EXPECT_NE(+game.dungeons[0].power_count[6], 0);
  // A zero third value takes the power away again even though the second value still allows it, so
  // the two settings are independent.
  run_script_command(kCmdMagicAvailable, 0, 6, 1, 0);
  EXPECT_EQ(+game.dungeons[0].power_count[6], 0);
}

TEST_F(ScriptWorldTest, ResearchClearsTheListOnlyOnce) {
  // The 5 stands for a list filled before the script. The first command clears it and adds one
  // entry, the second just adds, giving 2; clearing both times would give 1, and never clearing 7.
  game.dungeons[0].research_count = 5;
  run_script_command(kCmdResearch, 0, 1, 3, 100);
  run_script_command(kCmdResearch, 0, 2, 4, 200);
  EXPECT_EQ(+game.dungeons[0].research_count, 2);
}

TEST_F(ScriptWorldTest, EveryGameWideCommandWritesItsValue) {
  // This reads a 16-bit field by its byte offset in the game structure, with gs_offset converting
  // the given position; memcpy keeps an odd offset legal.
  auto u16_at = [](size_t xp) {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&game) + gs_offset(xp), 2);
    return v;
  };
  run_script_command(kCmdSetGenerateSpeed, 3, 450, 0, 0);
  EXPECT_EQ(u16_at(1370433), 450);
  // The pool command adds to the count instead of replacing it: 4 + 2 = 6.
  run_script_command(kCmdAddCreatureToPool, 0, 19, 4, 0);
  run_script_command(kCmdAddCreatureToPool, 0, 19, 2, 0);
  EXPECT_EQ(+game.creature_pool.count[19], 6);
  // 0x1F has the bits of all five players set, so the reset has to clear the whole mask and not
  // just one player's bit.
  game.action_points[4].players_inside = 0x1F;
  run_script_command(kCmdResetActionPoint, 0, 4, 0, 0);
  EXPECT_EQ(+game.action_points[4].players_inside, 0);
  run_script_command(kCmdTutorialFlashButton, 0, 5, -1, 0);
  EXPECT_EQ(+game.gui_values.flash_button_id, 5);
  run_script_command(kCmdSetCreatureHealth, 0, 23, 300, 0);
  run_script_command(kCmdSetCreatureStrength, 0, 23, 30, 0);
  run_script_command(kCmdSetCreatureArmour, 0, 23, 5, 0);
  run_script_command(kCmdSetCreatureFear, 0, 23, 7, 0);
  // The stats are checked as raw bytes, which also pins their place in the row. Health takes two
  // bytes, low one first: 300 is 44 + 1 * 256.
  const uint8_t* row = reinterpret_cast<const uint8_t*>(&game.creature_stats[23]);
  EXPECT_EQ(row[7] | (row[8] << 8), 300);
  EXPECT_EQ(row[11], 30);
  EXPECT_EQ(row[12], 5);
  EXPECT_EQ(row[14], 7);
  // The flag starts set so that the first command has something to clear. The argument is not a
  // simple zero or nonzero switch: 2 turns the flag off and 1 turns it on.
  game.header.flags18 = kDeadReturnToPool;
  run_script_command(kCmdDeadCreaturesReturnToPool, 0, 2, 0, 0);
  EXPECT_EQ(game.header.flags18 & kDeadReturnToPool, 0);
  run_script_command(kCmdDeadCreaturesReturnToPool, 0, 1, 0, 0);
  EXPECT_EQ(game.header.flags18 & kDeadReturnToPool, kDeadReturnToPool);
  run_script_command(kCmdBonusLevelTime, 0, 6000, 0, 0);
  EXPECT_EQ(+game.gui_values.bonus_level_end_turn, 6000);
  run_script_command(kCmdDisplayInformation, 0, 14, 7, 9);
  run_script_command(kCmdQuickInformation, 0, 4, 0, 0);
  // The sum counts events of either kind, and one is enough to pass; the test does not fix how
  // many the two commands leave behind.
  int events = 0;
  for (const Event& e : game.events) events += e.kind == 21 || e.kind == 27;
  EXPECT_GE(events, 1);
  // The snapshot is taken after all the commands above, so any byte that differs later was changed
  // by the unknown command id.
  const auto before = world_bytes();
  run_script_command(99, 0, 1, 2, 3);  // no such command
  EXPECT_TRUE(world_bytes() == before);
}

// The command flips the alliance on both sides at once. Repeating it, for instance from a reusable
// row, ends the alliance instead of confirming it.
TEST_F(ScriptWorldTest, AllyPlayersTwiceLeavesThemUnallied) {
  run_script_command(kCmdAllyPlayers, 0, 0, 1, 0);
  EXPECT_EQ(+game.players[0].alliances, 0x02);
  EXPECT_EQ(+game.players[1].alliances, 0x01);
  run_script_command(kCmdAllyPlayers, 0, 0, 1, 0);
  EXPECT_EQ(+game.players[0].alliances, 0);
  EXPECT_EQ(+game.players[1].alliances, 0);
}

TEST_F(ScriptWorldTest, ObjectivesTakeTheirPlaceFromTheLocation) {
  // Starting from -1 makes sure that the 12 seen afterwards was written by the command.
  ingame.objective_text_number = -1;
  run_script_command(kCmdDisplayObjective, 0, 12, -3, 65535);
  EXPECT_EQ(ingame.objective_text_number, 12);
  // Parsing stores the text in slot 3, and the command later finds it by that number, so the line
  // must be parsed first. Quick texts are numbered from kQuickTextBase, which keeps them apart
  // from the ordinary objective numbers.
  parse_script_line("QUICK_OBJECTIVE(3,\"Hold the bridge\",PLAYER0)");
  run_script_command(kCmdQuickObjective, 0, 3, -1001, 0);
  EXPECT_EQ(ingame.objective_text_number, kQuickTextBase + 3);
  EXPECT_STREQ(game.gui_values.objective_text, "Hold the bridge");  // the script's own text

  // At action point 1 (location -1) the quick objective points at that point's cell.
  const ActionPoint& first = game.action_points[1];
  // The position checks below mean something only if action point 1 is in use, so the test stops
  // here when bit 0 of its flags is clear.
  ASSERT_TRUE(first.flags & 1);
  run_script_command(kCmdQuickObjective, 0, 3, -1, 0);
  // The loop keeps the last match, so if several active objective events belong to player 0, the
  // one in the highest slot is compared.
  const Event* objective = nullptr;
  for (const Event& e : game.events)
    if ((e.flags & 1) && e.kind == kEventKindObjective && e.player == 0) objective = &e;
  ASSERT_NE(objective, nullptr);
  // Shifting by 8 drops the position within the cell, so the event has to lie in the same cell but
  // not on the exact spot.
  EXPECT_EQ(objective->x >> 8, first.x >> 8);
  EXPECT_EQ(objective->y >> 8, first.y >> 8);
}

// ---------------------------------------------------------------------------------
// Saved tables out of range

TEST_F(ScriptWorldTest, ValuesOutOfRangeInTheTablesAreRefusedWithOneReportEach) {
  condition(9, 1, 0, 4, 0);              // player
  condition(0, 19, 40, 0, 0);            // action point
  // Several rows ask for "greater than -1". A bad index quietly read as 0 would make them true, so
  // they stay false only if the row is really refused.
  condition(0, 21, 8, 4, -1);            // timer
  condition(0, 25, 9, 4, -1);            // flag
  condition(0, 7, 32, 4, -1);            // creature kind
  condition(0, 26, 17, 4, -1);           // room kind
  condition(0, kVarAvailable, 20, kAvailablePower, 0);
  condition(0, 1, 0, 4, -1, 12);         // parent after itself
  condition(0, 5, 0, 7, 0);              // comparison
  // Condition index -1 lets these commands run on the first turn, so their bad arguments do reach
  // the range checks.
  value(-1, kCmdSetHate, 0, 5, 1);       // hated player
  value(-1, kCmdSetFlag, 5, 1, 1);       // player
  value(-1, kCmdSetTimer, 0, 8);         // timer
  value(-1, kCmdRoomAvailable, 0, 17, 1, 1);
  value(-1, kCmdResetActionPoint, 0, 32);
  // Here the command is valid but its condition index lies beyond the nine conditions built above;
  // it must be refused, not treated as having no condition.
  value(40, kCmdSetFlag, 0, 1, 1);       // condition index
  // Negative numbers are encoded. In the creature field -20 is party 20; in the location field -40
  // is action point 40, while values below -1000 are hero gates, so -1300 is gate 300.
  t().arrivals[0] = ScriptCreatureArrival{0, -1, -20, 4, -1, 0, 0, 1};  // party 20
  t().arrivals[1] = ScriptCreatureArrival{0, -1, 40, 4, -1, 0, 0, 1};   // creature kind
  t().arrivals[2] = ScriptCreatureArrival{0, -1, 1, 4, -1300, 0, 0, 1};  // hero gate 300
  t().arrivals[3] = ScriptCreatureArrival{0, -1, 1, 4, -40, 0, 0, 1};   // action point 40
  t().arrival_count = 4;
  t().win_conditions[0] = 47;
  t().win_count = 99;  // more than the table holds
  // The raw bytes of all five dungeons are saved before the turn, so a refused command that still
  // writes to a dungeon shows up wherever the write lands.
  const auto before = std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(game.dungeons),
                                           reinterpret_cast<const uint8_t*>(game.dungeons + 5));
  ErrorCapture errors;
  turn();
  for (int i = 0; i < t().condition_count; ++i) EXPECT_EQ(t().conditions[i].status & kConditionTrueNow, 0) << i;
  EXPECT_TRUE(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(game.dungeons),
                                   reinterpret_cast<const uint8_t*>(game.dungeons + 5)) == before);
  // Player 4 must own no creature of kind 40 or kind 1, so none of the refused arrivals placed one
  // before its bad field was noticed.
  EXPECT_EQ(count_creatures(40, 4) + count_creatures(1, 4), 0);
  EXPECT_EQ(+game.players[0].victory_state, kVictoryNone);
  int script_reports = 0;
  // Reports from other modules are left out, and the total of 19 is exact, so a missing report or
  // a repeated one fails the test.
  for (auto& e : errors.all()) script_reports += e.module == "SCRIPT";
  EXPECT_EQ(script_reports, 8 + 6 + 4 + 1);  // conditions, values, arrivals, the win slot
}

}  // namespace
