/*
 * Notes the player and the cell's two coordinates; the fourth value stays 0.
 */
#include "rooms/standin_player_control.h"

#include "rooms/standin_player_actions.h"

void mark_player_creatures_around(int player, int x, int y) { note_standin_action("mark_player_creatures_around", player, x, y); }
