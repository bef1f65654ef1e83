#pragma once
// STAND-INS for the rendering services that the player actions call, until the
// renderer is built. Each notes its call (rooms/standin_player_actions.h).
void add_chat_message(int player);
// 1 when the engine window of the local view is at most 320 pixels wide.
int engine_window_is_narrow();
