#pragma once
// The transports KyNetwork_Init can create, by service index. Each transport
// defines its own init; the table in network_services.cpp names them. An init
// creates its provider and hands it to network_install_provider.
#include <cstdint>

#include "network/KyNetwork.h"

// `link_settings`: the serial or modem link record, null for the others.
using ServiceInit = int (*)(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);

// Reports each service the session transport offers: its name and its 16-byte id.
using SessionServiceFound = void (*)(const char* name, const uint8_t* service_guid, void* context);
using ServiceEnumerate = int (*)(SessionServiceFound found, void* context);

struct NetworkServices {
  ServiceInit serial;    // index 0
  ServiceInit modem;     // index 1
  ServiceInit datagram;  // index 2
  ServiceInit session;   // index 3 and above, with the enumerated service's id
  ServiceEnumerate enumerate_session_services;
};
// Entries of transports not built in are null: their index makes KyNetwork_Init fail.
extern const NetworkServices kNetworkServices;
