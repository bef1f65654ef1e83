// The entry of both programs; which one is chosen by GH_VARIANT_XP.
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kernel/report_error.h"
#include "platform/Kywin.h"
#include "programs/variant.h"

namespace {

// The game's reports go to standard error, for the person at the terminal, as
// "Error: MODULE(LINE): message". Each place reports once a run: a fault met every
// frame would otherwise bury the rest.
void print_report(const char* module, int line, const char* message) {
  static std::mutex lock;  // reports may come from more than one thread
  static std::set<std::pair<std::string, int>> places;
  std::lock_guard<std::mutex> guard(lock);
  if (!places.emplace(module, line).second) return;
  std::fprintf(stderr, "Error: %s(%d): %s\n", module, line, message);
  std::fflush(stderr);
}

// Notes are the game's reports of paths that are no fault: nothing for the terminal.
void drop_note(const char*, int, const char*) {}

}  // namespace

int main(int argc, char** argv) {
  set_error_sink(print_report);
  set_note_sink(drop_note);
  static char command_line[CommandLine::kBufferSize];
  join_arguments(argc, argv, command_line, sizeof command_line);
  return KyWinMain(command_line);
}
