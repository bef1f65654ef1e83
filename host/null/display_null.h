#pragma once
// Test controls of the in-memory display: the frames shown, the palettes set,
// failure injection for each step of the display set-up, and hidden modes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/display.h"

namespace host::null {

enum class DisplayStep : uint8_t {
  open,           // the device
  exclusive,      // exclusive full-screen access
  set_mode,
  primary,        // the visible surface
  back_buffer,
  system_memory,  // the drawing surface in system memory
  offscreen,      // the pointer's surfaces
  count
};

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;      // width x height colour indices
  std::array<uint8_t, 768> palette;  // 8-bit components at the time it was shown
};

// The next `times` attempts of the step fail.
void display_fail(DisplayStep step, int times = 1);
// The device loses its surfaces until they are restored.
void display_lose_surfaces();
// Takes a mode out of (or back into) the list the device offers.
void display_hide_mode(int width, int height, int bits, bool hidden = true);

bool display_is_open();
bool display_is_exclusive();
DisplayMode display_current_mode();

// Frames shown so far (every present) and the last few of them, newest first.
uint32_t display_frames_shown();
const Frame* display_frame(int back = 0);
// The palettes set so far, and the last few of them, newest first (8-bit values).
uint32_t display_palettes_set();
const std::array<uint8_t, 768>* display_palette(int back = 0);
uint32_t display_vbl_waits();

// A hash of what the frame looks like (its colours through its palette).
uint64_t frame_hash(const Frame& f);
// Writes the frame as an RGB PNG; false when the file cannot be written.
bool frame_write_png(const Frame& f, const std::string& path);

// Back to the state at program start.
void display_reset();

}  // namespace host::null
