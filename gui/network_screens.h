#pragma once
// The network screens the front end's states call: the service menu (state 4), the
// session menu (5), the lobby (6) and the serial settings (16), and the calls that start
// and stop a network service for them. The network map (24) is in gui/network_map.h.
#include <cstdint>

struct SerialLinkChoice;

// Puts menus 20, 21, 22 and 24 into the menu catalogue.
void install_network_menus();

void frontnet_service_setup();
void frontnet_service_update();
void frontnet_service_leave();
// Starts a service (the serial link's choice for service 0) and goes to the session
// menu: 1, or 0 on failure.
int start_network_service(int service, const SerialLinkChoice* link);
// The same for the service chosen before.
int start_selected_network_service();

void frontnet_session_setup();
void frontnet_session_update();
void frontnet_session_leave();
int join_selected_session();
int create_session();
void save_player_name();

void frontnet_net_lobby_init();
void frontnet_net_lobby_update();
void frontnet_lobby_input();
void frontnet_lobby_leave();

void frontnet_serial_setup();
void frontnet_serial_leave();

// A message box for a network error code; unknown codes are reported and not shown.
void show_network_error(int code);
// Ends the session and shows every present player's name and versions.
void show_version_mismatch();
// The message-box text of an error code (a language text number), or 0.
int network_error_text(int code);
