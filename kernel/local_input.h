#pragma once
// The local input: once per frame, before the game turn, the local player's keyboard
// and mouse become the local player's packet (pointer, target kind, control bits and at
// most one action) and local GUI reactions. It changes no synchronised state itself;
// the few bytes it keeps in the game structure (the frame-skip count, the status
// display bit, the side-panel bits) are machine-local (docs/lockstep.md).
#include <cstdint>

// The pointer and screen facts the pointer reading uses, refreshed every frame.
struct PointerScreenState {
  int32_t pointer_pixel_y = 0;
  int32_t units_per_pixel = 1;
  int screen_mode = 1;  // the display mode index: 1, 10 (640 × 400) or 13 (640 × 480)
  bool minimal_files_loaded = false;
};
extern PointerScreenState pointer_screen;

// A stored camera place of the local player: map cell and flags (bit 0 set).
struct CameraBookmark {
  uint8_t x;
  uint8_t y;
  uint8_t flags;
};
inline constexpr int kCameraBookmarks = 5;
extern CameraBookmark camera_bookmarks[kCameraBookmarks];

// Per frame; ends by calling process_local_input.
void read_modifier_keys();
// 1 when the frame's input produced a packet action or a GUI action, else 0.
int process_local_input();

// The hidden key sequence's counter (0 … 7, then the greeting's frames up to 1000).
int hidden_sequence_counter();
// The greeting shown while the counter runs past 6.
const char* hidden_greeting_text();

// The map cell under the pointer on the side panel's mini-map (x, y within 0..254) for
// the local player; false when the pointer is off the disc or the map.
bool minimap_cell_under_pointer(int32_t* x, int32_t* y);

// Resets the input's frame state (the side-panel map, timers, the sequence) and forgets
// the keys pressed before it.
void reset_local_input();
