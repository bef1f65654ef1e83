/*
 * Builds sibling names and swaps files by rename. New data goes to a temporary beside the target,
 * which takes the target's name only after write, sync and close have all succeeded. Failures are
 * passed to report_error under the module name FILES.
 */
#include "core/replace_file.h"

#include <cstdio>
#include <cstring>

#include "host/files.h"
#include "core/report_error.h"

namespace {

void report(int line, const char* what, const char* name) {
  char message[400];
  std::snprintf(message, sizeof message, "%s: %s", what, name);
  report_error("FILES", line, message);
}

}  // namespace

void replace_extension(const char* name, const char* extension, char* out, int size) {
  const char* dot = std::strrchr(name, '.');
  const char* slash = std::strrchr(name, '\\');
  const char* slash2 = std::strrchr(name, '/');
  if (slash2 > slash) slash = slash2;
  // A dot counts only after the last separator: "SAVE.1\X" with "TMP" keeps all 8 characters and
  // gives "SAVE.1\X.TMP".
  const size_t stem = dot && (!slash || dot > slash) ? size_t(dot - name) : std::strlen(name);
  std::snprintf(out, size_t(size), "%.*s.%s", int(stem), name, extension);
}

bool replace_file(const char* name, const void* data, uint32_t size) {
  char temporary[400];
  replace_extension(name, "TMP", temporary, sizeof temporary);
  const host::FileHandle h = host::file_open(temporary, host::FileMode::kCreateTruncate);
  if (h == host::kNoFile) {
    report(__LINE__, "Cannot write", name);
    return false;
  }
  const bool written = host::file_write(h, data, size) == int64_t(size) && host::file_sync(h);
  // Closed outside the && chain above, so the handle is released even when the write or sync
  // failed.
  const bool closed = host::file_close(h);
  if (!written || !closed || !host::file_rename(temporary, name)) {
    report(__LINE__, "Cannot write", name);
    return false;
  }
  return true;
}

void keep_refused_file(const char* name, const char* fault) {
  char message[400];
  std::snprintf(message, sizeof message, "%s refused: %s", name, fault);
  report_error("FILES", __LINE__, message);
  char kept[400];
  replace_extension(name, "BAD", kept, sizeof kept);
  if (!host::file_rename(name, kept)) report(__LINE__, "Cannot keep", name);
}
