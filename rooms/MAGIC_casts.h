#pragma once
// The casts of the powers that act at a place or on one thing.

struct Thing;

void use_power_on_thing(int player, int kind, Thing& thing, int level);

int cast_imp(int player, int x, int y);
int cast_slap_at(int player, int x, int y);
int cast_slap_on_thing(int player, Thing& thing);
int cast_cave_in(int player, int x, int y, int level);
// Sends a creature caught in a cave-in away: to its lair or heart when a route is found,
// else to an open cell of a floor slab near it without a cave-in; 0 when it must stay.
int creature_flee_cave_in(Thing& creature);
int cast_lightning(int player, int x, int y, int level);
int cast_speed_on_creature(int player, Thing& creature, int x, int y, int level);
int cast_protect_on_creature(int player, Thing& creature, int x, int y, int level);
int cast_conceal_on_creature(int player, Thing& creature, int x, int y, int level);
int cast_heal_on_creature(int player, Thing& creature, int x, int y, int level);
int cast_disease_on_creature(int player, Thing& creature, int x, int y, int level);
int cast_chicken_on_creature(int player, Thing& creature, int x, int y, int level);
int cast_destroy_walls(int player, int x, int y, int level);
int is_open_cell_of_player(int player, int x, int y);

void mark_player_creatures_around(int player, int x, int y);
