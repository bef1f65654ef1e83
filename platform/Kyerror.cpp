/*
 * Keeps an error log in memory only: opening works out and records a path, and printing formats a
 * line and remembers it as the last one. One mutex guards opening, printing and resetting. Faults
 * go separately to a hook set by the program.
 */
#include "platform/Kyerror.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "host/files.h"

namespace {

constexpr size_t kPathMax = 260;
constexpr size_t kLineMax = 512;

struct ErrorLog {
  std::mutex lock;
  char path[kPathMax] = {};
  int mode = 0;
  char prefix[32] = {};
  char last_line[kLineMax] = {};
  bool open = false;
};

ErrorLog& error_log() {
  // Built on first use, so logging also works while other globals are still being set up.
  static ErrorLog log;
  return log;
}

// The log file's write operation: there is no log file.
int write_nothing(const char* /*line*/) { return -1; }

}  // namespace

int KyErrorLogOpen(const char* directory, const char* name, int mode) {
  ErrorLog& log = error_log();
  std::lock_guard<std::mutex> guard(log.lock);
  // The first open stays in force until error_log_reset.
  if (log.open) return -1;
  std::string path = host::current_directory();
  // The drive is dropped: from "C:\GAME", directory "LOGS" and no name, the path becomes
  // "\GAME\LOGS\ERROR.LOG".
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  path += '\\';
  std::string dir = directory ? directory : "";
  if (path.size() + dir.size() >= kPathMax - 2) return -1;
  path += dir;
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) path += '\\';
  path += (name && name[0]) ? name : "ERROR.LOG";
  if (path.size() >= kPathMax) return -1;
  std::memcpy(log.path, path.c_str(), path.size() + 1);
  log.mode = mode;
  std::snprintf(log.prefix, sizeof log.prefix, "%s", "Error: ");
  log.open = true;
  return 1;
}

int KyErrorLogPrintf(const char* format, ...) {
  ErrorLog& log = error_log();
  std::lock_guard<std::mutex> guard(log.lock);
  if (!log.open) return -1;
  char line[kLineMax];
  va_list args;
  va_start(args, format);
  // Formatting stops at 510 characters, leaving room for the line feed and the terminator.
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  // The length is measured because n counts the uncut text: for 600 characters n is 600 but the
  // line holds 510.
  size_t len = n < 0 ? 0 : std::strlen(line);
  line[len] = '\n';
  line[len + 1] = '\0';
  std::memcpy(log.last_line, line, len + 2);
  return write_nothing(line);
}

// These return the log's own storage, so the text changes with the next open, print or reset.
const char* KyErrorLogPath() { return error_log().path; }
int KyErrorLogMode() { return error_log().mode; }
const char* KyErrorLogPrefix() { return error_log().prefix; }
const char* KyErrorLogLastLine() { return error_log().last_line; }

void error_log_reset() {
  ErrorLog& log = error_log();
  std::lock_guard<std::mutex> guard(log.lock);
  log.path[0] = log.prefix[0] = log.last_line[0] = '\0';
  log.mode = 0;
  log.open = false;
}

namespace {
KyFaultHook fault_hook = nullptr;
}

void KySetFaultHook(KyFaultHook hook) { fault_hook = hook; }

void KyReportFault(const char* module, int line, const char* message) {
  if (fault_hook) fault_hook(module, line, message);
}

void KyDebugPrintf(const char* /*format*/, ...) {}
