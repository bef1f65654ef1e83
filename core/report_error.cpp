#include "core/report_error.h"

#include "platform/Kyerror.h"

namespace {
ErrorSink error_sink = nullptr;
ErrorSink note_sink = nullptr;

// The platform library reports its faults through report_error, which it cannot
// include; it is handed the function before the game starts.
struct PlatformFaultHook {
  PlatformFaultHook() { KySetFaultHook(report_error); }
} platform_fault_hook;
}  // namespace

int report_error(const char* module, int line, const char* message) {
  if (error_sink) error_sink(module ? module : "", line, message ? message : "");
  return 1;
}

void set_error_sink(ErrorSink sink) { error_sink = sink; }

int report_note(const char* module, int line, const char* message) {
  if (!note_sink) return report_error(module, line, message);
  note_sink(module ? module : "", line, message ? message : "");
  return 1;
}

void set_note_sink(ErrorSink sink) { note_sink = sink; }

void error_break_hook() {}
