#pragma once
// STAND-INS for the network screens (service, session, lobby, serial settings and the
// network map), until they are built: starting a service fails, and entering any of
// their states reports "network screens not built" and returns to the main menu.
int start_selected_network_service();
void frontnet_service_setup();
// The network lobby: pairs of allied players, the names of the four network slots,
// and the option that gives free player slots to the computer.
int players_are_allied(int a, int b);
const char* network_player_name(int slot);
int computer_players_in_free_slots();
