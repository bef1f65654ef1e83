#pragma once
// STAND-INS for the computer-player services that level scripts call, until the
// computer players are built: setting a player's record up from a type, and the
// SET_COMPUTER_* lines that change named rows of a record. Each notes its call.
#include <cstdint>
#include <string>
#include <vector>

struct ComputerScriptCall {
  std::string what;
  std::vector<int32_t> args;
  std::string text;  // the row's name, where there is one
};

std::vector<ComputerScriptCall>& computer_script_journal();

// (Re)initialises the player's computer record from a type; noted, and from then on
// the player's record counts as set up.
void setup_computer_player(int player, int computer_type);
bool computer_player_set_up(int player);
// Forgets which records are set up (a new level).
void reset_computer_script_standins();

void computer_set_globals(int player, const int32_t globals[6]);
// Each gives how many rows of that name (compared without regard to case) changed in
// the player's record; a record not set up has none.
int computer_set_checks(int player, const char* name, const int32_t values[5]);
int computer_set_event(int player, const char* name, const int32_t values[2]);
int computer_set_process(int player, const char* name, const int32_t values[5]);
