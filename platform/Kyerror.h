#pragma once
// The error log, the fault hook and the debug print. The log records where it would write, but its file
// operations are empty: no log file is ever created or written, and a line handed to it
// gives -1. The debug print prints nothing.
#include <cstdint>

// Records the path (current directory, directory, name or "ERROR.LOG"), mode and the
// line prefix "Error: ". -1 when already open or when the path would not fit.
int KyErrorLogOpen(const char* directory, const char* name, int mode);
// Formats one line (at most 512 bytes with its line feed) and hands it to the log;
// -1 when the log is not open, else the write's result (always -1: nothing is written).
int KyErrorLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the log recorded, for checks: its path, mode, prefix, and the last line handed
// to it (with its line feed); empty strings before it is opened.
const char* KyErrorLogPath();
int KyErrorLogMode();
const char* KyErrorLogPrefix();
const char* KyErrorLogLastLine();
// Closed, with nothing recorded: the start of a run. A program opens the log once for its
// whole run, so the test fixtures close it after a test that ran the game's entry.
void error_log_reset();

// Where the library reports a fault the game should hear of (a movie it cannot play).
// The library sits below the game's error report, so the game hands it that function
// at start-up; without one, a fault goes unheard.
using KyFaultHook = int (*)(const char* module, int line, const char* message);
void KySetFaultHook(KyFaultHook hook);
void KyReportFault(const char* module, int line, const char* message);

// The library's debug print: takes printf-style texts and shows nothing.
void KyDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
