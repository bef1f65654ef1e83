// Mouse edges. The window thread sets the pressed flags; taking one here is a single
// atomic exchange, so a press that lands while it is taken counts now or next frame.
#include "gui/mouse_clicks.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "kernel/SETUP.h"
#include "platform/Sddsdk.h"

MouseClicks mouse_clicks{};

namespace {

struct PlatformButton {
  std::atomic<uint8_t>& pressed;
  std::atomic<uint8_t>& down;
};

// A press and release that both fall between two frames still count: held is set by the press flag
// and dropped again below, giving clicked and released in the same frame.
void update_button(ButtonClicks& b, PlatformButton platform, int32_t units) {
  b.released = 0;
  b.double_clicked = 0;
  const uint8_t pressed = platform.pressed.exchange(0);
  if (pressed) {
    b.press_x = draw_state.press_x.load() * units;
    b.press_y = draw_state.press_y.load() * units;
    b.held = 1;
  }
  // The count stands still while the button is held, so the length of the second press does not
  // matter for a double click.
  if (!b.held && b.frames_since_release < std::numeric_limits<int32_t>::max()) ++b.frames_since_release;
  if (b.held && !platform.down.load()) {
    b.held = 0;
    b.released = 1;
    b.release_x = draw_state.release_x.load() * units;
    b.release_y = draw_state.release_y.load() * units;
    // A press five frames after a release finds a count of 4 and is double; one frame later it
    // finds 5 and is not.
    if (b.frames_since_release < kDoubleClickFrames) {
      b.double_clicked = 1;
      b.double_x = b.release_x;
      b.double_y = b.release_y;
    }
    b.frames_since_release = 0;
  }
  b.clicked = pressed;
}

}  // namespace

// Never returns 0, so callers can divide by it.
int32_t gui_units_per_pixel() { return screen_metrics.scale > 0 ? screen_metrics.scale : 1; }

void mouse_update_clicks() {
  const int32_t units = gui_units_per_pixel();
  update_button(mouse_clicks.left, {draw_state.left_pressed, draw_state.left_held}, units);
  update_button(mouse_clicks.right, {draw_state.right_pressed, draw_state.right_held}, units);
  mouse_clicks.pointer_x = mouse_clicks.pointer_x_copy = draw_state.pointer_x.load() * units;
  mouse_clicks.pointer_y = mouse_clicks.pointer_y_copy = draw_state.pointer_y.load() * units;
}
