#pragma once
// STAND-INS for the network screens (service, session, lobby, serial settings and the
// network map), until they are built: starting a service fails, and entering any of
// their states reports "network screens not built" and returns to the main menu.
int start_selected_network_service();
void frontnet_service_setup();
