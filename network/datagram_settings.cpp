/*
 * Chooses the datagram transport's two addresses: settings given by a program win, and otherwise
 * the settings file is read again at each call.
 */
#include "network/datagram_settings.h"

#include <optional>
#include <string>

#include "network/settings_lines.h"

namespace {

std::optional<DatagramSettings> given;

}  // namespace

DatagramSettings parse_datagram_settings(std::string_view text) {
  DatagramSettings settings;
  read_setting_lines(text, [&](std::string_view key, std::string_view text_value) {
    const std::string value(text_value);
    uint32_t address = 0;
    // An unreadable address keeps what is already set, so of several lines for one key the last
    // readable one wins.
    if (!host::parse_ipv4(value.c_str(), &address)) return;
    if (key == "bind_address") settings.bind_address = address;
    else if (key == "broadcast_address") settings.broadcast_address = address;
  });
  return settings;
}

DatagramSettings load_datagram_settings() { return parse_datagram_settings(load_setting_text(kDatagramSettingsFile)); }

void set_datagram_settings(const DatagramSettings* settings) {
  // Kept as a copy; the caller's record need not live on.
  if (settings) given = *settings;
  else given.reset();
}

DatagramSettings current_datagram_settings() { return given ? *given : load_datagram_settings(); }
