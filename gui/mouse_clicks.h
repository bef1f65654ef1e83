#pragma once
// The frame's mouse edges: once per frame, on the game thread, the platform's raw
// button state becomes presses, holds, releases and double clicks in game units.
#include <cstdint>

struct ButtonClicks {
  uint8_t clicked;         // pressed since the last frame
  uint8_t held;            // from a press until its release is seen
  uint8_t released;        // the release was seen this frame
  uint8_t double_clicked;  // this frame's release completes a double click
  int32_t press_x, press_y;
  int32_t release_x, release_y;
  int32_t double_x, double_y;
  int32_t frames_since_release;  // counted while up, saturating
};

struct MouseClicks {
  ButtonClicks left, right;
  int32_t pointer_x, pointer_y;
  int32_t pointer_x_copy, pointer_y_copy;
};
extern MouseClicks mouse_clicks;

// A second press this many frames or fewer after a release makes a double click.
inline constexpr int32_t kDoubleClickFrames = 5;

void mouse_update_clicks();
// Units per pixel of the current screen mode (at least 1).
int32_t gui_units_per_pixel();
