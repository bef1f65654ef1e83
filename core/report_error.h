#pragma once
// The game code's one failure hook. It shows and logs nothing and returns 1; the
// caller carries on with its own neutral result. Tests install a sink to see reports.

using ErrorSink = void (*)(const char* module, int line, const char* message);

int report_error(const char* module, int line, const char* message);

// Installs a sink that receives every report; nullptr removes it.
void set_error_sink(ErrorSink sink);

// How many reports were made so far (notes included); lets a cache keep only answers
// whose making reported nothing, so that a kept answer reports what a fresh one would.
unsigned report_error_count();

// A report the game makes on a path that is no fault (a display mode left as it should
// be): it goes to the note sink when one is installed, else to the error sink, so a
// test's sink sees it as any other while the program can keep it off the terminal.
int report_note(const char* module, int line, const char* message);
void set_note_sink(ErrorSink sink);

// Called right after some reports (routes, movement, rooms); does nothing.
void error_break_hook();
