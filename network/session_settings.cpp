/*
 * Turns the session settings text into a SessionSettings, applying one key at a time over the
 * defaults. Settings given by the program replace the file until null is given; without them,
 * current_session_settings reads the file again on each call.
 */
#include "network/session_settings.h"

#include <charconv>
#include <optional>
#include <string>

#include "host/session_service.h"
#include "network/settings_lines.h"

namespace {

std::optional<SessionSettings> given;

bool parse_port(std::string_view text, uint16_t* out) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text and fit 16 bits: "29111x" and "70000" both leave *out as
  // it was.
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return false;
  *out = static_cast<uint16_t>(value);
  return true;
}

void apply_setting(std::string_view key, std::string_view text_value, SessionSettings* settings) {
  const std::string value(text_value);
  uint32_t address = 0;
  // Tried before the key is known; port keys ignore the result, while for other keys a failed
  // parse ends the matter. Each "host" line adds an entry until the list is full, whereas a
  // repeated port or address replaces the earlier one.
  const bool is_address = host::parse_session_ipv4(value.c_str(), &address);
  if (key == "session_port") parse_port(value, &settings->session_port);
  else if (key == "discovery_port") parse_port(value, &settings->discovery_port);
  else if (!is_address) return;
  else if (key == "bind_address") settings->bind_address = address;
  else if (key == "broadcast_address") settings->broadcast_address = address;
  else if (key == "host" && settings->host_count < kMaxListedHosts) settings->hosts[settings->host_count++] = address;
}

}  // namespace

SessionSettings parse_session_settings(std::string_view text) {
  SessionSettings settings;
  read_setting_lines(text, [&](std::string_view key, std::string_view value) { apply_setting(key, value, &settings); });
  return settings;
}

SessionSettings load_session_settings() { return parse_session_settings(load_setting_text(kSessionSettingsFile)); }

void set_session_settings(const SessionSettings* settings) {
  if (settings) given = *settings;
  else given.reset();
}

SessionSettings current_session_settings() { return given ? *given : load_session_settings(); }
