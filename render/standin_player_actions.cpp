/*
 * Notes chat messages by player and always reports a wide window.
 */
#include "render/standin_player_actions.h"

#include "rooms/standin_player_actions.h"

void add_chat_message(int player) { note_standin_action("add_chat_message", player); }
int engine_window_is_narrow() { return 0; }
