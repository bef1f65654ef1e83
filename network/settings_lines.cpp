/*
 * Loads a settings file as text and splits it into key and value pairs for a callback. The views
 * passed on point into the caller's text and are valid only as long as it is.
 */
#include "network/settings_lines.h"

#include "host/files.h"

namespace {

constexpr uint64_t kLargestFile = 4096;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

void read_setting_lines(std::string_view text, const std::function<void(std::string_view, std::string_view)>& each) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // Only the first '=' divides the line: "a = b=c" gives key "a" and value "b=c".
    const size_t equals = line.find('=');
    if (!line.empty() && line.front() != '#' && equals != std::string_view::npos)
      each(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string load_setting_text(const char* name) {
  const host::FileHandle f = host::file_open(name, host::FileMode::kReadExisting);
  if (f == host::kNoFile) return {};
  std::string text(kLargestFile, '\0');
  const int64_t n = host::file_read(f, text.data(), kLargestFile);
  host::file_close(f);
  // Cuts the buffer to the bytes read; a failed read gives an empty text.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}
