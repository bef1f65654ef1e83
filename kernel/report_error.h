#pragma once
// The game code's one failure hook. It shows and logs nothing and returns 1; the
// caller carries on with its own neutral result. Tests install a sink to see reports.

using ErrorSink = void (*)(const char* module, int line, const char* message);

int report_error(const char* module, int line, const char* message);

// Installs a sink that receives every report; nullptr removes it.
void set_error_sink(ErrorSink sink);

// Called right after some reports (routes, movement, rooms); does nothing.
void error_break_hook();
