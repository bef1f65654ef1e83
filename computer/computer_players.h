#pragma once
// The computer players as the rest of the game sees them: level set-up, the per-turn
// driver, restoring after a load, the assistant a human may switch on, the script's
// SET_COMPUTER_* rows, the gold analysis and the creatures' slab-step count.
#include <cstdint>

#include "core/thing.h"

struct Computer;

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

// Rebuilds the gold areas from the slab map.
void flood_fill_slab_map();

// Slab steps + 1 from the creature's slab to the target's within the limit, 0 when
// not reached, -1 when the walk round an obstacle fails.
int count_slab_steps_to_target(const Thing& creature, const Coord3d& target, int limit);
