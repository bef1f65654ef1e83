#pragma once
// The game's own entry (switches, fonts, set-up, loop, shutdown) and the main loop:
// the front end, then one game turn per frame until the level ends.
#include <cstdint>

// The program's values outside the game structure that the loop keeps.
struct FrameRate {
  uint32_t frames = 0;        // frames counted in the current one-second window
  uint32_t window_start = 0;  // ms
  uint32_t turns = 0;         // turns counted in the current five-second window
  uint32_t turns_start = 0;   // ms
  double measured = 0.0;      // frames (or turns) a second
  int32_t shown = 0;          // measured x 256, truncated
};
extern FrameRate frame_rate;
extern uint32_t previous_frame_end;  // ms

// The program's start up to the first level: switches, fonts, set-up. What the headless
// runner and the tests use to start a level the way the program does; game_end (unless
// the switches were refused) undoes it.
enum GameStart { kStartSwitchesRefused = -1, kStartSetUpFailed = 0, kStartReady = 1 };
int game_start(int word_count, char** words);
void game_end();

// 0 when the game ran and ended; the status of core/startup_report.h when the
// switches or set-up failed (a failure that has been told on standard error).
int game_main(int word_count, char** words);

// Reads the switches of words 1 .. count - 1 into the program values; false when a
// word is not a switch the game knows (it is named on standard error, and the program
// then ends at once).
bool read_switches(int word_count, char** words);

void game_loop();
// What the loop does once a level has started, before its first frame: the view, the
// level's start time, the palette and the lenses.
void enter_level();
// One frame of the level's loop (input, turn, drawing, pacing).
void game_loop_frame();
// Called after every game turn the loop plays (not while paused); null for none. What a
// tester watches the turns by: the program's -turnlog switch (programs/main.cpp).
using TurnObserver = void (*)();
void set_turn_observer(TurnObserver observer);
// What ends a level: swaps undone, menus closed, thing storage emptied.
void end_level_cleanup();
