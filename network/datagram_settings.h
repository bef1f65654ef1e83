#pragma once
// Where the datagram transport binds its game socket and where its broadcasts go:
// two addresses the user may change in a small text file beside the network settings
// (docs/network.md gives its format). The game reads nothing else to choose them.
#include <cstdint>
#include <string_view>

#include "host/datagram.h"

struct DatagramSettings {
  uint32_t bind_address = host::kLoopbackAddress;  // game socket; its port is the system's choice
  uint32_t broadcast_address = 0x7FFFFFFFu;        // 127.255.255.255
};

inline constexpr const char* kDatagramSettingsFile = "SAVE\\DATAGRAM.CFG";

// Reads "key = value" lines; a line it does not understand keeps that setting's default.
DatagramSettings parse_datagram_settings(std::string_view text);
// The file's settings, or the defaults when it is missing.
DatagramSettings load_datagram_settings();

// Programs that place several machines themselves (the network test programs) give
// the settings here; null goes back to the file.
void set_datagram_settings(const DatagramSettings* settings);
DatagramSettings current_datagram_settings();
