#pragma once
// STAND-IN for the dungeon service the player's tools call, until it is
// built: it notes its call (rooms/standin_player_actions.h) and changes nothing.

// Gives the player's creatures on the 3 × 3 map cells around the cell a 20-turn marker.
void mark_player_creatures_around(int player, int cell_x, int cell_y);
