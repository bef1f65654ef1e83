#include "network/datagram_settings.h"

#include <optional>
#include <string>

#include "host/files.h"

namespace {

constexpr uint64_t kLargestFile = 4096;
std::optional<DatagramSettings> given;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

void apply_line(std::string_view line, DatagramSettings* settings) {
  line = trim(line);
  const size_t equals = line.find('=');
  if (line.empty() || line.front() == '#' || equals == std::string_view::npos) return;
  const std::string_view key = trim(line.substr(0, equals));
  const std::string value(trim(line.substr(equals + 1)));
  uint32_t address = 0;
  if (!host::parse_ipv4(value.c_str(), &address)) return;
  if (key == "bind_address") settings->bind_address = address;
  else if (key == "broadcast_address") settings->broadcast_address = address;
}

}  // namespace

DatagramSettings parse_datagram_settings(std::string_view text) {
  DatagramSettings settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    apply_line(text.substr(0, end), &settings);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return settings;
}

DatagramSettings load_datagram_settings() {
  const host::FileHandle f = host::file_open(kDatagramSettingsFile, host::FileMode::kReadExisting);
  if (f == host::kNoFile) return {};
  std::string text(kLargestFile, '\0');
  const int64_t n = host::file_read(f, text.data(), kLargestFile);
  host::file_close(f);
  if (n <= 0) return {};
  text.resize(static_cast<size_t>(n));
  return parse_datagram_settings(text);
}

void set_datagram_settings(const DatagramSettings* settings) {
  if (settings) given = *settings;
  else given.reset();
}

DatagramSettings current_datagram_settings() { return given ? *given : load_datagram_settings(); }
