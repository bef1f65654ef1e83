#pragma once
// STAND-INS. The parser calls into script execution, script support, the computer
// players and the creature kind swap, none of which exist yet. Until they do, these
// functions take their place: each does the least its caller relies on and notes
// the call in a journal, so that what the parser asked for can be seen. Replace each
// with the real operation when its subsystem is built; nothing here is final.
#include <cstdint>
#include <string>
#include <vector>

struct StandinCall {
  std::string what;          // the operation's name
  std::vector<int32_t> args;
  std::string text;          // a name argument, where there is one
};

// The calls made since the journal was last cleared.
std::vector<StandinCall>& standin_journal();

// Script execution (run-time side of the script): noted only.
void run_script_command(int id, int player, int32_t first, int32_t second, int32_t third);
void create_creatures_at_location(int owner, int kind, int32_t location, int count, int gold,
                                  int level);
void create_party(int party, int owner, int32_t location, int copies);
void create_hero_at_location(int owner, int32_t location, int head_for, int32_t target, int level,
                             int32_t gold);
void create_hero_party_at_location(int owner, int party, int32_t location, int head_for,
                                   int32_t target, int level, int32_t gold);
// Script support: makes the player a computer-controlled Gaoler. Returns 1.
int activate_computer_player(int player, int computer_type);

// Computer players: the records set up at this moment. A player's record counts as
// set up once activate_computer_player has run for it (or, in tests, when marked).
void standin_computer_reset();
void standin_computer_mark_set_up(int player, bool set_up);
bool standin_computer_is_set_up(int player);
void standin_computer_set_globals(int player, const int32_t globals[6]);
// Each returns how many rows of that name (compared without regard to case) were
// changed in the player's record.
int standin_computer_set_checks(int player, const char* name, const int32_t values[5]);
int standin_computer_set_event(int player, const char* name, const int32_t values[2]);
int standin_computer_set_process(int player, const char* name, const int32_t values[5]);

// Creature kind swap: returns 0 when the kind was swapped already, else 1.
int standin_swap_creature_model(int slot, int kind);
void standin_swap_reset();
