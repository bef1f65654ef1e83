#pragma once
// STAND-INS for the creature services the game loop calls, until they are built.
struct Player;

void reset_creature_swaps();
// Sets the player's current player instance; no instance runs yet.
int set_player_instance(Player& player, int instance, int force);
