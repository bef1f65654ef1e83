// STAND-INS for operations of other parts of the game; see script_standins.h.
#include "script/script_standins.h"

#include <cstring>

#include "kernel/standin_journal.h"
#include "script/script_state.h"

namespace {

// Calls are written down as a name, their integer arguments and an optional text in one shared
// journal, instead of changing a world. Two small tables add the behaviour callers depend on:
// which players have a computer set up, and which creature kinds were swapped. The settings
// routines need the first, so a player must be activated or marked before they record anything.
// Their values are kept nowhere but in the journal.
void note(const char* what, std::vector<int32_t> args, const char* text = "") {
  note_standin_call(standin_journal(), StandinCall{what, std::move(args), text});
}

// A few row names of each kind, enough for scripts to address them by name.
const char* const kStandinProcessNames[] = {"DIG TO GOLD", "DIG TO CLOSE GOLD",
                                            "BUILD A TREASURE ROOM", "BUILD A LAIR ROOM",
                                            "ATTACK SAFE ATTACK"};
const char* const kStandinCheckNames[] = {"CHECK MONEY", "CHECK FOR ENOUGH IMPS",
                                          "CHECK EXPAND ROOM"};
const char* const kStandinEventNames[] = {"EVENT DUNGEON BREACH", "EVENT PAY DAY", "EVENT FIGHT"};

bool computer_set_up[kScriptPlayers];
// Indexed by kind; a nonzero entry means the kind has been swapped and refuses another swap.
uint8_t swapped_kinds[32];

// Ignores case for the letters A to Z only. The last comparison demands that both names end
// together, so "CHECK" does not match "CHECK MONEY".
bool same_name(const char* a, const char* b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// The table's length comes from its type, so rows can be added without touching a count. A player
// out of range or not set up finds 0, just as an unknown name does.
template <size_t N>
int count_named(int player, const char* const (&names)[N], const char* name) {
  if (player < 0 || player >= kScriptPlayers || !computer_set_up[player]) return 0;
  int found = 0;
  for (const char* n : names)
    if (same_name(n, name)) ++found;
  return found;
}

}  // namespace

// Built on the first call and kept until the program ends. The reference lets callers read or
// empty the same journal that the recording uses.
std::vector<StandinCall>& standin_journal() {
  static std::vector<StandinCall> journal;
  return journal;
}

void run_script_command(int id, int player, int32_t first, int32_t second, int32_t third) {
  note("run_script_command", {id, player, first, second, third});
}

void create_creatures_at_location(int owner, int kind, int32_t location, int count, int gold,
                                  int level) {
  note("create_creatures_at_location", {owner, kind, location, count, gold, level});
}

void create_party(int party, int owner, int32_t location, int copies) {
  note("create_party", {party, owner, location, copies});
}

void create_hero_at_location(int owner, int32_t location, int head_for, int32_t target, int level,
                             int32_t gold) {
  note("create_hero_at_location", {owner, location, head_for, target, level, gold});
}

// Owner comes before party here, while create_party takes party first; the journal keeps each
// call's own order.
void create_hero_party_at_location(int owner, int party, int32_t location, int head_for,
                                   int32_t target, int level, int32_t gold) {
  note("create_hero_party_at_location", {owner, party, location, head_for, target, level, gold});
}

// Gives 1 and records the call even for a player out of range, but only a valid player is marked
// as set up.
int activate_computer_player(int player, int computer_type) {
  note("activate_computer_player", {player, computer_type});
  if (player >= 0 && player < kScriptPlayers) computer_set_up[player] = true;
  return 1;
}

// Clears the marks only; the journal keeps its entries.
void standin_computer_reset() { std::memset(computer_set_up, 0, sizeof computer_set_up); }

// Changes the mark without leaving a journal entry, unlike activate_computer_player.
void standin_computer_mark_set_up(int player, bool set_up) {
  if (player >= 0 && player < kScriptPlayers) computer_set_up[player] = set_up;
}

bool standin_computer_is_set_up(int player) {
  return player >= 0 && player < kScriptPlayers && computer_set_up[player];
}

// Reads six values, which the caller must supply. For a player not set up nothing is recorded.
void standin_computer_set_globals(int player, const int32_t g[6]) {
  if (!standin_computer_is_set_up(player)) return;
  note("computer_set_globals", {player, g[0], g[1], g[2], g[3], g[4], g[5]});
}

// Records one entry however many rows match, with the name as the caller spelled it. For a player
// set up, "check money" gives 1.
int standin_computer_set_checks(int player, const char* name, const int32_t v[5]) {
  int found = count_named(player, kStandinCheckNames, name);
  if (found) note("computer_set_checks", {player, v[0], v[1], v[2], v[3], v[4]}, name);
  return found;
}

// Events carry two values, where checks and processes carry five.
int standin_computer_set_event(int player, const char* name, const int32_t v[2]) {
  int found = count_named(player, kStandinEventNames, name);
  if (found) note("computer_set_event", {player, v[0], v[1]}, name);
  return found;
}

int standin_computer_set_process(int player, const char* name, const int32_t v[5]) {
  int found = count_named(player, kStandinProcessNames, name);
  if (found) note("computer_set_process", {player, v[0], v[1], v[2], v[3], v[4]}, name);
  return found;
}

// A kind can be swapped once until the reset: slot 3 for kind 5 gives 1 the first time, and a
// second try gives 0 and leaves no entry.
int standin_swap_creature_model(int slot, int kind) {
  if (kind < 0 || kind >= 32 || swapped_kinds[kind]) return 0;
  swapped_kinds[kind] = static_cast<uint8_t>(slot);
  note("swap_creature_model", {slot, kind});
  return 1;
}

void standin_swap_reset() { std::memset(swapped_kinds, 0, sizeof swapped_kinds); }
