/*
 * Prints one-line messages to standard error behind the program name and keeps the exit status of
 * the first failure. fail_file maps a game name to a host path, looks for the first missing
 * component on the way and passes its finding to fail, which stays silent once a status is set.
 * notice prints through the same say but leaves the status alone. The name and the status are
 * shared by all callers, so reset must run before a second run can report.
 */
#include "core/startup_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"

namespace startup_report {
namespace {

char program_name[64] = "gloomhold";
int status = 0;

void say(const char* format, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  std::fprintf(stderr, "%s: %s\n", program_name, line);
  std::fflush(stderr);
}

// The name and the directories on its way, shortest first ("DATA", "DATA\LEGAL.RAW").
std::vector<std::string> name_prefixes(const std::string& name) {
  std::vector<std::string> out;
  // Starts at 1 so that a leading separator yields no empty prefix.
  for (size_t i = 1; i < name.size(); ++i)
    if (name[i] == '\\' || name[i] == '/') out.push_back(name.substr(0, i));
  out.push_back(name);
  return out;
}

std::string absolute(const std::string& host_path) {
  if (!host_path.empty() && host_path[0] == '/') return host_path;
  std::string here = host::current_directory();
  return here.empty() ? host_path : here + "/" + host_path;
}

}  // namespace

void set_program_name(const char* first_word) {
  const char* name = first_word ? first_word : "";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
  std::snprintf(program_name, sizeof program_name, "%s", *name ? name : "gloomhold");
}

void reset() { status = 0; }

void fail(int exit_code, const char* format, ...) {
  if (status != 0) return;
  // Only a non-zero exit_code silences later failures, since 0 means that nothing failed.
  status = exit_code;
  va_list args;
  va_start(args, format);
  say(format, args);
  va_end(args);
}

void fail_file(const char* game_name, const char* why_when_present) {
  std::string name = game_name ? game_name : "";
  // "the current directory" is said by the path; the name reads better without it
  while (name.size() > 2 && name[0] == '.' && (name[1] == '\\' || name[1] == '/')) name.erase(0, 2);
  std::string path;
  if (!host::map_path(name, &path)) {
    fail(kSetUpFailed, "%s cannot be read", name.c_str());
    return;
  }
  // The first component on the way that does not exist is what is missing.
  for (const std::string& part : name_prefixes(name)) {
    std::string part_path;
    // A part that maps to no host path is passed over, not reported as missing. With DATA absent,
    // "DATA\LEGAL.RAW" is reported as "DATA is missing".
    if (part.empty() || !host::map_path(part, &part_path) || host::file_exists(part)) continue;
    fail(kSetUpFailed, "%s is missing (looked for %s)", part.c_str(), absolute(part_path).c_str());
    return;
  }
  fail(kSetUpFailed, "%s %s (%s)", name.c_str(), why_when_present, absolute(path).c_str());
}

void notice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  say(format, args);
  va_end(args);
}

int exit_status() { return status; }

}  // namespace startup_report
