// The level script parser: tokens, the command and keyword tables, and one handler
// per command that records into the script tables or acts at once at top level.
#include "script/COMMAND.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "computer/compturn.h"
#include "creatures/kind_swaps.h"
#include "core/report_error.h"
#include "core/run_random.h"
#include "programs/variant.h"
#include "script/SCRIPT.h"
#include "script/Scrsupp.h"
#include "script/script_state.h"
#include "core/records/script_tables.h"

// ---------------------------------------------------------------------------------
// Tables

const ScriptCommand script_commands[] = {
    {"CREATE_PARTY", "A       ", kCmdCreateParty},
    {"ADD_TO_PARTY", "AANNAN  ", kCmdAddToParty},
    {"ADD_PARTY_TO_LEVEL", "AAAN    ", kCmdAddPartyToLevel},
    {"ADD_CREATURE_TO_LEVEL", "AAANNN  ", kCmdAddCreatureToLevel},
    {"IF", "AAAN    ", kCmdIf},
    {"IF_ACTION_POINT", "NA      ", kCmdIfActionPoint},
    {"ENDIF", "        ", kCmdEndif},
    {"SET_HATE", "NNN     ", kCmdSetHate},
    {"SET_GENERATE_SPEED", "N       ", kCmdSetGenerateSpeed},
    {"REM", "        ", kCmdRem},
    {"START_MONEY", "AN      ", kCmdStartMoney},
    {"ROOM_AVAILABLE", "AANN    ", kCmdRoomAvailable},
    {"CREATURE_AVAILABLE", "AANN    ", kCmdCreatureAvailable},
    {"MAGIC_AVAILABLE", "AANN    ", kCmdMagicAvailable},
    {"TRAP_AVAILABLE", "AANN    ", kCmdTrapAvailable},
    {"RESEARCH", "AAAN    ", kCmdResearch},
    {"COMPUTER_PLAYER", "AN      ", kCmdComputerPlayer},
    {"SET_TIMER", "AA      ", kCmdSetTimer},
    {"ADD_TUNNELLER_TO_LEVEL", "AAANNN  ", kCmdAddTunnellerToLevel},
    {"WIN_GAME", "        ", kCmdWinGame},
    {"LOSE_GAME", "        ", kCmdLoseGame},
    {"SET_FLAG", "AAN     ", kCmdSetFlag},
    {"MAX_CREATURES", "AN      ", kCmdMaxCreatures},
    {"NEXT_COMMAND_REUSABLE", "        ", kCmdNextCommandReusable},
    {"DOOR_AVAILABLE", "AANN    ", kCmdDoorAvailable},
    {"DISPLAY_OBJECTIVE", "NA      ", kCmdDisplayObjective},
    {"DISPLAY_OBJECTIVE_WITH_POS", "NNN     ", kCmdDisplayObjectiveWithPos},
    {"DISPLAY_INFORMATION", "N       ", kCmdDisplayInformation},
    {"DISPLAY_INFORMATION_WITH_POS", "NNN     ", kCmdDisplayInformationWithPos},
    {"ADD_TUNNELLER_PARTY_TO_LEVEL", "AAAANNN ", kCmdAddTunnellerPartyToLevel},
    {"ADD_CREATURE_TO_POOL", "AN      ", kCmdAddCreatureToPool},
    {"RESET_ACTION_POINT", "N       ", kCmdResetActionPoint},
    {"SET_CREATURE_MAX_LEVEL", "AAN     ", kCmdSetCreatureMaxLevel},
    {"SET_MUSIC", "N       ", kCmdSetMusic},
    {"TUTORIAL_FLASH_BUTTON", "NN      ", kCmdTutorialFlashButton},
    {"SET_CREATURE_STRENGTH", "AN      ", kCmdSetCreatureStrength},
    {"SET_CREATURE_HEALTH", "AN      ", kCmdSetCreatureHealth},
    {"SET_CREATURE_ARMOUR", "AN      ", kCmdSetCreatureArmour},
    {"SET_CREATURE_FEAR", "AN      ", kCmdSetCreatureFear},
    {"IF_AVAILABLE", "AAAN    ", kCmdIfAvailable},
    {"SET_COMPUTER_GLOBALS", "ANNNNNN ", kCmdSetComputerGlobals},
    {"SET_COMPUTER_CHECKS", "AANNNNN ", kCmdSetComputerChecks},
    {"SET_COMPUTER_EVENT", "AANN    ", kCmdSetComputerEvent},
    {"SET_COMPUTER_PROCESS", "AANNNNN ", kCmdSetComputerProcess},
    {"ALLY_PLAYERS", "AA      ", kCmdAllyPlayers},
    {"DEAD_CREATURES_RETURN_TO_POOL", "N       ", kCmdDeadCreaturesReturnToPool},
    {"BONUS_LEVEL_TIME", "N       ", kCmdBonusLevelTime},
#if GH_VARIANT_XP
    {"QUICK_OBJECTIVE", "NAA     ", kCmdQuickObjective},
    {"QUICK_INFORMATION", "NA      ", kCmdQuickInformation},
    {"SWAP_CREATURE", "AA      ", kCmdSwapCreature},
#endif
    {nullptr, "        ", 0},
};
// The count includes the closing null row, so the tables hold 47 commands, or 50 with the three
// expansion ones. Adding or dropping a row means changing the number here too.
static_assert(sizeof(script_commands) / sizeof(script_commands[0]) ==
              (variant::kExpansion ? 51 : 48));

// Values 5 to 7 have no word. ALL_PLAYERS is not a player index, so a handler that accepts it has
// to split it into single players or pass it on whole; lookup_player turns it down for the others.
const ScriptKeyword player_keywords[] = {
    {"PLAYER0", 0}, {"PLAYER1", 1}, {"PLAYER2", 2},     {"PLAYER3", 3},
    {"PLAYER_GOOD", 4}, {"ALL_PLAYERS", 8}, {nullptr, 0},
};

// The value is what gets recorded, not the position in the table: 7 has no word here, so rows
// cannot be numbered by counting them.
const ScriptKeyword room_keywords[] = {
    {"ENTRANCE", 1},   {"TREASURE", 2}, {"RESEARCH", 3},   {"PRISON", 4},  {"TORTURE", 5},
    {"TRAINING", 6},   {"WORKSHOP", 8}, {"SCAVENGER", 9},  {"TEMPLE", 10}, {"GRAVEYARD", 11},
    {"BARRACKS", 12},  {"GARDEN", 13},  {"LAIR", 14},      {"BRIDGE", 15}, {"GUARD_POST", 16},
    {nullptr, 0},
};

// The numbers start at 1 and have to stay positive and within a signed byte. Arrival records keep
// them in an int8_t, where zero and below stand for a party. 8 and 23 are also tested by number in
// parse_swap_creature.
const ScriptKeyword creature_keywords[] = {
    {"WIZARD", 1},         {"BARBARIAN", 2},   {"ARCHER", 3},      {"MONK", 4},
    {"DWARFA", 5},         {"KNIGHT", 6},      {"AVATAR", 7},      {"TUNNELLER", 8},
    {"WITCH", 9},          {"GIANT", 10},      {"FAIRY", 11},      {"THIEF", 12},
    {"SAMURAI", 13},       {"HORNY", 14},      {"SKELETON", 15},   {"TROLL", 16},
    {"DRAGON", 17},        {"DEMONSPAWN", 18}, {"FLY", 19},        {"DARK_MISTRESS", 20},
    {"SORCEROR", 21},      {"BILE_DEMON", 22}, {"IMP", 23},        {"BUG", 24},
    {"VAMPIRE", 25},       {"SPIDER", 26},     {"HELL_HOUND", 27}, {"GHOST", 28},
    {"TENTACLE", 29},      {"ORC", 30},        {"FLOATING_SPIRIT", 31},
    {nullptr, 0},
};

const ScriptKeyword power_keywords[] = {
    {"POWER_HAND", 1},         {"POWER_IMP", 2},           {"POWER_OBEY", 3},
    {"POWER_SLAP", 4},         {"POWER_SIGHT", 5},         {"POWER_CALL_TO_ARMS", 6},
    {"POWER_CAVE_IN", 7},      {"POWER_HEAL_CREATURE", 8}, {"POWER_HOLD_AUDIENCE", 9},
    {"POWER_LIGHTNING", 10},   {"POWER_SPEED", 11},        {"POWER_PROTECT", 12},
    {"POWER_CONCEAL", 13},     {"POWER_DISEASE", 14},      {"POWER_CHICKEN", 15},
    {"POWER_DESTROY_WALLS", 16}, {"POWER_POSSESS", 18},    {"POWER_ARMAGEDDON", 19},
    {nullptr, 0},
};

const ScriptKeyword trap_keywords[] = {
    {"BOULDER", 1},       {"ALARM", 2}, {"POISON_GAS", 3}, {"LIGHTNING", 4},
    {"WORD_OF_POWER", 5}, {"LAVA", 6},  {nullptr, 0},
};

const ScriptKeyword door_keywords[] = {
    {"WOOD", 1}, {"BRACED", 2}, {"STEEL", 3}, {"MAGIC", 4}, {nullptr, 0},
};

// parse_if looks here first and tries creatures, rooms, timers, flags and doors only when the word
// is missing, so a name added here hides the same name in those tables.
const ScriptKeyword variable_keywords[] = {
    {"MONEY", 1},
    {"GAME_TURN", 5},
    {"BREAK_IN", 6},
    {"TOTAL_IMPS", 8},
    {"TOTAL_CREATURES", 9},
    {"TOTAL_RESEARCH", 10},
    {"TOTAL_DOORS", 11},
    {"TOTAL_AREA", 12},
    {"TOTAL_CREATURES_LEFT", 13},
    {"CREATURES_ANNOYED", 14},
    {"BATTLES_LOST", 15},
    {"BATTLES_WON", 16},
    {"ROOMS_DESTROYED", 17},
    {"SPELLS_STOLEN", 18},
    {"TIMES_BROKEN_INTO", 19},
    {"GOLD_POTS_STOLEN", 20},
    {"DUNGEON_DESTROYED", 22},
    {"TOTAL_GOLD_MINED", 24},
    {"DOORS_DESTROYED", 27},
    {"CREATURES_SCAVENGED_LOST", 28},
    {"CREATURES_SCAVENGED_GAINED", 29},
    {"ALL_DUNGEONS_DESTROYED", 34},
    {nullptr, 0},
};

// parse_if_available tests for the value 1 to accept only "==". No operator has the value 0, which
// parse_if_action_point stores as its comparison.
const ScriptKeyword comparison_keywords[] = {
    {"==", 1}, {"!=", 2}, {"<", 3}, {">", 4}, {"<=", 5}, {">=", 6}, {nullptr, 0},
};

// parse_research branches on 1 and 2 and takes whatever else is found here as a creature, so a
// fourth kind needs a branch of its own there.
const ScriptKeyword research_kind_keywords[] = {
    {"MAGIC", 1}, {"ROOM", 2}, {"CREATURE", 3}, {nullptr, 0},
};

// 0 is a real value here, as it is for flags and players, so a failed search has to be tested with
// "< 0" and not as false.
const ScriptKeyword timer_keywords[] = {
    {"TIMER0", 0}, {"TIMER1", 1}, {"TIMER2", 2}, {"TIMER3", 3},
    {"TIMER4", 4}, {"TIMER5", 5}, {"TIMER6", 6}, {"TIMER7", 7}, {nullptr, 0},
};

const ScriptKeyword flag_keywords[] = {
    {"FLAG0", 0}, {"FLAG1", 1}, {"FLAG2", 2}, {"FLAG3", 3},
    {"FLAG4", 4}, {"FLAG5", 5}, {"FLAG6", 6}, {"FLAG7", 7}, {nullptr, 0},
};

// Words are compared letter for letter, so a script has to use the spelling that stands in the
// table.
const ScriptKeyword head_for_keywords[] = {
    {"ACTION_POINT", 1}, {"DUNGEON", 2}, {"DUNGEON_HEART", 3}, {"APPROPIATE_DUNGEON", 4},
    {nullptr, 0},
};

const ScriptKeyword objective_keywords[] = {
    {"STEAL_GOLD", 4},   {"STEAL_SPELLS", 5}, {"ATTACK_ENEMIES", 2}, {"ATTACK_DUNGEON_HEART", 3},
    {"ATTACK_ROOMS", 1}, {"DEFEND_PARTY", 6}, {nullptr, 0},
};

// Without the expansion only the closing row is left, so find_script_keyword returns -1 for each
// word and parse_swap_creature refuses the line.
const ScriptKeyword swap_slot_keywords[] = {
#if GH_VARIANT_XP
    {"NEW_CREATURE_A", 1},
    {"NEW_CREATURE_B", 2},
#endif
    {nullptr, 0},
};

// A linear search that is case-sensitive and returns the first match. It relies on callers passing
// upper-case words, which read_script_token produces for unquoted ones, and on no table holding a
// negative value, since -1 means not found.
int find_script_keyword(const ScriptKeyword* table, const char* word) {
  for (; table->word; ++table)
    if (std::strcmp(table->word, word) == 0) return table->value;
  return -1;
}

// ---------------------------------------------------------------------------------
// Parse state (not saved)

namespace {

// What one line leaves for its handler and for the lines after it. The parameter arrays are
// overwritten by each command line, while the condition fields and the countdown carry over from
// line to line until reset_level_script.
struct ParseState {
  int32_t line_number = 1;
  // Index of the innermost open IF in the condition table, or kNoCondition at top level. It
  // decides whether a command runs now or is recorded under that condition.
  int16_t current = kNoCondition;
  // The outer open IFs, without the innermost one, which is in current. With conditions 0, 1 and 2
  // nested, the stack holds 0 and 1, depth is 2 and current is 2.
  int16_t stack[kScriptMaxConditions] = {};
  uint16_t depth = 0;
  // Set to 2 by NEXT_COMMAND_REUSABLE and lowered at the start of each line, so it reads 1 during
  // the very next line and 0 after that.
  uint8_t reusable_countdown = 0;
  char params[kScriptMaxParams][kScriptTokenSize] = {};
  // Filled only where the command's pattern has an N. At an A position it still holds whatever an
  // earlier line put there.
  int32_t numbers[kScriptMaxParams] = {};
  // Full lengths before the text was cut to the buffer, which is how quick_text_ok can tell that a
  // text was too long.
  size_t lengths[kScriptMaxParams] = {};
};

ParseState ps;
// Indexed by the number given in the script line. The recorded command carries only that number,
// and the text is fetched through script_quick_text.
char quick_texts[kScriptQuickTexts][kScriptTokenSize];

constexpr const char* kModule = "COMMAND";

// What opens a report: the script line, "(script:N) ", for nearly every message.
enum class Lead { kScriptLine, kNone };

// The check of every handler: when `bad`, reports the message and yields true, so that a
// refused line reads `if (REFUSED(bad, ...)) return;`. Each call site reports under its own
// source line. Script text only ever enters as an argument, never as the format.
[[gnu::format(printf, 4, 5)]] bool refused(int source_line, bool bad, Lead lead,
                                           const char* format, ...) {
  // Only the formatting is skipped here. The arguments have been evaluated at the call already, so
  // they must be valid to read even when the check passes.
  if (!bad) return false;
  char message[1024];
  int lead_length = 0;
  if (lead == Lead::kScriptLine)
    lead_length = std::snprintf(message, sizeof message, "(script:%d) ", ps.line_number);
  va_list args;
  va_start(args, format);
  // The message goes behind the lead and is cut at the end of the buffer, still terminated. The
  // lead is a line number and a few characters, so it cannot use up the 1024 bytes.
  std::vsnprintf(message + lead_length, sizeof message - lead_length, format, args);
  va_end(args);
  report_error(kModule, source_line, message);
  return true;
}

// Macros rather than functions, because __LINE__ has to expand at the call site. The condition is
// evaluated exactly once, and some callers do their work inside it.
#define REFUSED(bad, ...) refused(__LINE__, (bad), Lead::kScriptLine, __VA_ARGS__)
#define REFUSED_PLAIN(bad, ...) refused(__LINE__, (bad), Lead::kNone, __VA_ARGS__)
#define REPORT(...) REFUSED(true, __VA_ARGS__)

// Copies src into dst, cut to fit and zero-terminated.
void copy_text(char* dst, size_t size, const char* src) {
  // At most size - 1 bytes are read, so there is room for the terminator and src need not be
  // terminated within them. size must be at least 1, since 0 - 1 would wrap round to a huge
  // length.
  size_t n = strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Plain ASCII ranges, so the result does not depend on the locale, and bytes above 127 are neither
// letters nor digits whether char is signed or not.
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Whatever is not listed separates tokens: blanks, commas, brackets, a carriage return and also
// '_', which can continue a word but not open one.
bool is_token_start(char c) {
  return is_alpha(c) || is_digit(c) || c == '!' || c == '"' || c == '-' || c == '<' || c == '=' ||
         c == '>';
}
bool is_line_end(char c) { return c == '\0' || c == '\n'; }
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads [-]digits at p into value. False when there are no digits or the number does
// not fit 32 bits; the digits are consumed either way.
bool read_decimal(const char*& p, int32_t& value) {
  // A lone '-' is consumed as well before the function returns false, so the cursor may have moved
  // even though no number was read.
  bool negative = *p == '-';
  if (negative) ++p;
  if (!is_digit(*p)) return false;
  int64_t v = 0;
  bool fits = true;
  for (; is_digit(*p); ++p) {
    // Once the number is too big the digits are still stepped over but no longer added, which
    // keeps v far inside 64 bits however long the number is.
    if (fits) v = v * 10 + (*p - '0');
    // The limit is one above INT32_MAX because the sign is applied later: 2147483648 has to pass
    // here so that -2147483648 can be read. Without a minus sign it is turned down below.
    if (v > int64_t{INT32_MAX} + 1) fits = false;
  }
  if (negative) v = -v;
  if (!fits || v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The standard decimal conversion of a parameter (a word that is not a number reads
// as 0), with an overflow check.
bool convert_number(const char* text, int32_t& value) {
  while (*text == ' ' || *text == '\t') ++text;
  // A minus sign counts only with a digit right behind it, so a word, an empty parameter or a lone
  // '-' takes the branch that gives 0 and succeeds.
  if (!(is_digit(*text) || (*text == '-' && is_digit(text[1])))) {
    value = 0;
    return true;
  }
  return read_decimal(text, value);
}

// Collects a token in a buffer of kScriptTokenSize bytes. Characters beyond the room are dropped
// but still counted, so length() can exceed what is stored and thereby shows that the text was
// cut.
class TokenWriter {
 public:
  explicit TokenWriter(char* buffer) : buffer_(buffer) { buffer_[0] = '\0'; }
  void put(char c) {
    if (stored_ < kScriptTokenSize - 1) {
      buffer_[stored_++] = c;
      // Terminated after each character, so the buffer is a valid string at any moment and no
      // closing call is needed.
      buffer_[stored_] = '\0';
    }
    ++length_;
  }
  size_t length() const { return length_; }

 private:
  char* buffer_;
  int stored_ = 0;
  size_t length_ = 0;
};

// RANDOM(a,b): the word has been read; the cursor stands after it.
ScriptTokenKind read_random(const char*& cursor, char* buffer) {
  // Clears the word RANDOM itself, so that a refused call leaves an empty parameter and not a
  // word.
  buffer[0] = '\0';
  int32_t bounds[2];
  // Whatever stands before a digit or a minus sign is skipped, brackets and comma included, but
  // not the end of the line. The closing bracket is left for the next read_script_token call,
  // which passes over it as a separator.
  for (int32_t& bound : bounds) {
    while (!is_line_end(*cursor) && !is_digit(*cursor) && *cursor != '-') ++cursor;
    if (REFUSED(is_line_end(*cursor) || !read_decimal(cursor, bound), "RANDOM needs two numbers"))
      return ScriptTokenKind::kBad;
  }
  int32_t a = bounds[0], b = bounds[1];
  // The value when the bounds are the wrong way round: after the report the parameter is the first
  // bound, and no random number is drawn.
  int64_t value = a;
  if (b < a) {
    REPORT("RANDOM(%d,%d) has its upper bound below its lower", a, b);
  } else {
    // Both bounds can come up. Worked out in 64 bits because the widest range, from INT32_MIN to
    // INT32_MAX, has 2^32 values.
    int64_t span = int64_t{b} - a + 1;
    // For RANDOM(3,7) the span is 5, so a draw of 12 gives 12 % 5 = 2 and the value 5. The draw
    // happens while the line is parsed, so a command recorded under an IF keeps that one number.
    value = a + static_cast<int64_t>(run_random_next()) % span;
  }
  // Written back as text because parse_script_line converts each N parameter from its text, so a
  // drawn number takes the same path as a typed one.
  std::snprintf(buffer, kScriptTokenSize, "%lld", static_cast<long long>(value));
  return ScriptTokenKind::kNumber;
}

// The table is in upper case and read_script_token has already raised the word, so commands may be
// written in either case.
const ScriptCommand* find_command(const char* word) {
  for (const ScriptCommand* c = script_commands; c->word; ++c)
    if (std::strcmp(c->word, word) == 0) return c;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Tokens

const ScriptCommand* read_script_token(const char*& cursor, char* buffer, bool& end_of_line,
                                       ScriptTokenInfo* info) {
  // Stands in when the caller passes no info, so the code below can fill out without testing for
  // null.
  ScriptTokenInfo local;
  ScriptTokenInfo& out = info ? *info : local;
  // Reset before anything is read: at the end of the line the caller gets the default state, not
  // what the previous token left.
  out = {};
  buffer[0] = '\0';
  while (!is_line_end(*cursor) && !is_token_start(*cursor)) ++cursor;
  // end_of_line is only ever set in this function, never cleared, so the caller has to start each
  // line with false.
  if (is_line_end(*cursor)) {
    end_of_line = true;
    return nullptr;
  }
  // Stays null unless the token is a word from the command table. A parameter that happens to be a
  // command name yields a row too, which parse_script_line ignores for parameters.
  const ScriptCommand* row = nullptr;
  TokenWriter token(buffer);
  char c = *cursor;
  if (is_alpha(c)) {
    // Only unquoted words are raised to upper case. A quoted text keeps its case, so a keyword put
    // in quotes matches only if it is typed in capitals.
    out.kind = ScriptTokenKind::kWord;
    for (; is_alpha(*cursor) || is_digit(*cursor) || *cursor == '_'; ++cursor)
      token.put(to_upper(*cursor));
    out.length = token.length();
    if (std::strcmp(buffer, "RANDOM") == 0) {
      out.kind = read_random(cursor, buffer);
      // The buffer now holds the drawn number or nothing, so the length counted for the word
      // RANDOM no longer applies.
      out.length = std::strlen(buffer);
    } else {
      row = find_command(buffer);
    }
  } else if (is_digit(c) || c == '-') {
    if (c == '-' && !is_digit(cursor[1])) {
      REPORT("Unexpected '-'");
      // Steps over the stray sign; without this the next call would stop at the same character
      // again.
      ++cursor;
      out.kind = ScriptTokenKind::kBad;
    } else {
      out.kind = ScriptTokenKind::kNumber;
      token.put(*cursor++);
      for (; is_digit(*cursor); ++cursor) token.put(*cursor);
      out.length = token.length();
    }
  } else if (c == '"') {
    out.kind = ScriptTokenKind::kText;
    // A text without its closing quote runs to the end of the line. Separators inside the quotes
    // are part of the text.
    for (++cursor; !is_line_end(*cursor) && *cursor != '"'; ++cursor) token.put(*cursor);
    // The closing quote has to be consumed here, or the next call would take it for the start of
    // another text.
    if (*cursor == '"') ++cursor;
    out.length = token.length();
  } else if ((c == '!' || c == '=') && cursor[1] != '=') {
    if (c == '!')
      REPORT("Expected '=' after '!'");
    else
      REPORT("Expected '=' after '='");
    ++cursor;
    out.kind = ScriptTokenKind::kBad;
  } else {  // == != < <= > >=
    out.kind = ScriptTokenKind::kOperator;
    token.put(*cursor++);
    // Makes "<=" out of '<' and '='. For '!' and '=' the second character is certain, since the
    // branch above has caught those without it.
    if (*cursor == '=') token.put(*cursor++);
    out.length = token.length();
  }
  // Set together with the last token only if the line ends right behind it. After a closing
  // bracket or a blank it is the next call that finds the end, so callers have to cope with both.
  if (is_line_end(*cursor)) end_of_line = true;
  return row;
}

// ---------------------------------------------------------------------------------
// Shared steps of the handlers

namespace {

ScriptTables& tables() { return script_tables(); }

// The switch between the two ways a command takes effect: outside any IF it runs at once, inside
// one it is recorded with the index of that IF.
bool at_top_level() { return ps.current == kNoCondition; }

// Only an odd countdown counts: 2 is the NEXT_COMMAND_REUSABLE line itself, 1 the line after it. A
// blank or REM line in between uses up the 1.
uint8_t reusable_flag() { return (ps.reusable_countdown & 1) ? kScriptFlagReusable : 0; }

// A count read back from the tables; anything outside 0..limit counts as full.
int32_t table_count(int32_t count, int32_t limit) {
  // A count of -1 with a limit of 16 reads as 16, so the check for a full table refuses the line
  // and no record is written at a wild index.
  return (count < 0 || count > limit) ? limit : count;
}

// A player word; ALL_PLAYERS only where the command accepts it.
int lookup_player(const char* word, bool allow_all) {
  int p = find_script_keyword(player_keywords, word);
  if (p == kScriptAllPlayers && !allow_all) return -1;
  return p;
}

int find_party(const char* word) {
  char name[kScriptPartyNameSize];
  // The name is cut just as parse_create_party cut it, so a name longer than the field still finds
  // its party. If two parties share a name, the first one is found.
  copy_text(name, sizeof name, word);
  const ScriptTables& t = tables();
  int32_t count = table_count(t.party_count, kScriptMaxParties);
  for (int i = 0; i < count; ++i)
    if (std::strncmp(t.parties[i].name, name, kScriptPartyNameSize) == 0) return i;
  return -1;
}

int32_t party_member_count(int party) {
  return table_count(tables().parties[party].member_count, kScriptMaxPartyMembers);
}

bool valid_text_number(int32_t n) { return n >= 0 && n < kScriptLanguageTexts; }

// Records an IF and makes it the current condition. Callers must have tested conditions_full()
// first, because with a full table index would lie one past the end.
void add_condition(int player, uint8_t variable, uint16_t argument, uint8_t comparison,
                   int32_t value) {
  ScriptTables& t = tables();
  int32_t index = table_count(t.condition_count, kScriptMaxConditions);
  ScriptCondition c{};
  // Taken before current moves to the new record, so it names the enclosing IF, or kNoCondition
  // for an outermost one.
  c.parent = ps.current;
  c.status = 0;
  c.player = static_cast<uint8_t>(player);
  c.variable = variable;
  c.argument = argument;
  c.comparison = comparison;
  c.value = value;
  t.conditions[index] = c;
  t.condition_count = index + 1;
  if (ps.depth < kScriptMaxConditions) {
    // Nothing is pushed for an outermost IF, so depth counts only the enclosing ones. parse_endif
    // relies on this when it reads depth 0 as a return to top level.
    if (ps.current != kNoCondition) ps.stack[ps.depth++] = ps.current;
    ps.current = static_cast<int16_t>(index);
  } else {
    REPORT("Conditions too deep in script");
  }
}

// Makes the report itself, so a handler only has to return. The IF handlers call it before they
// read any parameter.
bool conditions_full() {
  return REFUSED(
      table_count(tables().condition_count, kScriptMaxConditions) >= kScriptMaxConditions,
      "Too many conditions in script");
}

// Handlers ask this before they know whether the line will be recorded, so a full table also
// refuses lines at top level that would not need a slot.
bool arrivals_full() {
  return REFUSED(table_count(tables().arrival_count, kScriptMaxArrivals) >= kScriptMaxArrivals,
                 "Too many creatures in script");
}

bool tunnellers_full() {
  return REFUSED(
      table_count(tables().tunneller_count, kScriptMaxTunnellers) >= kScriptMaxTunnellers,
      "Too many tunnellers in script");
}

// Records an arrival under the current condition. arrivals_full() must have been false, and level
// is already counted from 0.
void append_arrival(int kind, int owner, int32_t location, int level, int32_t gold,
                    int32_t count) {
  ScriptTables& t = tables();
  int32_t index = table_count(t.arrival_count, kScriptMaxArrivals);
  ScriptCreatureArrival a{};
  a.flags = reusable_flag();
  a.condition = static_cast<int8_t>(ps.current);
  // Positive for a creature, minus the party index for a party. Party 0 is stored as 0, which is
  // unambiguous because creature numbers start at 1.
  a.kind = static_cast<int8_t>(kind);
  a.owner = static_cast<uint8_t>(owner);
  a.location = location;
  a.level = static_cast<uint8_t>(level);
  a.gold = static_cast<uint16_t>(static_cast<uint32_t>(gold));
  // Callers have limited the count to 1..UINT16_MAX, so nothing is lost in the cast.
  a.count = static_cast<uint16_t>(count);
  t.arrivals[index] = a;
  t.arrival_count = index + 1;
}

// Records a tunneller, alone or leading a party, under the current condition. tunnellers_full()
// must have been false.
void append_tunneller(int owner, int32_t location, int head_for, int32_t target, int level,
                      int32_t gold, int party_plus_one) {
  ScriptTables& t = tables();
  int32_t index = table_count(t.tunneller_count, kScriptMaxTunnellers);
  ScriptTunnellerArrival a{};
  a.flags = reusable_flag();
  a.condition = static_cast<int8_t>(ps.current);
  a.owner = static_cast<uint8_t>(owner);
  a.location = location;
  a.head_for = static_cast<uint8_t>(head_for);
  a.target = target;
  a.gold = gold;
  a.level = static_cast<uint8_t>(level);
  // One more than the party index, leaving 0 for a tunneller that comes alone: party 0 is stored
  // as 1.
  a.party = static_cast<uint8_t>(party_plus_one);
  t.tunnellers[index] = a;
  t.tunneller_count = index + 1;
}

// Parameters of the line being parsed.
const char* word(int i) { return ps.params[i]; }
int32_t num(int i) { return ps.numbers[i]; }

// The player named by parameter n, or -1 once the line is refused for it.
int player_parameter(int n, bool allow_all) {
  int player = lookup_player(word(n), allow_all);
  if (player < 0) REPORT("Unknown player, '%s'", word(n));
  return player;
}

// The head-for keyword of parameter n, or -1 once the line is refused for it.
int head_for_parameter(int n) {
  int head_for = find_script_keyword(head_for_keywords, word(n));
  if (head_for < 0) REPORT("Unknown head_for, '%s'", word(n));
  return head_for;
}

// ---------------------------------------------------------------------------------
// Handlers

void parse_create_party() {
  ScriptTables& t = tables();
  int32_t count = table_count(t.party_count, kScriptMaxParties);
  if (REFUSED(count >= kScriptMaxParties, "Too many partys in script")) return;
  ScriptParty& party = t.parties[count];
  std::memset(&party, 0, sizeof party);
  // The name is cut to the field, so names that differ only beyond that length count as the same
  // party.
  copy_text(party.name, sizeof party.name, word(0));
  party.member_count = 0;
  t.party_count = count + 1;
}

// Members go into the party at once, even inside an IF. Only the arrival of a party can depend on
// a condition.
void parse_add_to_party() {
  int32_t level = num(2);
  if (REFUSED(level < 1 || level > 10, "Invalid CREATURE LEVEL parameter - Range: (1 - 10)"))
    return;
  int party = find_party(word(0));
  if (REFUSED(party < 0, "Invalid party name, '%s'", word(0))) return;
  int32_t members = party_member_count(party);
  if (REFUSED(members >= kScriptMaxPartyMembers,
              "Too many creatures in party, '%s' (max %d members)", word(0),
              kScriptMaxPartyMembers))
    return;
  int kind = find_script_keyword(creature_keywords, word(1));
  if (REFUSED(kind < 0, "Invalid creature name, '%s'", word(1))) return;
  int objective = find_script_keyword(objective_keywords, word(4));
  if (REFUSED(objective < 0, "Invalid objective name, '%s'", word(4))) return;
  // A party member uses the arrival record with other meanings: owner holds the objective and
  // location the last parameter of the line. The condition stays at zero and is not set from the
  // open IF.
  ScriptCreatureArrival m{};
  m.flags = 0;
  m.kind = static_cast<int8_t>(kind);
  m.owner = static_cast<uint8_t>(objective);
  m.location = num(5);
  // Scripts count levels from 1 to 10 and the tables from 0 to 9; the range check above keeps the
  // result from going below zero.
  m.level = static_cast<uint8_t>(level - 1);
  m.gold = static_cast<uint16_t>(static_cast<uint32_t>(num(3)));
  m.count = 1;
  ScriptParty& p = tables().parties[party];
  p.members[members] = m;
  p.member_count = members + 1;
}

void parse_add_party_to_level() {
  int32_t copies = num(3);
  // The upper limit is that of the 16-bit count in the arrival record, and it holds at top level
  // as well.
  if (REFUSED(copies <= 0 || copies > UINT16_MAX, "Invalid NUMBER parameter")) return;
  if (arrivals_full()) return;
  int owner = lookup_player(word(0), false);
  if (REFUSED(owner < 0, "invalid player name, %s", word(0))) return;
  int32_t location;
  if (!resolve_script_location(word(2), location)) return;
  int party = find_party(word(1));
  if (REFUSED(party < 0, "Unknown party '%s'", word(1))) return;
  // The party is looked up now, so it has to be created further up in the script. When recorded,
  // it goes in as minus its index, with no level or gold since each member has its own.
  if (at_top_level())
    create_party(party, owner, location, copies);
  else
    append_arrival(-party, owner, location, 0, 0, copies);
}

void parse_add_creature_to_level() {
  int32_t level = num(4);
  if (REFUSED(level < 1 || level > 10, "Invalid CREATURE LEVEL parameter")) return;
  int32_t count = num(3);
  if (REFUSED(count <= 0 || count > UINT16_MAX, "Invalid number of creatures to add")) return;
  if (arrivals_full()) return;
  int owner = lookup_player(word(0), false);
  if (REFUSED(owner < 0, "invalid player name, '%s'", word(0))) return;
  int kind = find_script_keyword(creature_keywords, word(1));
  if (REFUSED(kind < 0, "Unknown creature, '%s'", word(1))) return;
  int32_t location;
  if (!resolve_script_location(word(2), location)) return;
  if (at_top_level())
    create_creatures_at_location(owner, kind, location, count, num(5), level - 1);
  else
    append_arrival(kind, owner, location, level - 1, num(5), count);
}

// Resolves the variable word to a code and an argument, then opens the condition. Player, variable
// and comparison all have to be valid before add_condition changes anything.
void parse_if() {
  if (conditions_full()) return;
  int player = lookup_player(word(0), true);
  if (REFUSED(player < 0, "invalid player name, %s", word(0))) return;
  int variable = find_script_keyword(variable_keywords, word(1));
  // Plain variables such as MONEY take no argument and keep this 0. For the derived tables it
  // becomes the creature, room, timer, flag or door number.
  int argument = 0;
  struct Derived {
    const ScriptKeyword* table;
    uint8_t code;
  };
  static const Derived derived[] = {{creature_keywords, kVarCreature}, {room_keywords, kVarRoom},
                                    {timer_keywords, kVarTimer},       {flag_keywords, kVarFlag},
                                    {door_keywords, kVarDoor}};
  // For TIMER3 the creature and room tables give -1, then the timer table gives argument 3 and
  // code kVarTimer, which ends the loop. If no table knows the word, variable stays negative and
  // the line is refused.
  for (size_t i = 0; variable < 0 && i < sizeof derived / sizeof derived[0]; ++i) {
    argument = find_script_keyword(derived[i].table, word(1));
    if (argument >= 0) variable = derived[i].code;
  }
  if (REFUSED(variable < 0, "invalid VARIABLE, '%s'", word(1))) return;
  int comparison = find_script_keyword(comparison_keywords, word(2));
  if (REFUSED(comparison < 0, "invalid comparison, '%s'", word(2))) return;
  add_condition(player, static_cast<uint8_t>(variable), static_cast<uint16_t>(argument),
                static_cast<uint8_t>(comparison), num(3));
}

void parse_if_action_point() {
  if (conditions_full()) return;
  int32_t point = num(0);
  if (REFUSED(!script_action_point_in_use(point), "Unknown Action Point, '%d'", point)) return;
  int player = lookup_player(word(1), true);
  if (REFUSED(player < 0, "invalid player name, %s", word(1))) return;
  // An action point has nothing to compare, so comparison and value are 0. The point number goes
  // into the argument.
  add_condition(player, kVarActionPoint, static_cast<uint16_t>(point), 0, 0);
}

void parse_if_available() {
  if (conditions_full()) return;
  int player = lookup_player(word(0), false);
  if (REFUSED(player < 0, "invalid player name, %s", word(0))) return;
  struct Kind {
    const ScriptKeyword* table;
    uint8_t kind;
  };
  static const Kind kinds[] = {{door_keywords, kAvailableDoor},
                               {trap_keywords, kAvailableTrap},
                               {room_keywords, kAvailableRoom},
                               {power_keywords, kAvailablePower}};
  int what = -1;
  uint8_t kind = 0;
  // kind is set in each round, but the loop stops as soon as a word is found, so it ends up
  // belonging to the table that matched.
  for (size_t i = 0; what < 0 && i < sizeof kinds / sizeof kinds[0]; ++i) {
    what = find_script_keyword(kinds[i].table, word(1));
    kind = kinds[i].kind;
  }
  if (REFUSED(what < 0, "invalid VARIABLE, '%s'", word(1))) return;
  int comparison = find_script_keyword(comparison_keywords, word(2));
  if (REFUSED(comparison < 0, "invalid comparison, '%s'", word(2))) return;
  if (REFUSED(comparison != 1, "only '==' can be used for IF_AVAILABLE")) return;
  // Since only "==" is accepted, the comparison field is free and carries the kind of thing
  // instead. Whoever evaluates kVarAvailable must not read it as an operator.
  add_condition(player, kVarAvailable, static_cast<uint16_t>(what), kind, num(3));
}

void parse_endif() {
  if (REFUSED_PLAIN(ps.current == kNoCondition, "(script: %d) unexpected ENDIF", ps.line_number))
    return;
  // Returns to the enclosing IF, or to top level when none is stacked. With conditions 0 and 1
  // nested, the first ENDIF makes 0 current and the second kNoCondition.
  ps.current = ps.depth > 0 ? ps.stack[--ps.depth] : kNoCondition;
}

// Records the innermost open IF as a way to win or lose. One without a condition is refused, since
// it would have no index to store.
void parse_win_or_lose(bool win) {
  if (REFUSED(ps.current == kNoCondition && win, "No condition for WIN GAME")) return;
  if (REFUSED(ps.current == kNoCondition && !win, "No condition for LOSE GAME")) return;
  ScriptTables& t = tables();
  int32_t count = table_count(win ? t.win_count : t.lose_count, kScriptMaxWinConditions);
  if (REFUSED_PLAIN(count >= kScriptMaxWinConditions, win ? "Too many WIN CONDITIONS in script"
                                                          : "Too many LOSE CONDITIONS in script"))
    return;
  if (win) {
    t.win_conditions[count] = ps.current;
    t.win_count = count + 1;
  } else {
    t.lose_conditions[count] = ps.current;
    t.lose_count = count + 1;
  }
}

// Does not go through store_or_run_script_value: the gold is added while the line is read, inside
// an IF as well as outside.
void parse_start_money() {
  int player = lookup_player(word(0), true);
  if (REFUSED(player < 0, "invalid player name, '%s'", word(0))) return;
  if (player == kScriptAllPlayers) {
    for (int p = 0; p < kScriptPlayers; ++p) script_add_dungeon_gold(p, num(1));
  } else {
    script_add_dungeon_gold(player, num(1));
  }
}

// Serves the five AVAILABLE commands, which differ only in the table searched and the word used in
// the report; rooms are the default. ALL_PLAYERS is passed on whole and not split here.
void parse_available(int id) {
  int player = player_parameter(0, true);
  if (player < 0) return;
  const ScriptKeyword* table = room_keywords;
  const char* what = "room";
  switch (id) {
    case kCmdCreatureAvailable:
      table = creature_keywords;
      what = "creature";
      break;
    case kCmdMagicAvailable:
      table = power_keywords;
      what = "magic";
      break;
    case kCmdTrapAvailable:
      table = trap_keywords;
      what = "trap";
      break;
    case kCmdDoorAvailable:
      table = door_keywords;
      what = "door";
      break;
    default:
      break;
  }
  int kind = find_script_keyword(table, word(1));
  if (REFUSED(kind < 0, "Unknown %s, '%s'", what, word(1))) return;
  store_or_run_script_value(id, player, kind, num(2), num(3));
}

void parse_research() {
  int player = lookup_player(word(0), true);
  if (REFUSED(player < 0, "invalid player name, '%s'", word(0))) return;
  // Every list is tested before anything is stored, so a line for ALL_PLAYERS is refused as a
  // whole if just one player's list is full.
  if (player == kScriptAllPlayers) {
    for (int p = 0; p < kScriptPlayers; ++p)
      if (REFUSED(script_dungeon_research_count(p) >= kScriptMaxResearch,
                  "Too many RESEARCH ITEMS, for player, '%d'", p))
        return;
  } else if (REFUSED(script_dungeon_research_count(player) >= kScriptMaxResearch,
                     "Too many RESEARCH ITEMS, for player, '%s'", word(0))) {
    return;
  }
  int kind = find_script_keyword(research_kind_keywords, word(1));
  if (REFUSED(kind < 0, "invalid research type, '%s'", word(1))) return;
  int item = -1;
  if (kind == 1) {
    item = find_script_keyword(power_keywords, word(2));
    if (item < 0) REPORT("Unknown magic, '%s'", word(2));
  } else if (kind == 2) {
    item = find_script_keyword(room_keywords, word(2));
    if (item < 0) REPORT("Unknown room, '%s'", word(2));
  } else {
    item = find_script_keyword(creature_keywords, word(2));
    if (item < 0) REPORT("Unknown creature, '%s'", word(2));
  }
  // One exit for all three branches, each of which has already reported its own kind of unknown
  // item.
  if (item < 0) return;
  store_or_run_script_value(kCmdResearch, player, kind, item, num(3));
}

void parse_computer_player() {
  int player = lookup_player(word(0), false);
  // Only Gaolers can be computer players.
  if (REFUSED(player < 0 || player >= 4, "Unknown player, '%s'", word(0))) return;
  int32_t type = num(1);
  if (REFUSED(type < 0 || type >= kScriptComputerTypes, "Invalid computer type, %d", type)) return;
  // Acts as the line is read, whether or not an IF is open, unlike the commands that go through
  // store_or_run_script_value.
  activate_computer_player(player, type);
}

// A timer needs only its number, so both further arguments are 0. A flag passes the value to set
// as its second argument.
void parse_set_timer_or_flag(int id) {
  int player = player_parameter(0, false);
  if (player < 0) return;
  if (id == kCmdSetTimer) {
    int timer = find_script_keyword(timer_keywords, word(1));
    if (REFUSED(timer < 0, "Unknown timer, '%s'", word(1))) return;
    store_or_run_script_value(kCmdSetTimer, player, timer, 0, 0);
  } else {
    int flag = find_script_keyword(flag_keywords, word(1));
    if (REFUSED(flag < 0, "Unknown flag, '%s'", word(1))) return;
    store_or_run_script_value(kCmdSetFlag, player, flag, num(2), 0);
  }
}

void parse_max_creatures() {
  int player = player_parameter(0, true);
  if (player < 0) return;
  store_or_run_script_value(kCmdMaxCreatures, player, num(1), 0, 0);
}

void parse_display_objective(int id) {
  int32_t text = num(0);
  if (REFUSED(!valid_text_number(text), "Invalid TEXT number")) return;
  if (id == kCmdDisplayObjective) {
    int32_t location;
    if (!resolve_script_location(word(1), location, true)) return;
    // Action point 1 is location -1, which the objective reads as "at the position
    // given": give it that action point's cell, so that the location still decides.
    int32_t position = location == -1 ? script_action_point_cell(1) : 255 + 256 * 255;
    // Both forms are recorded as kCmdDisplayObjective, and the location tells them apart: -1 means
    // that the position counts.
    store_or_run_script_value(kCmdDisplayObjective, 0, text, location, position);
  } else {
    // Each coordinate is cut to 0..255 so that the two can share one number: x = 10 and y = 20
    // give 10 + 256 * 20 = 5130.
    int32_t x = num(1) & 0xff, y = num(2) & 0xff;
    store_or_run_script_value(kCmdDisplayObjective, 0, text, -1, x + 256 * y);
  }
}

void parse_display_information(int id) {
  int32_t text = num(0);
  if (REFUSED(!valid_text_number(text), "Invalid INFORMATION number")) return;
  if (id == kCmdDisplayInformation)
    store_or_run_script_value(kCmdDisplayInformation, 0, text, 0, 0);
  else
    store_or_run_script_value(kCmdDisplayInformation, 0, text, num(1), num(2));
}

bool check_tunneller_level(int32_t level) {
  return !REFUSED(level < 1 || level > 10, "Invalid CREATURE LEVEL parameter");
}

// All parameters are checked before the line either creates the hero or records it, so a refused
// line leaves no half-made entry.
void parse_add_tunneller_to_level() {
  if (tunnellers_full()) return;
  int owner = player_parameter(0, false);
  if (owner < 0) return;
  int32_t location;
  if (!resolve_script_location(word(1), location)) return;
  int head_for = head_for_parameter(2);
  if (head_for < 0) return;
  if (!check_tunneller_level(num(4))) return;
  if (at_top_level())
    create_hero_at_location(owner, location, head_for, num(3), num(4) - 1, num(5));
  else
    append_tunneller(owner, location, head_for, num(3), num(4) - 1, num(5), 0);
}

void parse_add_tunneller_party_to_level() {
  if (tunnellers_full()) return;
  int owner = player_parameter(0, false);
  if (owner < 0) return;
  int party = find_party(word(1));
  if (REFUSED(party < 0, "Unknown party_name, '%s'", word(1))) return;
  // The tunneller leads the party, so the party may hold one member fewer.
  if (REFUSED_PLAIN(party_member_count(party) >= kScriptMaxPartyMembers - 1,
                    "Party too big (Max %d members)", kScriptMaxPartyMembers - 1))
    return;
  int32_t location;
  if (!resolve_script_location(word(2), location)) return;
  int head_for = head_for_parameter(3);
  if (head_for < 0) return;
  if (!check_tunneller_level(num(5))) return;
  if (at_top_level())
    create_hero_party_at_location(owner, party, location, head_for, num(4), num(5) - 1, num(6));
  else
    append_tunneller(owner, location, head_for, num(4), num(5) - 1, num(6), party + 1);
}

void parse_add_creature_to_pool() {
  int kind = find_script_keyword(creature_keywords, word(0));
  if (REFUSED(kind < 0, "Unknown creature, '%s'", word(0))) return;
  int32_t count = num(1);
  // -1 is let through and passed on unchanged; other negative counts are refused, as is anything
  // above 256.
  if (REFUSED(count < -1 || count > 256, "Invalid number, %d, of creatures for pool, '%d'", count,
              kind))
    return;
  store_or_run_script_value(kCmdAddCreatureToPool, 0, kind, count, 0);
}

void parse_reset_action_point() {
  int32_t point = num(0);
  // The range is tested first, so the lookup in the next check is asked only about numbers from 1
  // to kScriptMaxActionPoint.
  if (REFUSED(point < 1 || point > kScriptMaxActionPoint, "Invalid Action Point, '%d'", point))
    return;
  if (REFUSED(!script_action_point_in_use(point), "Unknown Action Point, '%d'", point)) return;
  store_or_run_script_value(kCmdResetActionPoint, 0, point, 0, 0);
}

void parse_set_creature_max_level() {
  int player = player_parameter(0, true);
  if (player < 0) return;
  int kind = find_script_keyword(creature_keywords, word(1));
  if (REFUSED(kind < 0, "Unknown creature, '%s'", word(1))) return;
  int32_t level = num(2);
  // The limit is 11 here and not 10 as for creatures placed by the script, so the value passed on
  // runs from 0 to 10.
  if (REFUSED(level < 1 || level > 11, "Invalid level, '%d'", level)) return;
  store_or_run_script_value(kCmdSetCreatureMaxLevel, player, kind, level - 1, 0);
}

// The four creature value commands share this handler. The id is passed on and is the only thing
// that tells them apart later.
void parse_set_creature_value(int id) {
  int kind = find_script_keyword(creature_keywords, word(0));
  if (REFUSED(kind < 0, "Unknown CREATURE, '%s'", word(0))) return;
  store_or_run_script_value(id, 0, kind, num(1), 0);
}

// The computer players one SET_COMPUTER line addresses: one, or 0-4 for ALL_PLAYERS.
bool computer_players(int& first, int& last) {
  int player = lookup_player(word(0), true);
  if (REFUSED(player < 0, "invalid player name, %s", word(0))) return false;
  first = player == kScriptAllPlayers ? 0 : player;
  last = player == kScriptAllPlayers ? kScriptPlayers - 1 : player;
  return true;
}

void parse_set_computer_globals() {
  int first, last;
  if (!computer_players(first, last)) return;
  int32_t globals[6];
  for (int i = 0; i < 6; ++i) globals[i] = num(1 + i);
  // Takes effect while the line is parsed, even inside an IF, because nothing is recorded in the
  // script tables.
  for (int p = first; p <= last; ++p) computer_set_globals(p, globals);
}

// SET_COMPUTER_CHECKS, _EVENT and _PROCESS: the named row of every computer player the
// line names takes the values from parameter 2 on; a name no computer knows is refused.
void set_computer_rows(int count, int (*set)(int player, const char* name, const int32_t* values),
                       const char* what) {
  int first, last;
  if (!computer_players(first, last)) return;
  // Holds the longest row, so count must not exceed 5. For SET_COMPUTER_EVENT only the first two
  // entries are filled, and its setter must read no further.
  int32_t values[5];
  for (int i = 0; i < count; ++i) values[i] = num(2 + i);
  int found = 0;
  // The results are added up, so with ALL_PLAYERS the name is reported only if no computer player
  // has such a row.
  for (int p = first; p <= last; ++p) found += set(p, word(1), values);
  if (!found) REPORT("no computer %s found called, %s", what, word(1));
}

void parse_set_computer_checks() { set_computer_rows(5, computer_set_checks, "check"); }
void parse_set_computer_event() { set_computer_rows(2, computer_set_event, "event"); }
void parse_set_computer_process() { set_computer_rows(5, computer_set_process, "process"); }

void parse_ally_players() {
  int players[2];
  for (int i = 0; i < 2; ++i) {
    players[i] = lookup_player(word(i), false);
    if (REFUSED(players[i] < 0, "invalid player name, %s", word(i))) return;
  }
  // Both players travel as arguments and the player field stays 0, because the command belongs to
  // the pair and not to one side.
  store_or_run_script_value(kCmdAllyPlayers, 0, players[0], players[1], 0);
}

// The player number is recorded in a byte, where 257 would name player 1: only real
// players are taken.
void parse_set_hate() {
  for (int i = 0; i < 2; ++i)
    if (REFUSED(num(i) < 0 || num(i) >= kScriptPlayers, "Invalid player number, %d", num(i)))
      return;
  store_or_run_script_value(kCmdSetHate, num(0), num(1), num(2), 0);
}

// QUICK_OBJECTIVE and QUICK_INFORMATION: the number and text checks they share.
bool quick_text_ok() {
  int32_t n = num(0);
  if (REFUSED(n < 0 || n >= kScriptQuickTexts, "Invalid QUICK OBJECTIVE number(%d)", n))
    return false;
  // The stored text has already been cut, so the counted length is tested. One byte goes to the
  // terminator, so a length equal to kScriptTokenSize is already too long.
  return !REFUSED(ps.lengths[1] >= kScriptTokenSize, "QUICK OBJECTIVE too long");
}

// The text is kept only once the whole line is accepted: a refused line must not
// overwrite what an earlier line put under that number.
void parse_quick_objective() {
  if (!quick_text_ok()) return;
  int32_t location;
  if (!resolve_script_location(word(2), location, true)) return;
  copy_text(quick_texts[num(0)], kScriptTokenSize, word(1));
  store_or_run_script_value(kCmdQuickObjective, 0, num(0), location, 0);
}

void parse_quick_information() {
  if (!quick_text_ok()) return;
  copy_text(quick_texts[num(0)], kScriptTokenSize, word(1));
  store_or_run_script_value(kCmdQuickInformation, 0, num(0), 0, 0);
}

// The command's parameters are in ps by now, with all required ones present, so handlers read
// word(i) and num(i) without checking how many there are. The indexes they use have to agree with
// the pattern in script_commands.
void run_line_command(const ScriptCommand& command) {
  switch (command.id) {
    case kCmdCreateParty: parse_create_party(); break;
    case kCmdAddToParty: parse_add_to_party(); break;
    case kCmdAddPartyToLevel: parse_add_party_to_level(); break;
    case kCmdAddCreatureToLevel: parse_add_creature_to_level(); break;
    case kCmdIf: parse_if(); break;
    case kCmdIfActionPoint: parse_if_action_point(); break;
    case kCmdIfAvailable: parse_if_available(); break;
    case kCmdEndif: parse_endif(); break;
    case kCmdWinGame: parse_win_or_lose(true); break;
    case kCmdLoseGame: parse_win_or_lose(false); break;
    case kCmdSetHate: parse_set_hate(); break;
    case kCmdSetGenerateSpeed:
      store_or_run_script_value(kCmdSetGenerateSpeed, 0, num(0), 0, 0);
      break;
    case kCmdStartMoney: parse_start_money(); break;
    case kCmdRoomAvailable:
    case kCmdCreatureAvailable:
    case kCmdMagicAvailable:
    case kCmdTrapAvailable:
    case kCmdDoorAvailable: parse_available(command.id); break;
    case kCmdResearch: parse_research(); break;
    case kCmdComputerPlayer: parse_computer_player(); break;
    case kCmdSetTimer:
    case kCmdSetFlag: parse_set_timer_or_flag(command.id); break;
    case kCmdMaxCreatures: parse_max_creatures(); break;
    // 2 and not 1, because parse_script_line lowers the count before it reads the next line, which
    // then sees 1.
    case kCmdNextCommandReusable: ps.reusable_countdown = 2; break;
    case kCmdDisplayObjective:
    case kCmdDisplayObjectiveWithPos: parse_display_objective(command.id); break;
    case kCmdDisplayInformation:
    case kCmdDisplayInformationWithPos: parse_display_information(command.id); break;
    case kCmdAddTunnellerToLevel: parse_add_tunneller_to_level(); break;
    case kCmdAddTunnellerPartyToLevel: parse_add_tunneller_party_to_level(); break;
    case kCmdAddCreatureToPool: parse_add_creature_to_pool(); break;
    case kCmdResetActionPoint: parse_reset_action_point(); break;
    case kCmdSetCreatureMaxLevel: parse_set_creature_max_level(); break;
    // Runs directly while the line is parsed and is never recorded, so an enclosing IF does not
    // delay it.
    case kCmdSetMusic: script_set_level_music(num(0)); break;
    case kCmdTutorialFlashButton:
      store_or_run_script_value(kCmdTutorialFlashButton, 0, num(0), num(1), 0);
      break;
    case kCmdSetCreatureHealth:
    case kCmdSetCreatureStrength:
    case kCmdSetCreatureArmour:
    case kCmdSetCreatureFear: parse_set_creature_value(command.id); break;
    case kCmdSetComputerGlobals: parse_set_computer_globals(); break;
    case kCmdSetComputerChecks: parse_set_computer_checks(); break;
    case kCmdSetComputerEvent: parse_set_computer_event(); break;
    case kCmdSetComputerProcess: parse_set_computer_process(); break;
    case kCmdAllyPlayers: parse_ally_players(); break;
    case kCmdDeadCreaturesReturnToPool:
      store_or_run_script_value(kCmdDeadCreaturesReturnToPool, 0, num(0), 0, 0);
      break;
    case kCmdBonusLevelTime:
      store_or_run_script_value(kCmdBonusLevelTime, 0, num(0), 0, 0);
      break;
    case kCmdQuickObjective: parse_quick_objective(); break;
    case kCmdQuickInformation: parse_quick_information(); break;
    case kCmdSwapCreature: break;  // the pre-scan has dealt with it
    // Reached by a command that has a row in script_commands but no case here, so a new command
    // needs both.
    default: REPORT("Unhandled SCRIPT command"); break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Public operations

bool resolve_script_location(const char* word, int32_t& location, bool zero_is_player) {
  // Packs three kinds of place into one number: players are 0 and up, action points -1 to -31,
  // hero gates -1001 to -1255. So "PLAYER2" gives 2, "5" gives -5 and "-3" gives -1003. On false,
  // location is left untouched.
  int player = find_script_keyword(player_keywords, word);
  if (player >= 0) {
    if (REFUSED(player == kScriptAllPlayers, "Unknown where_id, '%s'", word)) return false;
    location = player;
    return true;
  }
  int32_t n;
  if (REFUSED(!convert_number(word, n) || n >= 32, "Unknown where_id, '%s'", word)) return false;
  // A word that is not a number also converts to 0, so with zero_is_player it is taken as player
  // 0. Without it, 0 falls through to the gate check and is refused there.
  if (n == 0 && zero_is_player) {
    location = 0;
    return true;
  }
  if (n > 0) {
    if (REFUSED(!script_action_point_in_use(n), "Unknown Action Point, '%s'", word)) return false;
    location = -n;
    return true;
  }
  // Negated in 64 bits because -INT32_MIN does not fit an int32_t. The range test then keeps
  // anything but 1..255 from the gate lookup.
  int64_t gate = -int64_t{n};
  if (REFUSED(gate < 1 || gate > 255 || !script_hero_gate_exists(static_cast<int>(gate)),
              "Unknown Hero Door, '%s'", word))
    return false;
  location = static_cast<int32_t>(-1000 - gate);
  return true;
}

// The common way out for commands of the form player plus three values: run now at top level,
// otherwise recorded under the open IF. The return value is false only if the table is full.
bool store_or_run_script_value(int id, int player, int32_t first, int32_t second, int32_t third) {
  ScriptTables& t = tables();
  int32_t index = table_count(t.value_count, kScriptMaxValues);
  // Tested before the top-level branch, so a full table also stops commands that would run at once
  // and take no slot.
  if (REFUSED(index >= kScriptMaxValues, "Too many VALUEs in script")) return false;
  if (at_top_level()) {
    run_script_command(id, player, first, second, third);
    return true;
  }
  ScriptValue v{};
  v.flags = reusable_flag();
  v.condition = static_cast<int8_t>(ps.current);
  v.command = static_cast<uint8_t>(id);
  v.player = static_cast<int8_t>(player);
  v.arg1 = first;
  v.arg2 = second;
  v.arg3 = third;
  t.values[index] = v;
  t.value_count = index + 1;
  return true;
}

// Reads the command word, fills the parameters by its pattern and calls the handler. It returns -1
// only when required parameters are missing; other refusals are reported and still return 0.
int parse_script_line(const char* line) {
  // Has to come first, before any early return, so that blank and REM lines count too and the flag
  // lasts for exactly one line.
  if (ps.reusable_countdown > 0) --ps.reusable_countdown;
  const char* cursor = line;
  bool end_of_line = false;
  char first[kScriptTokenSize];
  ScriptTokenInfo info;
  const ScriptCommand* command = read_script_token(cursor, first, end_of_line, &info);
  if (!command) {
    // Words and numbers only; a line opening with a minus sign, a text or an
    // operator is passed over.
    bool named = info.kind == ScriptTokenKind::kWord || info.kind == ScriptTokenKind::kNumber;
    if (named && (is_alpha(first[0]) || is_digit(first[0])))
      REPORT("Invalid command, '%s'", first);
    return 0;
  }
  // Leaves before the rest is split into tokens, so a remark may hold any characters without
  // causing a report.
  if (command->id == kCmdRem) return 0;
  int read = 0;
  for (; read < kScriptMaxParams; ++read) {
    // The pattern has one letter per parameter: A for text, N for a number, a blank for none. For
    // "AAN", SET_FLAG(PLAYER0,FLAG2,5) stores two words and then "5", with 5 in numbers[2].
    char letter = command->params[read];
    if (letter == ' ' || end_of_line) break;
    ScriptTokenInfo param;
    read_script_token(cursor, ps.params[read], end_of_line, &param);
    // Only separators were left, so this parameter does not exist. read still points at it, which
    // the check after the loop needs.
    if (param.kind == ScriptTokenKind::kEnd) break;
    ps.lengths[read] = param.length;
    // The conversion happens inside the condition, so this line is also what fills ps.numbers. An
    // A parameter skips it through the short circuit.
    if (REFUSED(
            (letter == 'N' || letter == 'n') && !convert_number(ps.params[read], ps.numbers[read]),
            "Number out of range, '%s'", ps.params[read]))
      return 0;
  }
  if (read < kScriptMaxParams) {
    // The first letter that got no parameter. A capital means it was required; a blank means that
    // all were read. Anything after the last parameter of the pattern is never looked at.
    char letter = command->params[read];
    if (REFUSED(letter == 'A' || letter == 'N', "Invalid number of parameters, %s", command->word))
      return -1;
  }
  run_line_command(*command);
  return 0;
}

// Serves SWAP_CREATURE, which run_line_command passes over. The words need not have gone through
// read_script_token, so they are copied and raised to upper case here before the lookup.
void parse_swap_creature(const char* slot_word, const char* creature_word) {
  char slot_name[kScriptTokenSize], kind_name[kScriptTokenSize];
  copy_text(slot_name, sizeof slot_name, slot_word);
  copy_text(kind_name, sizeof kind_name, creature_word);
  for (char* p = slot_name; *p; ++p) *p = to_upper(*p);
  for (char* p = kind_name; *p; ++p) *p = to_upper(*p);
  int slot = find_script_keyword(swap_slot_keywords, slot_name);
  if (REFUSED(slot < 0, "invalid new creature, %s", slot_name)) return;
  int kind = find_script_keyword(creature_keywords, kind_name);
  if (REFUSED(kind < 0, "invalid creature, %s", kind_name)) return;
  // 23 is IMP and 8 is TUNNELLER in creature_keywords, so these numbers have to follow that table.
  if (REFUSED_PLAIN(kind == 23 || kind == 8, "Unable to swap IMPs or TUNNELLERs")) return;
  // The swap itself is done inside the condition, so this line is the action and not just a check.
  REFUSED_PLAIN(!swap_creature_model(slot, kind), "Error swapping creatures %s<->%s", slot_name,
                kind_name);
}

// Must run before parse_script_text, which goes on from the line number, open condition and table
// counts it finds. The parameter arrays may keep old contents, since each command line fills what
// it reads.
void reset_level_script() {
  std::memset(&script_tables(), 0, sizeof(ScriptTables));
  ps.line_number = 1;
  ps.current = kNoCondition;
  ps.depth = 0;
  ps.reusable_countdown = 0;
}

void parse_script_text(const char* text, size_t size) {
  std::string line;
  size_t start = 0;
  // Runs one step past the text so that a last line without a line feed is parsed too. An empty
  // text breaks off at once and goes straight to the checks.
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && text[i] != '\n') continue;
    if (i == size && start == size) break;  // nothing after the last line feed
    // Copied because parse_script_line needs a terminated string, which a slice of the text is
    // not.
    line.assign(text + start, i - start);
    parse_script_line(line.c_str());
    // Raised only after the line has been parsed, so that reports made during it carry its own
    // number, counted from 1.
    ++ps.line_number;
    start = i + 1;
  }
  // Checks of the whole file, reported as the level file loader's.
  if (table_count(script_tables().win_count, kScriptMaxWinConditions) == 0)
    report_error("FILE", __LINE__, "No WIN GAME conditions in script file.");
  // Each IF moves current and each ENDIF moves it back, so anything but kNoCondition at the end
  // means that a block is still open.
  if (ps.current != kNoCondition)
    report_error("FILE", __LINE__, "Missing ENDIF's in script file.");
}

// The same level number gives the same seed and so the same RANDOM draws on each machine. It has
// to be called before the script is parsed, because the draws happen during parsing.
void seed_level_script_random(int32_t level_number, bool shared_game) {
  if (shared_game) run_random_seed(static_cast<uint32_t>(level_number));
}

int32_t script_line_number() { return ps.line_number; }
void set_script_line_number(int32_t line) { ps.line_number = line; }
int16_t script_current_condition() { return ps.current; }

// Out-of-range numbers give an empty string, never null. The pointer leads into the shared buffer,
// so its text changes when a later line sets the same number.
const char* script_quick_text(int n) {
  return (n >= 0 && n < kScriptQuickTexts) ? quick_texts[n] : "";
}
