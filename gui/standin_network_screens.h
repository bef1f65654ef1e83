#pragma once
// STAND-INS for the network screens' service calls (service, session, lobby, serial
// settings and the network map), until the network interface they call is built:
// starting a service fails, and entering any of their states reports "network screens
// not built" and returns to the main menu.
struct SerialLinkChoice;
// Starts a service (the serial link's choice for service 0): 1, or 0 on failure.
int start_network_service(int service, const SerialLinkChoice* link);
int start_selected_network_service();
void frontnet_service_setup();
