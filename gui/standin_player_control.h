#pragma once
// STAND-INS for the GUI services the local input and the view changes call, until the
// panels and bars are built: each notes its call (rooms/standin_player_actions.h) and
// gives the neutral answer.

// Non-zero when the network service chosen is the serial cable or the modem.
int network_service_is_com();
int player_has_battle(int player);
void update_player_battle(int player);
void update_instance_panel_scroll(int instance);
void toggle_side_panel();
void toggle_side_panel_flag();
void close_creature_query_panel();
