#pragma once
// Writes the demo data directory that ./play.sh starts the game on, and starts the
// program on it in-process the way its entry does, for the tests, fuzzers and
// benchmarks that start levels.
#include <string>

namespace datakit {

// Returns an empty string on success, else a description of what failed.
std::string write_demo_directory(const std::string& dir, bool id_coded = false);

// The program's start on a demo data directory, as when started there without intro (and
// without sound unless asked): switches, fonts and set-up's data loads, on a structure as a fresh process has
// it. The creature data is read from the current directory, which must be dir. True
// when set-up finished (end_program then undoes it); when it failed, what it did is
// already undone.
bool start_program(const std::string& dir, bool with_sound = false);
// What the program's entry does after the game: shutdown, then the window goes.
void end_program();

}  // namespace datakit
