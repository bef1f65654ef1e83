#pragma once
// Computer player records and the turn: set-up from a type, restore after a load, the
// per-turn driver and the assistant switches.
#include <cstdint>

#include "computer/computer_internal.h"
#include "computer/computer_types.h"
#include "core/records/computer.h"

Computer& computer_of(int player);  // players 0..4; others read player 0's
int computer_player(const Computer& c);
Dungeon& computer_dungeon(const Computer& c);
int32_t game_turn_now();
// The slot's process copy (0..20), or none.
ComputerProcess* computer_process(Computer& c, int slot);
int process_slot(const Computer& c, const ComputerProcess& p);
// The process's family, or kFamilyNone (with a report) when its reference is bad.
ProcessFamily process_family(const ComputerProcess& p);

int process_handler(Computer& c, ComputerProcess& p, ProcessHandler which);
// The gold-refresh turn kept in the unused task record 0.
int32_t gold_refresh_turn();
void set_gold_refresh_turn(int32_t turn);

// Level start: the gold analysis, all tasks cleared, every Gaoler in use set up as
// type 7, and the gold-refresh turn reset.
void init_computer_players();
// (Re)initialises the player's record from a type (0..12; others read type 7).
void setup_computer_player(int player, int computer_type);
// After a load: re-binds the dungeon and the copies' handlers from the record's type.
void restore_computer_players();
// Once per game turn while computer players run.
void process_computer_players();
void computer_player_turn(int player);
// Choice 0..4 sets the record up with type 0, 6, 7, 8 or 9; 1.
int set_computer_assist_type(int player, int choice);
// Flips the dungeon's computer-assist bit; 1.
int toggle_computer_assist(int player);
// 1 once the player's record has been set up.
bool computer_player_set_up(int player);

// The script's rows: each gives how many rows of that name (compared without regard
// to case) changed in the player's record; a record not set up has none.
void computer_set_globals(int player, const int32_t globals[6]);
int computer_set_checks(int player, const char* name, const int32_t values[5]);
int computer_set_event(int player, const char* name, const int32_t values[2]);
int computer_set_process(int player, const char* name, const int32_t values[5]);
