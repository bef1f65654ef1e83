#pragma once
// The level script at run time: once a turn the recorded conditions are evaluated and
// the arrivals and commands whose condition holds are carried out; then win and lose.
// Also the operations that put a script's creatures, parties and tunnellers into the
// world and show an objective.
#include <cstdint>

#include "core/thing.h"

// Location codes: 0-4 a player's heart, -1 to -1000 an action point, below -1000 a hero
// gate (-1000 - gate).
void process_script();
// One variable of one player; 0 for a code that measures nothing or a player or
// argument out of range.
int32_t get_condition_value(int player, int variable, int argument);
void run_script_command(int id, int player, int32_t first, int32_t second, int32_t third);

Thing* create_creature_at_location(int owner, int kind, int32_t location, int32_t gold, int level);
// Up to count creatures: the first that cannot be made ends the call.
void create_creatures_at_location(int owner, int kind, int32_t location, int count, int32_t gold, int level);
// The leader of the last copy's group, or none. A copy with a member that could not be
// made is the last.
Thing* create_party(int party, int owner, int32_t location, int copies);
Thing* create_hero_at_location(int owner, int32_t location, int head_for, int32_t target, int level,
                               int32_t gold);
Thing* create_hero_party_at_location(int owner, int party, int32_t location, int head_for, int32_t target,
                                     int level, int32_t gold);
// Objective texts: 0-951 the language texts; kQuickTextBase + n the script's quick text n.
inline constexpr int32_t kQuickTextBase = 1000;
void display_objective_at(int32_t text, int32_t location, int x, int y);
