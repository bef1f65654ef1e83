#include "network/session_settings.h"

#include <charconv>
#include <optional>
#include <string>

#include "host/files.h"
#include "host/session_service.h"

namespace {

constexpr uint64_t kLargestFile = 4096;
std::optional<SessionSettings> given;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool parse_port(std::string_view text, uint16_t* out) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return false;
  *out = static_cast<uint16_t>(value);
  return true;
}

void apply_line(std::string_view line, SessionSettings* settings) {
  line = trim(line);
  const size_t equals = line.find('=');
  if (line.empty() || line.front() == '#' || equals == std::string_view::npos) return;
  const std::string_view key = trim(line.substr(0, equals));
  const std::string value(trim(line.substr(equals + 1)));
  uint32_t address = 0;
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
  while (!text.empty()) {
    const size_t end = text.find('\n');
    apply_line(text.substr(0, end), &settings);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return settings;
}

SessionSettings load_session_settings() {
  const host::FileHandle f = host::file_open(kSessionSettingsFile, host::FileMode::kReadExisting);
  if (f == host::kNoFile) return {};
  std::string text(kLargestFile, '\0');
  const int64_t n = host::file_read(f, text.data(), kLargestFile);
  host::file_close(f);
  if (n <= 0) return {};
  text.resize(static_cast<size_t>(n));
  return parse_session_settings(text);
}

void set_session_settings(const SessionSettings* settings) {
  if (settings) given = *settings;
  else given.reset();
}

SessionSettings current_session_settings() { return given ? *given : load_session_settings(); }
