#pragma once
// Script support: the action points that scripts test, creatures put into the world at
// an action point, a hero gate or a dungeon heart, tunnellers sent on their way, and a
// player switched to computer control.
#include <cstdint>

#include "core/thing.h"

// Every turn: each action point in use is looked at once every 32 turns. Returns 1.
int update_action_points();
// Adds the players whose creatures stand within the action point's range.
void find_players_inside_action_point(int number);
// The players-inside byte of an action point (0 for one out of range).
uint32_t action_point_flags(int number);

// Each gives the thing index made, or 0.
uint32_t create_hero_at_action_point(int number, int thing_class, int model, int owner, int random_spot);
uint32_t create_hero_at_hero_gate(int gate, int thing_class, int model, int owner, int push);
uint32_t create_creature_at_dungeon_heart(int model, int owner, int player);

// The hero gate of that number, or none.
Thing* find_hero_gate_of_number(int gate);

// Each starts the tunneller digging; 1, or 0 when it cannot.
int send_tunneller_to_action_point(Thing& creature, int number);
int send_tunneller_to_dungeon(Thing& creature, int player);
int send_tunneller_to_dungeon_heart(Thing& creature, int player);
int send_tunneller_to_best_dungeon(Thing& creature);

// Makes the player a computer-controlled Gaoler. 1; 0 for a player outside 0-3 or a
// computer type outside 0-12, reported and nothing changed.
int activate_computer_player(int player, int computer_type);
