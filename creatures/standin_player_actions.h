#pragma once
// STAND-INS for the creature services that the player actions call (the hand,
// tendencies, battles and the chosen instance of a possessed creature), until those
// code exists. Each notes its call (rooms/standin_player_actions.h).
#include <cstdint>

void toggle_dungeon_tendency(int player, int tendency);
int pick_up_thing_by_hand(uint16_t thing, int player);
int drop_thing_from_hand(int player, int x, int y, int update);
void zoom_to_battle(int player, int battle);
// The number of creature instances (valid instances are 1 .. count - 1).
int creature_instance_count();
