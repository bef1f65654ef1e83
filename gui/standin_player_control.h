#pragma once
// STAND-IN for the network service fact the local input asks, until the network
// screens name the chosen service.

// Non-zero when the network service chosen is the serial cable or the modem.
int network_service_is_com();
