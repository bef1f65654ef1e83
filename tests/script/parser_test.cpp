/*
 * Drives the level script parser with single lines and short texts, then compares what it left
 * behind: the script tables, the raw bytes of the game world, the reported messages and the
 * current condition. Most tests pair a table of script lines with expected values, so a new case
 * is usually a new row. A line inside an IF block is mostly recorded for later, while the same
 * line at top level acts at once, and many tests hinge on that difference. The tables, the game
 * structure, the line number and the open condition are shared globals, so steps within a test
 * depend on their order.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "computer/compturn.h"
#include "script/script_state.h"
#include "script_fixture.h"
#include "support/packed_value.h"

namespace {

// Copies the whole table block as raw bytes, so one comparison covers every counter and entry,
// including a stray write to a field that no test names.
std::vector<uint8_t> table_bytes() {
  const auto* p = reinterpret_cast<const uint8_t*>(&script_tables());
  return {p, p + sizeof(ScriptTables)};
}

// ---------------------------------------------------------------------------------
// Refusals: each line is dropped with its message and changes nothing.

struct Refusal {
  const char* line;
  // The 5 in each message is the line number the test sets before it parses the row.
  const char* message;
};

// Rows rely on the state the test prepares: a party BAND exists, no IF is open and no computer
// player is set up. Several rows sit just past a limit whose last good value is accepted in
// another test: pool count 257 is refused and 256 recorded, computer type 13 is refused and 12 set
// up, maximum level 12 is refused and 11 recorded. The '19' in the pool messages is the kind
// number of FLY.
const Refusal kRefusals[] = {
    {"FOO(1)", "(script:5) Invalid command, 'FOO'"},
    {"5 ADD_CREATURE_TO_LEVEL", "(script:5) Invalid command, '5'"},
    {"CREATE_PARTY", "(script:5) Invalid number of parameters, CREATE_PARTY"},
    {"SET_HATE(1,2)", "(script:5) Invalid number of parameters, SET_HATE"},
    {"SET_HATE(1,7,3)", "(script:5) Invalid player number, 7"},
    {"SET_MUSIC(99999999999)", "(script:5) Number out of range, '99999999999'"},
    {"ADD_TO_PARTY(BAND,WIZARD,11,0,ATTACK_ROOMS,0)",
     "(script:5) Invalid CREATURE LEVEL parameter - Range: (1 - 10)"},
    {"ADD_TO_PARTY(NOPE,WIZARD,1,0,ATTACK_ROOMS,0)", "(script:5) Invalid party name, 'NOPE'"},
    {"ADD_TO_PARTY(BAND,WIZZARD,1,0,ATTACK_ROOMS,0)",
     "(script:5) Invalid creature name, 'WIZZARD'"},
    {"ADD_TO_PARTY(BAND,WIZARD,1,0,SIT_DOWN,0)", "(script:5) Invalid objective name, 'SIT_DOWN'"},
    {"ADD_PARTY_TO_LEVEL(PLAYER_GOOD,BAND,1,0)", "(script:5) Invalid NUMBER parameter"},
    {"ADD_PARTY_TO_LEVEL(PLAYER_GOOD,BAND,1,-2)", "(script:5) Invalid NUMBER parameter"},
    {"ADD_PARTY_TO_LEVEL(ALL_PLAYERS,BAND,1,1)", "(script:5) invalid player name, ALL_PLAYERS"},
    {"ADD_PARTY_TO_LEVEL(PLAYER_GOOD,BAND,9,1)", "(script:5) Unknown Action Point, '9'"},
    {"ADD_PARTY_TO_LEVEL(PLAYER_GOOD,GANG,1,1)", "(script:5) Unknown party 'GANG'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,1,1,0,0)", "(script:5) Invalid CREATURE LEVEL parameter"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,1,0,1,0)", "(script:5) Invalid number of creatures to add"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,1,-3,1,0)",
     "(script:5) Invalid number of creatures to add"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER9,IMP,1,1,1,0)", "(script:5) invalid player name, 'PLAYER9'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMPS,1,1,1,0)", "(script:5) Unknown creature, 'IMPS'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,32,1,1,0)", "(script:5) Unknown where_id, '32'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,-3,1,1,0)", "(script:5) Unknown Hero Door, '-3'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,0,1,1,0)", "(script:5) Unknown Hero Door, '0'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,NOWHERE,1,1,0)", "(script:5) Unknown Hero Door, 'NOWHERE'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,-2147483648,1,1,0)",
     "(script:5) Unknown Hero Door, '-2147483648'"},
    {"ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,ALL_PLAYERS,1,1,0)",
     "(script:5) Unknown where_id, 'ALL_PLAYERS'"},
    {"IF(PLAYER5,MONEY,>,1)", "(script:5) invalid player name, PLAYER5"},
    {"IF(PLAYER0,GOLD,>,1)", "(script:5) invalid VARIABLE, 'GOLD'"},
    {"IF(PLAYER0,MONEY,=>,1000)", "(script:5) Expected '=' after '='"},
    {"IF_ACTION_POINT(9,PLAYER0)", "(script:5) Unknown Action Point, '9'"},
    {"IF_ACTION_POINT(1,NOBODY)", "(script:5) invalid player name, NOBODY"},
    {"IF_AVAILABLE(PLAYER0,POWER_IMP,>,0)", "(script:5) only '==' can be used for IF_AVAILABLE"},
    {"IF_AVAILABLE(PLAYER0,GOLD,==,1)", "(script:5) invalid VARIABLE, 'GOLD'"},
    {"IF_AVAILABLE(PLAYER0,MAGIC,EQ,1)", "(script:5) invalid comparison, 'EQ'"},
    {"IF_AVAILABLE(ALL_PLAYERS,MAGIC,==,1)", "(script:5) invalid player name, ALL_PLAYERS"},
    {"ENDIF", "(script: 5) unexpected ENDIF"},
    {"WIN_GAME", "(script:5) No condition for WIN GAME"},
    {"LOSE_GAME", "(script:5) No condition for LOSE GAME"},
    {"START_MONEY(PLAYERX,10)", "(script:5) invalid player name, 'PLAYERX'"},
    {"ROOM_AVAILABLE(ME,LAIR,1,1)", "(script:5) Unknown player, 'ME'"},
    {"ROOM_AVAILABLE(PLAYER0,KITCHEN,1,1)", "(script:5) Unknown room, 'KITCHEN'"},
    {"CREATURE_AVAILABLE(PLAYER0,ELF,1,1)", "(script:5) Unknown creature, 'ELF'"},
    {"MAGIC_AVAILABLE(PLAYER0,POWER_FLY,1,1)", "(script:5) Unknown magic, 'POWER_FLY'"},
    {"TRAP_AVAILABLE(PLAYER0,SPIKES,1,1)", "(script:5) Unknown trap, 'SPIKES'"},
    {"DOOR_AVAILABLE(PLAYER0,GLASS,1,1)", "(script:5) Unknown door, 'GLASS'"},
    {"RESEARCH(NOONE,ROOM,LAIR,1)", "(script:5) invalid player name, 'NOONE'"},
    {"RESEARCH(PLAYER0,SPELL,LAIR,1)", "(script:5) invalid research type, 'SPELL'"},
    {"RESEARCH(PLAYER0,ROOM,POWER_IMP,1)", "(script:5) Unknown room, 'POWER_IMP'"},
    {"RESEARCH(PLAYER0,MAGIC,LAIR,1)", "(script:5) Unknown magic, 'LAIR'"},
    {"RESEARCH(PLAYER0,CREATURE,LAIR,1)", "(script:5) Unknown creature, 'LAIR'"},
    {"COMPUTER_PLAYER(PLAYER_GOOD,1)", "(script:5) Unknown player, 'PLAYER_GOOD'"},
    {"COMPUTER_PLAYER(ALL_PLAYERS,1)", "(script:5) Unknown player, 'ALL_PLAYERS'"},
    {"COMPUTER_PLAYER(PLAYER1,13)", "(script:5) Invalid computer type, 13"},
    {"COMPUTER_PLAYER(PLAYER1,-1)", "(script:5) Invalid computer type, -1"},
    {"SET_TIMER(ALL_PLAYERS,TIMER0)", "(script:5) Unknown player, 'ALL_PLAYERS'"},
    {"SET_TIMER(PLAYER0,TIMER8)", "(script:5) Unknown timer, 'TIMER8'"},
    {"SET_FLAG(PLAYER0,FLAG9,1)", "(script:5) Unknown flag, 'FLAG9'"},
    {"MAX_CREATURES(X,1)", "(script:5) Unknown player, 'X'"},
    {"DISPLAY_OBJECTIVE(-1,PLAYER0)", "(script:5) Invalid TEXT number"},
    {"DISPLAY_OBJECTIVE(952,PLAYER0)", "(script:5) Invalid TEXT number"},
    {"DISPLAY_OBJECTIVE(5,9)", "(script:5) Unknown Action Point, '9'"},
    {"DISPLAY_OBJECTIVE_WITH_POS(952,1,1)", "(script:5) Invalid TEXT number"},
    {"DISPLAY_INFORMATION(-4)", "(script:5) Invalid INFORMATION number"},
    {"DISPLAY_INFORMATION_WITH_POS(1000,1,1)", "(script:5) Invalid INFORMATION number"},
    {"ADD_TUNNELLER_TO_LEVEL(PLAYERZ,-1,DUNGEON,0,1,0)", "(script:5) Unknown player, 'PLAYERZ'"},
    {"ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-7,DUNGEON,0,1,0)", "(script:5) Unknown Hero Door, '-7'"},
    {"ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,CELLAR,0,1,0)", "(script:5) Unknown head_for, 'CELLAR'"},
    {"ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,DUNGEON,0,11,0)",
     "(script:5) Invalid CREATURE LEVEL parameter"},
    {"ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,GANG,-1,DUNGEON,0,1,0)",
     "(script:5) Unknown party_name, 'GANG'"},
    {"ADD_CREATURE_TO_POOL(ELF,1)", "(script:5) Unknown creature, 'ELF'"},
    {"ADD_CREATURE_TO_POOL(FLY,257)", "(script:5) Invalid number, 257, of creatures for pool, '19'"},
    {"ADD_CREATURE_TO_POOL(FLY,-2)", "(script:5) Invalid number, -2, of creatures for pool, '19'"},
    {"RESET_ACTION_POINT(0)", "(script:5) Invalid Action Point, '0'"},
    {"RESET_ACTION_POINT(32)", "(script:5) Invalid Action Point, '32'"},
    {"RESET_ACTION_POINT(9)", "(script:5) Unknown Action Point, '9'"},
    {"SET_CREATURE_MAX_LEVEL(ANY,ORC,3)", "(script:5) Unknown player, 'ANY'"},
    {"SET_CREATURE_MAX_LEVEL(PLAYER0,ELF,3)", "(script:5) Unknown creature, 'ELF'"},
    {"SET_CREATURE_MAX_LEVEL(PLAYER0,ORC,12)", "(script:5) Invalid level, '12'"},
    {"SET_CREATURE_MAX_LEVEL(PLAYER0,ORC,0)", "(script:5) Invalid level, '0'"},
    {"SET_CREATURE_HEALTH(ELF,10)", "(script:5) Unknown CREATURE, 'ELF'"},
    {"SET_CREATURE_FEAR(ELF,10)", "(script:5) Unknown CREATURE, 'ELF'"},
    {"SET_COMPUTER_GLOBALS(PLAYER9,1,1,1,1,1,1)", "(script:5) invalid player name, PLAYER9"},
    {"SET_COMPUTER_CHECKS(PLAYER1,\"CHECK NOTHING\",1,2,3,4,5)",
     "(script:5) no computer check found called, CHECK NOTHING"},
    {"SET_COMPUTER_EVENT(PLAYER1,\"EVENT NONE\",1,2)",
     "(script:5) no computer event found called, EVENT NONE"},
    {"SET_COMPUTER_PROCESS(PLAYER1,\"DIG TO GOLD\",1,2,3,4,5)",  // no record set up
     "(script:5) no computer process found called, DIG TO GOLD"},
    {"ALLY_PLAYERS(PLAYER0,ALL_PLAYERS)", "(script:5) invalid player name, ALL_PLAYERS"},
    {"QUICK_OBJECTIVE(50,\"x\",PLAYER0)", "(script:5) Invalid QUICK OBJECTIVE number(50)"},
    {"QUICK_INFORMATION(-1,\"x\")", "(script:5) Invalid QUICK OBJECTIVE number(-1)"},
};

// Takes a snapshot before each row and compares after it, so a refused line that still wrote
// something is pinned to that row by the trace.
TEST_F(ScriptTest, EveryRefusalReportsItsMessageAndChangesNothing) {
  // Rows that name BAND need a real party, or they would stop at the party name and never reach
  // the parameter they are meant to test.
  lines({"CREATE_PARTY(BAND)", "ADD_TO_PARTY(BAND,WIZARD,1,0,ATTACK_ROOMS,0)"});
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.line);
    auto before = table_bytes();
    auto world = world_bytes();
    // parse_script_line does not advance the number itself, so the test has to set the one that
    // the expected messages print.
    set_script_line_number(5);
    // A new capture for each row keeps an earlier row's message from satisfying this row's check.
    ErrorCapture errors;
    parse_script_line(r.line);
    EXPECT_TRUE(errors.saw(r.message));
    for (auto& e : errors.all()) EXPECT_EQ(e.module, "COMMAND");
    EXPECT_EQ(table_bytes(), before);
    EXPECT_TRUE(world_bytes() == world);
    // Matters most for the refused IF rows: one that opened a block anyway would make the rows
    // after it record instead of act.
    EXPECT_EQ(script_current_condition(), kNoCondition);
  }
}

// Covers two ways to fail after a good text is stored, one in the text itself and one in the
// parameter behind it. Neither may touch the stored text.
TEST_F(ScriptTest, ARefusedQuickLineKeepsTheTextUnderItsNumber) {
  ErrorCapture errors;
  lines({"QUICK_OBJECTIVE(1,\"Hold the bridge\",PLAYER0)"});
  auto world = world_bytes();
  // 512 characters is one too many. The longest text that fits is 511, which the end of this test
  // stores and reads back.
  std::string line = "QUICK_OBJECTIVE(1,\"" + std::string(512, 'q') + "\",PLAYER0)";
  parse_script_line(line.c_str());
  EXPECT_TRUE(errors.saw("(script:2) QUICK OBJECTIVE too long"));
  // The text is valid here and only the location is bad, so the parser must check the location
  // before it overwrites text 1.
  parse_script_line("QUICK_OBJECTIVE(1,\"Run\",9)");
  EXPECT_TRUE(errors.saw("(script:2) Unknown Action Point, '9'"));
  EXPECT_TRUE(world_bytes() == world);
  EXPECT_STREQ(script_quick_text(1), "Hold the bridge");
  line = "QUICK_OBJECTIVE(1,\"" + std::string(511, 'q') + "\",PLAYER0)";
  parse_script_line(line.c_str());
  EXPECT_EQ(std::string(script_quick_text(1)), std::string(511, 'q'));
}

TEST_F(ScriptTest, TooFewParametersReturnMinusOneExtraOnesAreIgnored) {
  ErrorCapture errors;
  // Too few parameters give -1 and a report. Surplus ones, as in the next line, give 0 and no
  // report, which is why a single message is expected in the end.
  EXPECT_EQ(parse_script_line("SET_TIMER(PLAYER0)"), -1);
  EXPECT_EQ(parse_script_line("SET_TIMER(PLAYER0,TIMER1,TIMER2,99)"), 0);
  EXPECT_EQ(errors.all().size(), 1u);
  // Each timer takes five elements and the running mark is the last of them: index 9 for TIMER1
  // and 14 for TIMER2. TIMER2 was a surplus parameter, so its mark must stay 0.
  EXPECT_EQ(+game.dungeons[0].script_timers[5 * 1 + 4], 1);  // TIMER1 runs
  EXPECT_EQ(+game.dungeons[0].script_timers[5 * 2 + 4], 0);
}

TEST_F(ScriptTest, CommentsEmptyLinesAndStrayTokensDoNothing) {
  ErrorCapture errors;
  auto world = world_bytes();
  // None of these starts with a command word, and REM counts in lower case and after leading
  // spaces too. Compare the refusal row that starts with a plain 5, which is reported as an
  // invalid command.
  lines({"", "\r", "REM ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,1,1,1,0)", "   rem, anything \"at all\"",
         "\"a text first\"", "== 5", "-1"});
  EXPECT_TRUE(errors.all().empty());
  EXPECT_TRUE(world_bytes() == world);
  // Also pins down that an empty script leaves the table block all zero, the state that the counts
  // in the other tests start from.
  EXPECT_EQ(table_bytes(), std::vector<uint8_t>(sizeof(ScriptTables), 0));
}

// ---------------------------------------------------------------------------------
// Recorded commands: the five values a line gives, recorded inside an IF block and
// run at once at top level.

struct Recorded {
  const char* line;
  // The command number and player, in the form run_script_command takes them. PLAYER_GOOD is 4 and
  // ALL_PLAYERS is 8; commands that name no player give 0.
  int id, player;
  // Arguments after names have been turned into numbers. A parameter the line does not have is 0,
  // except in the objective rows, where 65535 stands in the place of a map position.
  int32_t a1, a2, a3;
};

// Row order counts, since row i is compared with recorded value i. Keep fewer than 64 rows: a full
// value table also refuses top-level commands, and the second pass would fail. Locations are coded
// as the player number for a player, -n for action point n and -(1000 + n) for gate n, so gate -2
// gives -1002. A position packs the low byte of x with 256 times y: 300,2 gives 44 + 512 = 556.
const Recorded kRecorded[] = {
    {"SET_HATE(1,0,60)", 8, 1, 0, 60, 0},
    {"SET_GENERATE_SPEED(400)", 9, 0, 400, 0, 0},
    {"ROOM_AVAILABLE(PLAYER0,LAIR,1,0)", 12, 0, 14, 1, 0},
    {"CREATURE_AVAILABLE(ALL_PLAYERS,TROLL,1,1)", 13, 8, 16, 1, 1},
    {"MAGIC_AVAILABLE(PLAYER1,POWER_ARMAGEDDON,1,1)", 14, 1, 19, 1, 1},
    {"TRAP_AVAILABLE(PLAYER2,LAVA,1,3)", 15, 2, 6, 1, 3},
    {"DOOR_AVAILABLE(PLAYER3,BRACED,0,2)", 30, 3, 2, 0, 2},
    {"RESEARCH(PLAYER0,ROOM,WORKSHOP,4000)", 16, 0, 2, 8, 4000},
    {"RESEARCH(ALL_PLAYERS,CREATURE,FLY,10)", 16, 8, 3, 19, 10},
    {"SET_TIMER(PLAYER_GOOD,TIMER3)", 18, 4, 3, 0, 0},
    {"SET_FLAG(PLAYER1,FLAG7,-2)", 25, 1, 7, -2, 0},
    {"MAX_CREATURES(ALL_PLAYERS,30)", 26, 8, 30, 0, 0},
    {"MAX_CREATURES(PLAYER1,-1)", 26, 1, -1, 0, 0},
    {"DISPLAY_OBJECTIVE(12,3)", 37, 0, 12, -3, 65535},
    {"DISPLAY_OBJECTIVE(12,1)", 37, 0, 12, -1, 50 + 256 * 60},  // action point 1's cell
    {"DISPLAY_OBJECTIVE(12,0)", 37, 0, 12, 0, 65535},
    {"DISPLAY_OBJECTIVE(12,PLAYER2)", 37, 0, 12, 2, 65535},
    {"DISPLAY_OBJECTIVE(12,-1)", 37, 0, 12, -1001, 65535},
    {"DISPLAY_OBJECTIVE_WITH_POS(13,300,2)", 37, 0, 13, -1, 44 + 256 * 2},
    {"DISPLAY_INFORMATION(14)", 38, 0, 14, 0, 0},
    {"DISPLAY_INFORMATION_WITH_POS(15,7,9)", 38, 0, 15, 7, 9},
    {"ADD_CREATURE_TO_POOL(FLY,-1)", 41, 0, 19, -1, 0},
    {"ADD_CREATURE_TO_POOL(GHOST,256)", 41, 0, 28, 256, 0},
    {"RESET_ACTION_POINT(4)", 42, 0, 4, 0, 0},
    {"SET_CREATURE_MAX_LEVEL(PLAYER0,ORC,11)", 59, 0, 30, 10, 0},
    {"TUTORIAL_FLASH_BUTTON(5,-1)", 54, 0, 5, -1, 0},
    {"SET_CREATURE_HEALTH(IMP,300)", 61, 0, 23, 300, 0},
    {"SET_CREATURE_STRENGTH(IMP,30)", 62, 0, 23, 30, 0},
    {"SET_CREATURE_ARMOUR(IMP,5)", 63, 0, 23, 5, 0},
    {"SET_CREATURE_FEAR(IMP,7)", 64, 0, 23, 7, 0},
    {"ALLY_PLAYERS(PLAYER0,PLAYER1)", 72, 0, 0, 1, 0},
    {"DEAD_CREATURES_RETURN_TO_POOL(0)", 73, 0, 0, 0, 0},
    {"BONUS_LEVEL_TIME(6000)", 75, 0, 6000, 0, 0},
    {"QUICK_OBJECTIVE(3,\"Hold the bridge\",-2)", 44, 0, 3, -1002, 0},
    {"QUICK_INFORMATION(4,\"Beware\")", 45, 0, 4, 0, 0},
};

// Runs the same rows three ways: recorded under an IF, parsed at top level, and passed straight to
// run_script_command. The last two must leave identical worlds.
TEST_F(ScriptTest, CommandsAreRecordedInsideIfAndRunAtOnceOutside) {
  ErrorCapture errors;
  // This IF becomes condition 0, the number that each recorded value must carry further down.
  lines({"IF(PLAYER0,MONEY,>,0)"});
  for (const Recorded& r : kRecorded) parse_script_line(r.line);
  lines({"ENDIF"});
  // Saved after recording and before anything has run, so both ways of running start from the same
  // world. The structure is well over a megabyte, hence the heap copy.
  auto saved = std::make_unique<GameStructure>(game);
  auto before_top_level = world_bytes();
  // With the block closed, the same lines now take effect at once.
  for (const Recorded& r : kRecorded) parse_script_line(r.line);
  EXPECT_TRUE(errors.all().empty());
  auto ran_at_once = world_bytes();

  // The top-level lines did what running the recorded values does.
  std::memcpy(&game, saved.get(), sizeof game);
  // Rows run in the same order as the top-level pass, because later rows can build on earlier
  // ones, such as the two MAX_CREATURES lines that both reach player 1.
  for (const Recorded& r : kRecorded) run_script_command(r.id, r.player, r.a1, r.a2, r.a3);
  EXPECT_TRUE(world_bytes() == ran_at_once);
  // Without this, the comparison above would also hold if neither way had done anything.
  EXPECT_TRUE(world_bytes() != before_top_level);

  // Stops the test here if a row was not recorded, as the loop would otherwise compare rows with
  // the wrong entries.
  ASSERT_EQ(+t().value_count, static_cast<int32_t>(std::size(kRecorded)));
  for (size_t i = 0; i < std::size(kRecorded); ++i) {
    const Recorded& r = kRecorded[i];
    SCOPED_TRACE(r.line);
    const ScriptValue v = t().values[i];
    // The unary plus passes a promoted copy, so EXPECT_EQ does not bind a reference to the field
    // itself and small integers print as numbers.
    EXPECT_EQ(+v.flags, 0);
    EXPECT_EQ(+v.condition, 0);
    EXPECT_EQ(+v.command, r.id);
    EXPECT_EQ(+v.player, r.player);
    EXPECT_EQ(+v.arg1, r.a1);
    EXPECT_EQ(+v.arg2, r.a2);
    EXPECT_EQ(+v.arg3, r.a3);
  }
  EXPECT_STREQ(script_quick_text(3), "Hold the bridge");
  EXPECT_STREQ(script_quick_text(4), "Beware");
}

// START_MONEY and COMPUTER_PLAYER act even inside an IF block, so the condition has no hold on
// them and the value table stays empty.
TEST_F(ScriptTest, ImmediateCommandsActWhileTheScriptLoads) {
  ErrorCapture errors;
  // START_MONEY adds instead of setting: player 1 gets 2500, then 100 from ALL_PLAYERS, then 1
  // from the line inside the IF, 2601 in all.
  lines({"START_MONEY(PLAYER1,2500)", "START_MONEY(ALL_PLAYERS,100)", "SET_MUSIC(7)",
         "IF(PLAYER0,MONEY,>,0)", "START_MONEY(PLAYER1,1)", "COMPUTER_PLAYER(PLAYER2,12)",
         "ENDIF"});
  EXPECT_TRUE(errors.all().empty());
  EXPECT_EQ(script_dungeon_gold(0), 100);
  EXPECT_EQ(script_dungeon_gold(1), 2601);  // inside IF too: it is never recorded
  // ALL_PLAYERS reaches player 4, the good player, as well.
  EXPECT_EQ(script_dungeon_gold(4), 100);
  EXPECT_EQ(script_level_music(), 7);
  int32_t stored;
  // Reads the stored word at its fixed byte offset, independently of the accessor above. The
  // offset is not a multiple of 4, so the bytes are copied out instead of read through an int32_t
  // pointer.
  std::memcpy(&stored, reinterpret_cast<const uint8_t*>(&game) + 1378026, 4);
  EXPECT_EQ(stored, 7);  // the level music word
  std::memcpy(&stored, reinterpret_cast<const uint8_t*>(&game.dungeons[1]) + 2813, 4);
  EXPECT_EQ(stored, 2601);  // the second gold counter
  EXPECT_TRUE(computer_player_set_up(2));
  EXPECT_EQ(pv(game.computers[2].type), 12);
  // Masks out the other flag bits, so the check asks that both of these are set and says nothing
  // about the rest.
  EXPECT_EQ(game.players[2].flags & (kPlayerInUse | kPlayerComputer), kPlayerInUse | kPlayerComputer);
  EXPECT_EQ(+t().value_count, 0);
}

TEST_F(ScriptTest, TooManyResearchItemsChecksEveryPlayerForAllPlayers) {
  // Writes the count straight into player 3's record to make that list full without feeding 34
  // lines.
  script_dungeon(3)[kDungeonResearchCount] = 34;
  ErrorCapture errors;
  lines({"RESEARCH(PLAYER2,ROOM,LAIR,10)", "RESEARCH(PLAYER3,ROOM,LAIR,10)",
         "RESEARCH(ALL_PLAYERS,ROOM,LAIR,10)"});
  // Had ALL_PLAYERS added items until it met the full list, players 0 and 2 would each hold one
  // more. The expected 1 and 0 show that the check on all players comes before the first addition.
  EXPECT_EQ(script_dungeon_research_count(2), 1);  // only PLAYER2's line ran
  EXPECT_EQ(script_dungeon_research_count(0), 0);
  EXPECT_EQ(script_dungeon_research_count(3), 34);
  EXPECT_TRUE(errors.saw("(script:2) Too many RESEARCH ITEMS, for player, 'PLAYER3'"));
  // The ALL_PLAYERS form reports the number of the full player, while the single form above
  // repeats the name from the line.
  EXPECT_TRUE(errors.saw("(script:3) Too many RESEARCH ITEMS, for player, '3'"));
}

TEST_F(ScriptTest, ComputerSettingsReachEverySetUpRecordByNameInAnyCase) {
  ErrorCapture errors;
  // The computer players must be set up first, because the settings lines look up their names in
  // records that exist only after that.
  lines({"COMPUTER_PLAYER(PLAYER1,3)", "COMPUTER_PLAYER(PLAYER3,3)",
         "SET_COMPUTER_PROCESS(ALL_PLAYERS,\"dig to close gold\",1,2,3,4,5)",
         "SET_COMPUTER_CHECKS(PLAYER1,\"Check Money\",6,7,8,9,10)",
         "SET_COMPUTER_EVENT(PLAYER3,\"EVENT PAY DAY\",11,12)",
         "SET_COMPUTER_GLOBALS(PLAYER1,60,1,1,1,100,1)"});
  EXPECT_TRUE(errors.all().empty());
  // Finds the process by its template number, not by a fixed slot. Slot 20 is returned when none
  // matches, so that the lambda has a reference to give back.
  auto process = [](int player) -> const ComputerProcess& {
    for (const ComputerProcess& p : game.computers[player].processes)
      if (p.template_ref == 19) return p;  // DIG TO CLOSE GOLD
    return game.computers[player].processes[20];
  };
  // Both set-up players must have changed. The first of the five numbers goes to the priority and
  // the fifth to param[3].
  for (int player : {1, 3}) {
    EXPECT_EQ(pv(process(player).priority), 1) << player;
    EXPECT_EQ(pv(process(player).param[3]), 5) << player;
  }
  // ALL_PLAYERS passes over a player without a computer record and does not create one.
  EXPECT_FALSE(computer_player_set_up(2));
  const ComputerCheck& money = game.computers[1].checks[8];  // type 3's CHECK MONEY
  EXPECT_EQ(pv(money.period), 6);
  EXPECT_EQ(pv(money.last_run_turn), 10);
  // The checks line named PLAYER1 alone, so player 3's copy of the same check keeps its period of
  // 100 instead of taking 6.
  EXPECT_EQ(pv(game.computers[3].checks[8].period), 100);
  const ComputerEvent& pay = game.computers[3].events[11];
  EXPECT_EQ(pv(pay.param[0]), 11);
  EXPECT_EQ(pv(pay.param[1]), 12);
  // The first number after the player gives the room percentage and the fifth gives the first
  // turn: 60 and 100 in the line above.
  EXPECT_EQ(pv(game.computers[1].dig_room_percent), 60);
  EXPECT_EQ(pv(game.computers[1].first_turn), 100);
}

// ---------------------------------------------------------------------------------
// Arrivals and parties

TEST_F(ScriptTest, AddCreatureToLevelIsImmediateAtTopLevelAndRecordedInsideIf) {
  ErrorCapture errors;
  // The first and third lines are identical, so the block around the third is all that makes it a
  // record. The last one is in lower case to show that case does not matter in commands or names.
  lines({"ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,WIZARD,3,2,4,100)", "IF(PLAYER0,MONEY,>=,1000)",
         "ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,WIZARD,3,2,4,100)",
         "add_creature_to_level(player0,imp,player1,1,10,70000)", "ENDIF"});
  EXPECT_TRUE(errors.all().empty());
  EXPECT_EQ(count_creatures(1, 4), 2);  // made at once at action point 3
  // The imp line was only recorded, so no imp has been made yet.
  EXPECT_EQ(count_creatures(23, 0), 0);
  ASSERT_EQ(+t().arrival_count, 2);
  // Parameters run owner, kind, location, count, level, gold. Action point 3 is stored as -3, and
  // level 4 as 3, because stored levels count from zero.
  const ScriptCreatureArrival a = t().arrivals[0];
  EXPECT_EQ(+a.flags, 0);
  EXPECT_EQ(+a.condition, 0);
  EXPECT_EQ(+a.kind, 1);
  EXPECT_EQ(+a.owner, 4);
  EXPECT_EQ(+a.location, -3);
  EXPECT_EQ(+a.level, 3);
  EXPECT_EQ(+a.gold, 100);
  EXPECT_EQ(+a.count, 2);
  const ScriptCreatureArrival b = t().arrivals[1];
  EXPECT_EQ(+b.kind, 23);
  EXPECT_EQ(+b.owner, 0);
  // A player's name as location is stored as the plain player number, where an action point would
  // be negative.
  EXPECT_EQ(+b.location, 1);
  EXPECT_EQ(+b.level, 9);
  EXPECT_EQ(+b.gold, 70000 - 65536);  // the field holds 16 bits
}

TEST_F(ScriptTest, PartiesTheirMembersAndTheirArrivals) {
  ErrorCapture errors;
  // Mixes lines inside and outside the IF on purpose: creating parties and adding members act at
  // once wherever they stand, while arrivals are recorded only inside the block.
  lines({"CREATE_PARTY(RAIDERS)", "ADD_TO_PARTY(RAIDERS,KNIGHT,5,400,ATTACK_DUNGEON_HEART,30)",
         "ADD_TO_PARTY(RAIDERS,THIEF,1,0,STEAL_GOLD,0)", "CREATE_PARTY(\"second party\")",
         "ADD_PARTY_TO_LEVEL(PLAYER_GOOD,RAIDERS,-1,2)", "IF(PLAYER0,GAME_TURN,>,100)",
         "ADD_TO_PARTY(\"second party\",SAMURAI,10,1,DEFEND_PARTY,-5)",
         "ADD_PARTY_TO_LEVEL(PLAYER_GOOD,\"second party\",PLAYER0,3)",
         "ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,RAIDERS,-2,DUNGEON_HEART,1,4,300)",
         "ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,2,APPROPIATE_DUNGEON,0,2,50)", "ENDIF",
         "ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,1,ACTION_POINT,5,1,0)"});
  EXPECT_TRUE(errors.all().empty());
  ASSERT_EQ(+t().party_count, 2);
  const ScriptParty& raiders = t().parties[0];
  EXPECT_STREQ(raiders.name, "RAIDERS");
  EXPECT_EQ(+raiders.member_count, 2);
  // Members use the same record type as arrivals, with two fields put to another use: the owner
  // field holds the objective and the location field the countdown.
  const ScriptCreatureArrival knight = raiders.members[0];
  EXPECT_EQ(+knight.kind, 6);
  EXPECT_EQ(+knight.owner, 3);  // the objective
  EXPECT_EQ(+knight.location, 30);  // the countdown
  EXPECT_EQ(+knight.level, 4);
  EXPECT_EQ(+knight.gold, 400);
  EXPECT_EQ(+knight.count, 1);
  EXPECT_STREQ(t().parties[1].name, "second party");
  EXPECT_EQ(+t().parties[1].member_count, 1);  // added inside the IF block all the same
  EXPECT_EQ(+t().parties[1].members[0].location, -5);

  // The RAIDERS line at top level ran at once and left no record, so the one entry is the second
  // party's.
  ASSERT_EQ(+t().arrival_count, 1);
  const ScriptCreatureArrival party = t().arrivals[0];
  // A negative kind marks a party. Single creatures have positive kinds, such as 23 for IMP.
  EXPECT_EQ(+party.kind, -1);
  EXPECT_EQ(+party.location, 0);
  EXPECT_EQ(+party.count, 3);

  ASSERT_EQ(+t().tunneller_count, 2);
  const ScriptTunnellerArrival tp = t().tunnellers[0];
  EXPECT_EQ(+tp.owner, 4);
  EXPECT_EQ(+tp.location, -1002);
  EXPECT_EQ(+tp.head_for, 3);
  EXPECT_EQ(+tp.target, 1);
  EXPECT_EQ(+tp.level, 3);
  EXPECT_EQ(+tp.gold, 300);
  // Party numbers count from one in this field, so that 0 can mean a lone tunneller: RAIDERS is
  // entry 0 of the party table and is stored as 1.
  EXPECT_EQ(+tp.party, 1);
  const ScriptTunnellerArrival lone = t().tunnellers[1];
  EXPECT_EQ(+lone.location, -2);
  EXPECT_EQ(+lone.head_for, 4);
  EXPECT_EQ(+lone.party, 0);

  // At top level: two copies of the party at gate 1 and a lone tunneller at action point 1.
  EXPECT_EQ(count_creatures(6, 4), 2);
  // The two tunneller lines inside the IF have not run, so the top-level one accounts for the only
  // tunneller.
  EXPECT_EQ(count_creatures(8, 4), 1);
}

// Where a tunneller heads is the run's affair: a target with no action point or heart
// behind it still brings the tunneller, which then stays where it arrived.
TEST_F(ScriptTest, TunnellerTargetsAreTakenAsWritten) {
  ErrorCapture errors;
  lines({"CREATE_PARTY(P)", "IF(PLAYER0,MONEY,>,0)",
         "ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,DUNGEON,6,1,0)",
         "ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,P,-1,ACTION_POINT,9,1,0)", "ENDIF",
         "ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,-1,DUNGEON_HEART,3,1,0)"});
  // Reports from other modules are let through. One from COMMAND would mean that the parser had
  // refused a target, which it must not do.
  for (auto& e : errors.all()) EXPECT_NE(e.module, "COMMAND") << e.message;
  ASSERT_EQ(+t().tunneller_count, 2);
  EXPECT_EQ(+t().tunnellers[0].target, 6);
  EXPECT_EQ(+t().tunnellers[1].target, 9);
  EXPECT_EQ(count_creatures(8, 4), 1);  // player 3 has no heart to head for
}

TEST_F(ScriptTest, PartyNamesAreCutAt99Characters) {
  std::string name(150, 'N');
  // 150 characters go in and 99 are kept.
  parse_script_line(("CREATE_PARTY(" + name + ")").c_str());
  EXPECT_EQ(std::string(t().parties[0].name), name.substr(0, 99));
  ErrorCapture errors;
  // Uses the full 150-character name again, so the lookup has to find the party under its
  // shortened name.
  parse_script_line(("ADD_TO_PARTY(" + name + ",IMP,1,0,STEAL_GOLD,0)").c_str());
  EXPECT_TRUE(errors.all().empty());
  EXPECT_EQ(+t().parties[0].member_count, 1);
}

// ---------------------------------------------------------------------------------
// Limits

TEST_F(ScriptTest, EveryTableRefusesTheLineThatWouldOverfillIt) {
  struct Limit {
    std::vector<std::string> fill;  // lines that fill the table
    std::string over;               // one line too many
    std::string message;
  };
  // Repeating CREATE_PARTY(P) works as filler because a name already in use still takes a new
  // entry.
  auto repeat = [](const std::string& line, int n) { return std::vector<std::string>(n, line); };
  std::vector<std::string> full_party = {"CREATE_PARTY(P)"};
  for (int i = 0; i < 8; ++i) full_party.push_back("ADD_TO_PARTY(P,IMP,1,0,STEAL_GOLD,0)");
  // Dropping the last line leaves CREATE_PARTY and seven members. A party of seven is already
  // refused when a tunneller is to lead it, although an eighth member could still be added.
  std::vector<std::string> seven_members(full_party.begin(), full_party.end() - 1);
  std::vector<std::string> in_if = {"IF(PLAYER0,MONEY,>,0)"};
  // Puts an IF in front and never closes it. At top level the filler lines would run at once and
  // the table would stay empty.
  auto under_if = [&](const std::string& line, int n) {
    auto v = repeat(line, n);
    v.insert(v.begin(), in_if.begin(), in_if.end());
    return v;
  };
  // The IF rows stay open and nest 48 deep, and the line that is refused is an IF_ACTION_POINT,
  // since both forms draw on the same condition table.
  const Limit limits[] = {
      {repeat("IF(PLAYER0,MONEY,>,0)", 48), "IF_ACTION_POINT(1,PLAYER0)",
       "Too many conditions in script"},
      {repeat("CREATE_PARTY(P)", 16), "CREATE_PARTY(Q)", "Too many partys in script"},
      {full_party, "ADD_TO_PARTY(P,IMP,1,0,STEAL_GOLD,0)",
       "Too many creatures in party, 'P' (max 8 members)"},
      {under_if("ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,1,1,1,0)", 48),
       "ADD_CREATURE_TO_LEVEL(PLAYER0,IMP,1,1,1,0)", "Too many creatures in script"},
      {under_if("ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,1,DUNGEON,0,1,0)", 16),
       "ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,1,DUNGEON,0,1,0)", "Too many tunnellers in script"},
      {under_if("SET_GENERATE_SPEED(1)", 64), "SET_GENERATE_SPEED(1)", "Too many VALUEs in script"},
      {under_if("WIN_GAME", 4), "WIN_GAME", "Too many WIN CONDITIONS in script"},
      {under_if("LOSE_GAME", 4), "LOSE_GAME", "Too many LOSE CONDITIONS in script"},
      {seven_members, "ADD_TUNNELLER_PARTY_TO_LEVEL(PLAYER_GOOD,P,1,DUNGEON,0,1,0)",
       "Party too big (Max 7 members)"},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.message);
    // Earlier rows leave full tables and open blocks behind, which would make the next row's
    // filler fail.
    reset_level_script();
    {
      // Lives in its own block so that it is gone before the second capture starts. The filler
      // must pass without a report, or the refusal below could have another cause.
      ErrorCapture quiet;
      for (auto& line : l.fill) parse_script_line(line.c_str());
      EXPECT_TRUE(quiet.all().empty());
    }
    auto before = table_bytes();
    ErrorCapture errors;
    parse_script_line(l.over.c_str());
    bool found = false;
    // Looks for part of the message, as the rows leave out the line number and name no more than
    // the text that matters.
    for (auto& e : errors.all()) found |= e.message.find(l.message) != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_EQ(table_bytes(), before);
  }
  // A full value table refuses commands at top level too.
  reset_level_script();
  lines({"IF(PLAYER0,MONEY,>,0)"});
  for (int i = 0; i < 64; ++i) parse_script_line("SET_GENERATE_SPEED(1)");
  lines({"ENDIF"});
  ErrorCapture errors;
  auto world = world_bytes();
  // No block is open, so the command would normally run at once. With all 64 values taken it is
  // refused, and the world must not change.
  parse_script_line("SET_GENERATE_SPEED(2)");
  EXPECT_TRUE(world_bytes() == world);
  // The number is 3 because the reset starts the count again and only the IF and ENDIF went
  // through lines(). The 64 filler lines did not move it.
  EXPECT_TRUE(errors.saw("(script:3) Too many VALUEs in script"));
}

// ---------------------------------------------------------------------------------
// Conditions

struct ConditionCase {
  const char* line;
  // The argument narrows the variable down, such as the timer, flag, room or creature number, and
  // is 0 where the variable needs none.
  int player, variable, argument, comparison;
  int32_t value;
};

// Comparisons are numbered 1 to 6 for ==, !=, <, >, <= and >=. IF_ACTION_POINT gives comparison 0
// and shares variable 19 with TIMES_BROKEN_INTO, with the point number as argument. IF_AVAILABLE
// accepts only == and uses the comparison field for the class of item instead: 30 for POWER_IMP,
// 31 for LIGHTNING, 32 for MAGIC and 33 for GARDEN, all with variable 66.
const ConditionCase kConditions[] = {
    {"IF(PLAYER0,MONEY,>=,1000)", 0, 1, 0, 6, 1000},
    {"IF(PLAYER1,GAME_TURN,<,-5)", 1, 5, 0, 3, -5},
    {"IF(ALL_PLAYERS,TOTAL_CREATURES,>,10)", 8, 9, 0, 4, 10},
    {"IF(PLAYER_GOOD,ALL_DUNGEONS_DESTROYED,!=,0)", 4, 34, 0, 2, 0},
    {"IF(PLAYER0,TROLL,>,3)", 0, 7, 16, 4, 3},
    {"IF(PLAYER0,LAIR,>,20)", 0, 26, 14, 4, 20},
    {"IF(PLAYER0,TIMER2,>,600)", 0, 21, 2, 4, 600},
    {"IF(PLAYER0,FLAG1,==,1)", 0, 25, 1, 1, 1},
    {"IF(PLAYER0,STEEL,>,0)", 0, 35, 3, 4, 0},
    {"IF(PLAYER0,MAGIC,<=,0)", 0, 35, 4, 5, 0},
    {"IF(PLAYER2,TIMES_BROKEN_INTO,>,1)", 2, 19, 0, 4, 1},
    {"IF_ACTION_POINT(5,ALL_PLAYERS)", 8, 19, 5, 0, 0},
    {"IF_AVAILABLE(PLAYER0,MAGIC,==,1)", 0, 66, 4, 32, 1},
    {"IF_AVAILABLE(PLAYER1,LIGHTNING,==,2)", 1, 66, 4, 31, 2},
    {"IF_AVAILABLE(PLAYER2,GARDEN,==,0)", 2, 66, 13, 33, 0},
    {"IF_AVAILABLE(PLAYER3,POWER_IMP,==,1)", 3, 66, 2, 30, 1},
};

TEST_F(ScriptTest, ConditionLinesRecordTheirVariableMapping) {
  ErrorCapture errors;
  for (const ConditionCase& c : kConditions) {
    parse_script_line(c.line);
    // Closes each block at once. Otherwise every condition would be nested in the one before it,
    // and the parent would not be -1.
    parse_script_line("ENDIF");
  }
  EXPECT_TRUE(errors.all().empty());
  ASSERT_EQ(+t().condition_count, static_cast<int32_t>(std::size(kConditions)));
  for (size_t i = 0; i < std::size(kConditions); ++i) {
    const ConditionCase& c = kConditions[i];
    SCOPED_TRACE(c.line);
    const ScriptCondition k = t().conditions[i];
    EXPECT_EQ(+k.parent, -1);
    EXPECT_EQ(+k.status, 0);
    EXPECT_EQ(+k.player, c.player);
    EXPECT_EQ(+k.variable, c.variable);
    EXPECT_EQ(+k.argument, c.argument);
    EXPECT_EQ(+k.comparison, c.comparison);
    EXPECT_EQ(+k.value, c.value);
  }
}

TEST_F(ScriptTest, NestedBlocksCarryTheirConditionAndParent) {
  ErrorCapture errors;
  lines({"IF(PLAYER0,GAME_TURN,>,1200)",     // 2: condition 0
         "SET_FLAG(PLAYER0,FLAG0,1)",
         "IF(PLAYER0,MONEY,>=,500)",        // condition 1 inside 0
         "WIN_GAME", "SET_FLAG(PLAYER0,FLAG1,1)",
         "ENDIF",
         "LOSE_GAME",
         "ENDIF",
         "ENDIF"});
  // The ninth line is the third ENDIF, one more than the blocks opened. It is reported and has no
  // other effect.
  EXPECT_TRUE(errors.saw("(script: 9) unexpected ENDIF"));
  EXPECT_EQ(errors.all().size(), 1u);
  ASSERT_EQ(+t().condition_count, 2);
  EXPECT_EQ(+t().conditions[0].parent, -1);
  EXPECT_EQ(+t().conditions[1].parent, 0);
  EXPECT_EQ(+t().win_count, 1);
  // The win and lose lists hold condition numbers. WIN_GAME stood in the inner block and gives 1;
  // LOSE_GAME came after the inner ENDIF, which went back to the parent, and gives 0.
  EXPECT_EQ(+t().win_conditions[0], 1);
  EXPECT_EQ(+t().lose_count, 1);
  EXPECT_EQ(+t().lose_conditions[0], 0);
  ASSERT_EQ(+t().value_count, 2);
  EXPECT_EQ(+t().values[0].condition, 0);
  EXPECT_EQ(+t().values[1].condition, 1);
  EXPECT_EQ(script_current_condition(), kNoCondition);
}

TEST_F(ScriptTest, ARefusedConditionOpensNoBlock) {
  ErrorCapture errors;
  // If the refused IF had opened a block, the single ENDIF would close that one and the last line
  // would be recorded under the outer condition instead of run.
  lines({"IF(PLAYER0,MONEY,>,0)", "IF(PLAYER0,NOTHING,>,0)", "ENDIF",
         "SET_GENERATE_SPEED(3)"});
  EXPECT_EQ(+t().condition_count, 1);
  EXPECT_EQ(script_current_condition(), kNoCondition);  // the ENDIF closed the outer block
  uint16_t speed;  // SET_GENERATE_SPEED ran at once, outside any block
  std::memcpy(&speed, reinterpret_cast<const uint8_t*>(&game) + gs_offset(1370433), 2);
  EXPECT_EQ(speed, 3);
  EXPECT_EQ(+t().value_count, 0);
}

TEST_F(ScriptTest, EndOfScriptReportsMissingWinAndEndif) {
  ErrorCapture errors;
  // Goes through parse_text because these two reports belong to the end of a whole script and no
  // single line can raise them.
  parse_text("IF(PLAYER0,MONEY,>,0)\nLOSE_GAME\n");
  EXPECT_TRUE(errors.saw("No WIN GAME conditions in script file."));
  EXPECT_TRUE(errors.saw("Missing ENDIF's in script file."));
  // Two lines were read, and the number already stands at the next one.
  EXPECT_EQ(script_line_number(), 3);
}

// ---------------------------------------------------------------------------------
// Reusable records and line ends

TEST_F(ScriptTest, NextCommandReusableMarksOnlyTheNextLine) {
  // The mark is used up by whatever line follows, whether it makes an arrival, a value, a
  // tunneller or nothing at all.
  ErrorCapture errors;
  parse_text(
      "IF(PLAYER0,MONEY,>,0)\n"
      "NEXT_COMMAND_REUSABLE\n"
      "ADD_CREATURE_TO_LEVEL(PLAYER0,FLY,1,1,1,0)\n"
      "ADD_CREATURE_TO_LEVEL(PLAYER0,FLY,1,1,1,0)\n"
      "NEXT_COMMAND_REUSABLE\n"
      "\n"
      "ADD_CREATURE_TO_LEVEL(PLAYER0,FLY,1,1,1,0)\n"
      "NEXT_COMMAND_REUSABLE\n"
      "SET_TIMER(PLAYER0,TIMER0)\n"
      "NEXT_COMMAND_REUSABLE\n"
      "ADD_TUNNELLER_TO_LEVEL(PLAYER_GOOD,1,DUNGEON,0,1,0)\n"
      "ENDIF\n");
  ASSERT_EQ(+t().arrival_count, 3);
  EXPECT_EQ(+t().arrivals[0].flags, kScriptFlagReusable);
  // The second of two identical lines, with no mark of its own, so the first line's mark must not
  // have lasted.
  EXPECT_EQ(+t().arrivals[1].flags, 0);
  EXPECT_EQ(+t().arrivals[2].flags, 0);  // the empty line used the mark up
  ASSERT_EQ(+t().value_count, 1);
  EXPECT_EQ(+t().values[0].flags, kScriptFlagReusable);
  ASSERT_EQ(+t().tunneller_count, 1);
  EXPECT_EQ(+t().tunnellers[0].flags, kScriptFlagReusable);
}

TEST_F(ScriptTest, LfAndCrLfLinesCountTheirLastParameterAlike) {
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
    // Starts the second pass from a fresh world, so that values left by the LF pass cannot make
    // the CR-LF pass succeed.
    SetUp();
    ErrorCapture errors;
    // The first two lines have no parentheses, so the last number runs up to the line end and a
    // carriage return comes directly after its digits. The parser has to end the number there.
    std::string text = std::string("SET_GENERATE_SPEED 42") + end + "SET_HATE 1 2 3" + end +
                       "BONUS_LEVEL_TIME(9)" + end;
    parse_text(text);
    uint16_t speed;
    std::memcpy(&speed, reinterpret_cast<const uint8_t*>(&game) + gs_offset(1370433), 2);
    EXPECT_EQ(speed, 42);
    EXPECT_EQ(+game.dungeons[1].hate[2], 3);
    EXPECT_EQ(+game.gui_values.bonus_level_end_turn, 9);
  }
}

// ---------------------------------------------------------------------------------
// Creature swaps

TEST_F(ScriptTest, SwapCreatureNamesASlotAndAKind) {
  struct Swap {
    const char* slot;
    const char* kind;
    const char* report;  // "" when the swap is made
  };
  // Order counts: the first row leaves TROLL swapped, and the second asks for TROLL again with
  // another slot and is refused.
  const Swap swaps[] = {
      {"new_creature_a", "troll", ""},
      {"NEW_CREATURE_B", "TROLL", "Error swapping creatures NEW_CREATURE_B<->TROLL"},
      {"NEW_CREATURE_C", "ORC", "(script:1) invalid new creature, NEW_CREATURE_C"},
      {"NEW_CREATURE_B", "ELF", "(script:1) invalid creature, ELF"},
      {"NEW_CREATURE_B", "IMP", "Unable to swap IMPs or TUNNELLERs"},
      {"NEW_CREATURE_B", "TUNNELLER", "Unable to swap IMPs or TUNNELLERs"},
  };
  for (const Swap& s : swaps) {
    SCOPED_TRACE(s.kind);
    // Read anew for each row, because the first row changes it from then on.
    const int32_t troll_before = creature_swap_value(16);
    ErrorCapture errors;
    parse_swap_creature(s.slot, s.kind);
    if (*s.report) {
      EXPECT_TRUE(errors.saw(s.report));
      EXPECT_EQ(creature_swap_value(16), troll_before);
    } else {
      for (auto& e : errors.all()) EXPECT_NE(e.module, "COMMAND") << e.message;  // the kit has no new creature rows
      // Kind 16 is TROLL, and the value 1 stands for the slot NEW_CREATURE_A.
      EXPECT_EQ(creature_swap_value(16), 1);
    }
  }
  // The line parser leaves SWAP_CREATURE lines to the pre-scan.
  ErrorCapture errors;
  // ORC is kind 30 and has not been swapped by any row, so a value of 0 afterwards shows that the
  // line was passed over without a report.
  parse_script_line("SWAP_CREATURE(NEW_CREATURE_A,ORC)");
  EXPECT_TRUE(errors.all().empty());
  EXPECT_EQ(creature_swap_value(30), 0);
}

}  // namespace
