#include "core/report_error.h"

#include "platform/Kyerror.h"

namespace {
ErrorSink error_sink = nullptr;
ErrorSink note_sink = nullptr;
unsigned reports_made = 0;

// The platform library reports its faults through report_error, which it cannot
// include; it is handed the function before the game starts.
struct PlatformFaultHook {
  PlatformFaultHook() { KySetFaultHook(report_error); }
} platform_fault_hook;
}  // namespace

int report_error(const char* module, int line, const char* message) {
  ++reports_made;
  if (error_sink) error_sink(module ? module : "", line, message ? message : "");
  return 1;
}

void set_error_sink(ErrorSink sink) { error_sink = sink; }

unsigned report_error_count() { return reports_made; }

int report_note(const char* module, int line, const char* message) {
  if (!note_sink) return report_error(module, line, message);
  ++reports_made;
  note_sink(module ? module : "", line, message ? message : "");
  return 1;
}

void set_note_sink(ErrorSink sink) { note_sink = sink; }

void error_break_hook() {}
