#pragma once
// STAND-INS for the GUI services that packet processing and the player actions call,
// until the GUI is built. Each notes its call (rooms/standin_player_actions.h).
#include <cstdint>

int remembered_panel_state();
void end_creature_query(int player);
// The local player's message, battle and empty bars close.
void close_event_message_bars(int player);
void create_floating_spirit(int player);
// Stores the event as the player's open event.
void activate_event(int player, int event);
// The network lobby: pairs of allied players, the names of the four network slots,
// and the option that gives free player slots to the computer.
int players_are_allied(int a, int b);
const char* network_player_name(int slot);
int computer_players_in_free_slots();
