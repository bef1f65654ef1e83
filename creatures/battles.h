#pragma once
// Battles: the creatures fighting around the same enemies, listed per player so that
// the battle panel can step through them and jump the view to one.
#include "core/thing.h"

void clear_battles();
void add_creature_to_battle(Thing& creature, Thing* enemy);
void remove_creature_from_battle(Thing& creature);
void remove_creature_from_battle_quiet(Thing& creature);
int battle_find_first_for_player(int player);
int battle_next_for_player(int player, int battle);
int battle_prev_for_player(int player, int battle);
int zoom_to_battle(int player, int battle);
