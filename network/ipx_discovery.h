#pragma once
// The datagram transport's sessions: hosting and advertising, finding hosts, asking a
// host for its players, admitting a joiner and joining.
#include <cstdint>

#include "network/ipx_packets.h"

// Makes an IPXServiceProvider with the current datagram settings the current transport.
int GenericDatagramInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);

// "HV.GI." and the application GUID's four words in lower-case hexadecimal.
void ipx_service_name(const uint8_t* guid, char out[kSapNameBytes]);

int GenericDatagramInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);
