#pragma once
// The level script language: its tokens, command table and keyword tables, and the
// parser that turns each line of a level's script into the script tables.
#include <cstddef>
#include <cstdint>

inline constexpr int kScriptTokenSize = 512;  // a token holds at most 511 characters
inline constexpr int kScriptMaxParams = 8;
inline constexpr int kScriptQuickTexts = 50;
inline constexpr int kScriptLanguageTexts = 952;
inline constexpr int kScriptComputerTypes = 13;

// Command ids.
enum ScriptCommandId : uint8_t {
  kCmdCreateParty = 1,
  kCmdAddToParty = 2,
  kCmdAddPartyToLevel = 3,
  kCmdAddCreatureToLevel = 4,
  kCmdIf = 6,
  kCmdEndif = 7,
  kCmdSetHate = 8,
  kCmdSetGenerateSpeed = 9,
  kCmdRem = 10,
  kCmdStartMoney = 11,
  kCmdRoomAvailable = 12,
  kCmdCreatureAvailable = 13,
  kCmdMagicAvailable = 14,
  kCmdTrapAvailable = 15,
  kCmdResearch = 16,
  kCmdComputerPlayer = 17,
  kCmdSetTimer = 18,
  kCmdIfActionPoint = 19,
  kCmdAddTunnellerToLevel = 20,
  kCmdWinGame = 21,
  kCmdLoseGame = 22,
  kCmdSetFlag = 25,
  kCmdMaxCreatures = 26,
  kCmdNextCommandReusable = 27,
  kCmdDoorAvailable = 30,
  kCmdDisplayObjective = 37,
  kCmdDisplayInformation = 38,
  kCmdAddTunnellerPartyToLevel = 40,
  kCmdAddCreatureToPool = 41,
  kCmdResetActionPoint = 42,
  kCmdQuickObjective = 44,
  kCmdQuickInformation = 45,
  kCmdTutorialFlashButton = 54,
  kCmdSetCreatureMaxLevel = 59,
  kCmdSetMusic = 60,
  kCmdSetCreatureHealth = 61,
  kCmdSetCreatureStrength = 62,
  kCmdSetCreatureArmour = 63,
  kCmdSetCreatureFear = 64,
  kCmdDisplayObjectiveWithPos = 65,
  kCmdIfAvailable = 66,
  kCmdSetComputerGlobals = 68,
  kCmdSetComputerChecks = 69,
  kCmdSetComputerEvent = 70,
  kCmdSetComputerProcess = 71,
  kCmdAllyPlayers = 72,
  kCmdDeadCreaturesReturnToPool = 73,
  kCmdDisplayInformationWithPos = 74,
  kCmdBonusLevelTime = 75,
  kCmdSwapCreature = 77,
};

// Condition variable codes that IF derives from a kind word, and those of the other
// condition lines.
inline constexpr uint8_t kVarCreature = 7;
inline constexpr uint8_t kVarTimesBrokenInto = 19;  // also IF_ACTION_POINT's code
inline constexpr uint8_t kVarActionPoint = 19;
inline constexpr uint8_t kVarTimer = 21;
inline constexpr uint8_t kVarFlag = 25;
inline constexpr uint8_t kVarRoom = 26;
inline constexpr uint8_t kVarDoor = 35;
inline constexpr uint8_t kVarAvailable = 66;

// IF_AVAILABLE's availability kinds, stored in the comparison field.
inline constexpr uint8_t kAvailablePower = 30;
inline constexpr uint8_t kAvailableTrap = 31;
inline constexpr uint8_t kAvailableDoor = 32;
inline constexpr uint8_t kAvailableRoom = 33;

struct ScriptCommand {
  const char* word;    // nullptr ends the table
  const char* params;  // 8 letters: 'A' word or text, 'N' or 'n' number, ' ' none
  uint8_t id;
};

struct ScriptKeyword {
  const char* word;  // nullptr ends the table
  uint8_t value;
};

extern const ScriptCommand script_commands[];
extern const ScriptKeyword player_keywords[];
extern const ScriptKeyword room_keywords[];
extern const ScriptKeyword creature_keywords[];
extern const ScriptKeyword power_keywords[];
extern const ScriptKeyword trap_keywords[];
extern const ScriptKeyword door_keywords[];
extern const ScriptKeyword variable_keywords[];
extern const ScriptKeyword comparison_keywords[];
extern const ScriptKeyword research_kind_keywords[];
extern const ScriptKeyword timer_keywords[];
extern const ScriptKeyword flag_keywords[];
extern const ScriptKeyword head_for_keywords[];
extern const ScriptKeyword objective_keywords[];
extern const ScriptKeyword swap_slot_keywords[];

// The value of the first row whose word equals the word exactly, else -1.
int find_script_keyword(const ScriptKeyword* table, const char* word);

enum class ScriptTokenKind : uint8_t {
  kEnd,       // the line ended before a token
  kBad,       // a malformed token, reported; the buffer is empty
  kWord,
  kNumber,
  kText,
  kOperator,
};

struct ScriptTokenInfo {
  ScriptTokenKind kind = ScriptTokenKind::kEnd;
  size_t length = 0;  // the token's full length before it was cut to fit the buffer
};

// Reads one token from the cursor into buffer (kScriptTokenSize bytes), advances the
// cursor and raises end_of_line when the line ends. Returns the command row the
// token names, or nullptr.
const ScriptCommand* read_script_token(const char*& cursor, char* buffer, bool& end_of_line,
                                       ScriptTokenInfo* info = nullptr);

// The location code of a word (player, action point or hero gate). Returns false
// after reporting when the word names no location. With zero_is_player, a word that
// reads as 0 is location 0 (the objective commands).
bool resolve_script_location(const char* word, int32_t& location, bool zero_is_player = false);

// Records a command under the current condition, or runs it at once at top level.
// Returns false when the line was refused.
bool store_or_run_script_value(int id, int player, int32_t first, int32_t second, int32_t third);

// Parses one zero-terminated line. Returns -1 when it has too few parameters, else 0.
int parse_script_line(const char* line);

// The pre-scan's SWAP_CREATURE handling.
void parse_swap_creature(const char* slot_word, const char* creature_word);

// Level start: clears the script tables and the parse state (line number 1, no
// open condition). The quick texts stay until a script overwrites them.
void reset_level_script();

// Drives the parser over a whole script of size bytes, cut into lines at every line
// feed (a carriage return stays at the end of its line), raising the line number
// after each line; then reports a missing win condition or a missing ENDIF.
void parse_script_text(const char* text, size_t size);

// RANDOM in a script draws from the run-time generator. A network game and a game
// that is recorded or replayed seed it from the level number first, so that every
// machine and every replay reads the same script; a one-player game keeps its own.
void seed_level_script_random(int32_t level_number, bool shared_game);

// Parse state, for the loader and for tests.
int32_t script_line_number();
void set_script_line_number(int32_t line);
int16_t script_current_condition();
const char* script_quick_text(int n);
