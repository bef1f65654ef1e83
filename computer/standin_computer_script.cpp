// STAND-INS for the computer-player services that level scripts call; see the header.
#include "computer/standin_computer_script.h"

#include <cstring>

#include "kernel/standin_journal.h"

namespace {

// Records the scripts' requests in a journal and keeps no values from them. The only state besides
// the journal is one flag per player, raised by setup_computer_player; until then the setters note
// nothing and the counting ones return 0.
constexpr int kPlayers = 5;

// A few row names of each kind, enough for scripts to address them by name.
const char* const kProcessNames[] = {"DIG TO GOLD", "DIG TO CLOSE GOLD", "BUILD A TREASURE ROOM",
                                     "BUILD A LAIR ROOM", "ATTACK SAFE ATTACK"};
const char* const kCheckNames[] = {"CHECK MONEY", "CHECK FOR ENOUGH IMPS", "CHECK EXPAND ROOM"};
const char* const kEventNames[] = {"EVENT DUNGEON BREACH", "EVENT PAY DAY", "EVENT FIGHT"};

bool set_up[kPlayers];

void note(const char* what, std::vector<int32_t> args, const char* text = "") {
  note_standin_call(computer_script_journal(), ComputerScriptCall{what, std::move(args), text});
}

// Folds ASCII letters only. The final comparison holds only if both strings end together, so a
// name never matches its own prefix.
bool same_name(const char* a, const char* b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

template <size_t N>
int count_named(int player, const char* const (&names)[N], const char* name) {
  // A player out of range counts as not set up, so this also guards the callers against bad
  // numbers.
  if (!computer_player_set_up(player)) return 0;
  int found = 0;
  for (const char* n : names)
    if (same_name(n, name)) ++found;
  return found;
}

}  // namespace

std::vector<ComputerScriptCall>& computer_script_journal() {
  static std::vector<ComputerScriptCall> journal;
  return journal;
}

void setup_computer_player(int player, int computer_type) {
  // The call is noted even for a player out of range; only the flag needs a valid number.
  note("setup_computer_player", {player, computer_type});
  if (player >= 0 && player < kPlayers) set_up[player] = true;
}

bool computer_player_set_up(int player) { return player >= 0 && player < kPlayers && set_up[player]; }

// Clears the flags only; the journal keeps its entries.
void reset_computer_script_standins() { std::memset(set_up, 0, sizeof set_up); }

void computer_set_globals(int player, const int32_t g[6]) {
  if (!computer_player_set_up(player)) return;
  note("computer_set_globals", {player, g[0], g[1], g[2], g[3], g[4], g[5]});
}

int computer_set_checks(int player, const char* name, const int32_t v[5]) {
  const int found = count_named(player, kCheckNames, name);
  // An unknown name leaves no journal entry, and the caller sees only the 0.
  if (found) note("computer_set_checks", {player, v[0], v[1], v[2], v[3], v[4]}, name);
  return found;
}

int computer_set_event(int player, const char* name, const int32_t v[2]) {
  const int found = count_named(player, kEventNames, name);
  if (found) note("computer_set_event", {player, v[0], v[1]}, name);
  return found;
}

int computer_set_process(int player, const char* name, const int32_t v[5]) {
  const int found = count_named(player, kProcessNames, name);
  if (found) note("computer_set_process", {player, v[0], v[1], v[2], v[3], v[4]}, name);
  return found;
}
