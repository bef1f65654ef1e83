/*
 * Reads the install path and language from a small text file beside the program, and builds file
 * names in the program directory. Loading clears both settings, reads the file into memory, splits
 * it into lines and passes each known key's value to its own reader. Those readers write straight
 * to the shared globals, so a later line replaces an earlier one.
 */
#include "core/install_config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Kyfile.h"
#include "platform/Kykeybd.h"

char program_directory[kProgramDirectoryChars];
char install_path[kInstallPathChars + 1];
int32_t install_language;

namespace {

constexpr const char* kLanguages[8] = {"ENG", "FRE", "GER", "ITA", "SPA", "SWE", "POL", "DUT"};
// Large enough for any sensible installation file; the rest is never read.
constexpr int32_t kMaxConfigBytes = 65536;

// Only the text is upper-cased, so the key must already be in capitals. It has to start the line,
// with no spaces before it.
bool key_at(const char* line, const char* end, const char* key) {
  size_t n = std::strlen(key);
  if (static_cast<size_t>(end - line) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != key[i]) return false;
  return true;
}

// The value runs to the carriage return or line feed; a path too long for its field
// is refused rather than cut.
void read_path(const char* value, const char* end) {
  const char* stop = value;
  while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
  size_t n = static_cast<size_t>(stop - value);
  // A value ending in two backslashes loses one of them.
  if (n >= 2 && value[n - 1] == '\\' && value[n - 2] == '\\') --n;
  // Refusing leaves the previous path in place, which is empty on a fresh load.
  if (n > static_cast<size_t>(kInstallPathChars)) return;
  std::memcpy(install_path, value, n);
  install_path[n] = '\0';
}

void read_language(const char* value, const char* end) {
  if (end - value < 3) return;
  // Three letters decide, so "German" matches GER and stores 3. Numbers start at 1 because 0 means
  // no language was found; an unknown name changes nothing.
  for (int i = 0; i < 8; ++i) {
    bool same = true;
    for (int c = 0; c < 3; ++c)
      same = same && std::toupper(static_cast<unsigned char>(value[c])) == kLanguages[i][c];
    if (same) install_language = i + 1;
  }
}

}  // namespace

// The text needs no terminating zero, and its last line needs no line feed. The 13 and 9 below are
// the lengths of the two keys.
void read_install_config_text(const char* text, int32_t len) {
  const char* p = text;
  const char* end = text + (len > 0 ? len : 0);
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = lf ? lf : end;
    if (key_at(p, line_end, "INSTALL_PATH="))
      read_path(p + 13, line_end);
    else if (key_at(p, line_end, "LANGUAGE="))
      read_language(p + 9, line_end);
    p = lf ? lf + 1 : end;
  }
}

// Gives false when the name does not fit; out then holds a shortened name that must not be used.
bool program_file_name(char* out, int out_size, const char* name) {
  // No directory means the current one; a directory that ends in a separator needs
  // no other.
  size_t len = std::strlen(program_directory);
  bool separated = len == 0 || program_directory[len - 1] == '\\' || program_directory[len - 1] == '/';
  int n = std::snprintf(out, static_cast<size_t>(out_size), separated ? "%s%s" : "%s\\%s", program_directory, name);
  return n >= 0 && n < out_size;
}

int load_install_config() {
  install_path[0] = '\0';
  install_language = 0;
  char name[kProgramDirectoryChars + 16];
  if (!program_file_name(name, sizeof name, "gaoler.cfg") || !KyFileExists(name)) return 0;
  int32_t size = KyFileUnpackedLength(name);
  if (size <= 0) return 0;
  if (size > kMaxConfigBytes) size = kMaxConfigBytes;
  std::vector<char> text(static_cast<size_t>(size) + 512);
  int32_t got = KyFileLoad(name, text.data(), static_cast<int32_t>(text.size()));
  // The buffer is larger than the size limit, so the count is cut back to keep the text within it.
  if (got > 0) read_install_config_text(text.data(), std::min(got, size));
  // The keyboard follows a valid language even when the path is missing and the function gives 0.
  if (install_language >= 1 && install_language <= 8) KySetKeyboardLayout(install_language);
  return install_language != 0 && install_path[0] != '\0';
}
