#pragma once
// Where the session transport binds, which port its discovery uses, where its
// broadcast goes and which hosts it asks by address: settings the user may change in
// a small text file beside the network settings (docs/network.md gives its format).
// The game reads nothing else to choose them.
#include <cstdint>
#include <string_view>

inline constexpr int kMaxListedHosts = 8;

struct SessionSettings {
  uint32_t bind_address = 0;                // 0: every local address
  uint16_t session_port = 0;                // a host's game port; 0: the system's choice
  uint16_t discovery_port = 29111;          // where hosts answer queries
  uint32_t broadcast_address = 0x7FFFFFFFu;  // 127.255.255.255
  uint32_t hosts[kMaxListedHosts] = {};     // asked by address as well as by broadcast
  int host_count = 0;
};

inline constexpr const char* kSessionSettingsFile = "SAVE\\SESSION.CFG";

// Reads "key = value" lines; a line it does not understand keeps that setting's default.
SessionSettings parse_session_settings(std::string_view text);
// The file's settings, or the defaults when it is missing.
SessionSettings load_session_settings();

// Programs that place several machines themselves (tests, the process test program)
// give the settings here; null goes back to the file.
void set_session_settings(const SessionSettings* settings);
SessionSettings current_session_settings();
