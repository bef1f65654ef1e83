/*
 * Passes the choice on as a noted action and stores nothing here.
 */
#include "computer/standin_player_actions.h"

#include "rooms/standin_player_actions.h"

void set_computer_assist_type(int player, int type) { note_standin_action("set_computer_assist_type", player, type); }
