#pragma once
// STAND-INS for the dungeon services the player's tools and keys call, until they are
// built: each notes its call (rooms/standin_player_actions.h) and changes nothing.

// Gives the player's creatures on the 3 × 3 map cells around the cell a 20-turn marker.
void mark_player_creatures_around(int player, int cell_x, int cell_y);
// Sends the local player's packet action 87 with the centre of its next room of the kind.
void zoom_to_next_room_centre(int room_kind);
