/*
 * Checks how script text is cut into tokens and how keywords become numbers. The reader moves a
 * cursor through a line, fills a caller's buffer, reports line ends and token kinds, and returns a
 * command row only for an unquoted command word. RANDOM is resolved during reading, so callers see
 * a plain number. The line number and random seeds are shared state, which the tests set before
 * reading whatever depends on them.
 */
#include <set>
#include <string>

#include "core/run_random.h"
#include "script_fixture.h"

namespace {

struct TokenCase {
  const char* input;
  const char* text;
  ScriptTokenKind kind;
  bool end_of_line;
  const char* report;  // expected report, or "" for none
  const char* rest;    // what the cursor stands on afterwards
};

// Spaces, tabs, commas, semicolons, brackets and a leading underscore are skipped before a token,
// while a separator after it stays under the cursor. Words come out in upper case; quoted text
// keeps its case. The line end is flagged only when the read itself reaches it: "007" sets the
// flag, but ">=" before a line break does not. A reversed RANDOM is reported yet still yields its
// first number, 9, whereas one with a missing bound is bad and uses up the line.
const TokenCase kTokenCases[] = {
    {"add_creature_to_level(", "ADD_CREATURE_TO_LEVEL", ScriptTokenKind::kWord, false, "", "("},
    {"  ,(_player0)", "PLAYER0", ScriptTokenKind::kWord, false, "", ")"},
    {"Troll_2x,", "TROLL_2X", ScriptTokenKind::kWord, false, "", ","},
    {"42)", "42", ScriptTokenKind::kNumber, false, "", ")"},
    {"-17,", "-17", ScriptTokenKind::kNumber, false, "", ","},
    {"007", "007", ScriptTokenKind::kNumber, true, "", ""},
    {"\"Dig To Gold\",1", "Dig To Gold", ScriptTokenKind::kText, false, "", ",1"},
    {"\"unclosed\r", "unclosed\r", ScriptTokenKind::kText, true, "", ""},
    {"==,", "==", ScriptTokenKind::kOperator, false, "", ","},
    {"!=,", "!=", ScriptTokenKind::kOperator, false, "", ","},
    {"<3", "<", ScriptTokenKind::kOperator, false, "", "3"},
    {"<=,", "<=", ScriptTokenKind::kOperator, false, "", ","},
    {">,", ">", ScriptTokenKind::kOperator, false, "", ","},
    {">=\r\n", ">=", ScriptTokenKind::kOperator, false, "", "\r\n"},
    {"=>", "", ScriptTokenKind::kBad, false, "(script:3) Expected '=' after '='", ">"},
    {"!x", "", ScriptTokenKind::kBad, false, "(script:3) Expected '=' after '!'", "x"},
    {"- 5", "", ScriptTokenKind::kBad, false, "(script:3) Unexpected '-'", " 5"},
    {" ,;()\r", "", ScriptTokenKind::kEnd, true, "", ""},
    {"\t\n next line", "", ScriptTokenKind::kEnd, true, "", "\n next line"},
    {"", "", ScriptTokenKind::kEnd, true, "", ""},
    {"RANDOM(4,4)", "4", ScriptTokenKind::kNumber, false, "", ")"},
    {"random(-3,-3)", "-3", ScriptTokenKind::kNumber, false, "", ")"},
    {"RANDOM(9,2),", "9", ScriptTokenKind::kNumber, false,
     "(script:3) RANDOM(9,2) has its upper bound below its lower", "),"},
    {"RANDOM(5)", "", ScriptTokenKind::kBad, true, "(script:3) RANDOM needs two numbers", ""},
};

TEST(ScriptToken, ReadsEachKindOfToken) {
  // Reports carry the current line number, so it must be 3 for the "(script:3)" texts in the table
  // to match.
  set_script_line_number(3);
  for (const TokenCase& c : kTokenCases) {
    SCOPED_TRACE(c.input);
    // A new capture for each case keeps one row's report from being counted against the next.
    ErrorCapture errors;
    const char* cursor = c.input;
    char buffer[kScriptTokenSize];
    bool end_of_line = false;
    ScriptTokenInfo info;
    read_script_token(cursor, buffer, end_of_line, &info);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(end_of_line, c.end_of_line);
    EXPECT_STREQ(cursor, c.rest);
    if (*c.report) {
      // Exactly one report is required, and the test stops here otherwise, since the next lines
      // read the first entry.
      ASSERT_EQ(errors.all().size(), 1u);
      EXPECT_EQ(errors.all()[0].message, c.report);
      EXPECT_EQ(errors.all()[0].module, "COMMAND");
    } else {
      EXPECT_TRUE(errors.all().empty());
    }
  }
}

TEST(ScriptToken, ACommandWordYieldsItsRowAndOtherWordsNone) {
  const char* cursor = "if_action_point(1,PLAYER0)";
  char buffer[kScriptTokenSize];
  bool eol = false;
  const ScriptCommand* row = read_script_token(cursor, buffer, eol);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->id, kCmdIfActionPoint);
  // The cursor carries over from the first read, which left it on the opening bracket; this read
  // skips that and takes the number.
  EXPECT_EQ(read_script_token(cursor, buffer, eol), nullptr);  // "1"
  // A quoted command word is a text, never a command.
  cursor = "\"WIN_GAME\"";
  EXPECT_EQ(read_script_token(cursor, buffer, eol), nullptr);
}

TEST(ScriptToken, LongTokensAreCutAt511Characters) {
  std::string line(700, 'a');
  line = "\"" + line + "\" next";
  const char* cursor = line.c_str();
  char buffer[kScriptTokenSize];
  bool eol = false;
  ScriptTokenInfo info;
  read_script_token(cursor, buffer, eol, &info);
  // The buffer holds 511 characters and the terminator. The length still tells the full 700, so a
  // caller can notice the cut, and the cursor passes the closing quote so that the tail is not
  // read as another token.
  EXPECT_EQ(std::string(buffer).size(), 511u);
  EXPECT_EQ(info.length, 700u);
  EXPECT_STREQ(cursor, " next");
}

TEST(ScriptToken, NumbersOutOfRangeAreCaughtByTheirReader) {
  ErrorCapture errors;
  set_script_line_number(3);
  // The upper bound does not fit in 32 bits. Wrapped, it would become 1215752191 and pass for a
  // valid bound, so it has to be refused as not being a number.
  const char* cursor = "RANDOM(1,99999999999)";
  char buffer[kScriptTokenSize];
  bool eol = false;
  ScriptTokenInfo info;
  read_script_token(cursor, buffer, eol, &info);
  EXPECT_EQ(info.kind, ScriptTokenKind::kBad);
  EXPECT_TRUE(errors.saw("(script:3) RANDOM needs two numbers"));
}

TEST(ScriptToken, RandomStaysInRangeAcrossSeeds) {
  struct Range {
    const char* text;
    int low, high;
  };
  // The last range covers all 4294967296 values of a 32-bit integer, a count that itself becomes 0
  // in 32 bits, so a span computed that narrowly would fail here.
  const Range ranges[] = {{"RANDOM(10,20)", 10, 20},
                          {"RANDOM(-5,5)", -5, 5},
                          {"RANDOM(-2147483648,2147483647)", INT32_MIN, INT32_MAX}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.text);
    std::set<long long> seen;
    for (uint32_t seed = 0; seed < 300; ++seed) {
      // Fixed seeds make the 300 draws the same on each run, so the check that every value turns
      // up does not depend on luck.
      run_random_seed(seed);
      const char* cursor = r.text;
      char buffer[kScriptTokenSize];
      bool eol = false;
      read_script_token(cursor, buffer, eol);
      long long v = std::stoll(buffer);
      ASSERT_GE(v, r.low);
      ASSERT_LE(v, r.high);
      seen.insert(v);
    }
    // The subtraction is done in 64 bits because the full range would overflow an int. The two
    // short ranges, 10 to 20 and -5 to 5, must each show all 11 values.
    if (r.high - static_cast<long long>(r.low) < 20) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(r.high - r.low + 1));  // every value drawn
    }
  }
}

TEST(ScriptToken, SharedGamesReadTheSameRandomValuesForALevel) {
  // Seeds the script's generator for a level, then joins eight draws into one string so that whole
  // sequences are compared; a single draw could match by chance.
  auto draw = [](int32_t level, bool shared) {
    seed_level_script_random(level, shared);
    std::string values;
    for (int i = 0; i < 8; ++i) {
      const char* cursor = "RANDOM(0,1000)";
      char buffer[kScriptTokenSize];
      bool eol = false;
      read_script_token(cursor, buffer, eol);
      values += std::string(buffer) + ",";
    }
    return values;
  };
  run_random_seed(111);
  std::string first = draw(7, true);
  run_random_seed(222);  // another machine, another start-up time
  // In a shared game the level alone decides the values: the run seed changed from 111 to 222 and
  // the sequence must not.
  EXPECT_EQ(draw(7, true), first);
  EXPECT_NE(draw(8, true), first);
  run_random_seed(333);
  std::string one_player = draw(7, false);
  EXPECT_NE(one_player, first);  // a one-player game keeps its own sequence
}

TEST(ScriptKeyword, LookupIsExactAndFirstMatchWins) {
  EXPECT_EQ(find_script_keyword(player_keywords, "PLAYER_GOOD"), 4);
  EXPECT_EQ(find_script_keyword(player_keywords, "ALL_PLAYERS"), 8);
  // Lookup does not fold case; it relies on the token reader having turned words into upper case.
  EXPECT_EQ(find_script_keyword(player_keywords, "player0"), -1);
  EXPECT_EQ(find_script_keyword(room_keywords, "GUARD_POST"), 16);
  EXPECT_EQ(find_script_keyword(power_keywords, "POWER_POSSESS"), 18);
  // The table's own spelling is the one that scripts must use, and the usual spelling is not
  // found.
  EXPECT_EQ(find_script_keyword(head_for_keywords, "APPROPIATE_DUNGEON"), 4);
  EXPECT_EQ(find_script_keyword(head_for_keywords, "APPROPRIATE_DUNGEON"), -1);
  EXPECT_EQ(find_script_keyword(objective_keywords, "DEFEND_PARTY"), 6);
  EXPECT_EQ(find_script_keyword(timer_keywords, "TIMER7"), 7);
  EXPECT_EQ(find_script_keyword(flag_keywords, "FLAG8"), -1);
  EXPECT_EQ(find_script_keyword(swap_slot_keywords, "NEW_CREATURE_B"), 2);
}

}  // namespace
