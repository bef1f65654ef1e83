#pragma once
// What start-up tells the user when it cannot go on: one line on standard error that
// names what is missing and where it was looked for, and the status the program exits
// with. The error log keeps its own lines; these are for the person at the terminal.
#include <cstdarg>

namespace startup_report {

inline constexpr int kSetUpFailed = 1;  // a file, the display or memory is missing
inline constexpr int kBadSwitch = 2;    // the command line cannot be read

// The program's name in the lines, from the first command-line word.
void set_program_name(const char* first_word);
// Forgets what was told: a fresh run.
void reset();

// Tells the first failure of a run; later ones are left out (they follow from it).
void fail(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A game file that could not be read: says whether it, or which directory on its way,
// is missing, and the host path it was looked for under.
void fail_file(const char* game_name, const char* why_when_present);
// A line that is not a failure (the game goes on).
void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0 while nothing failed, else the status of the first failure.
int exit_status();

}  // namespace startup_report
