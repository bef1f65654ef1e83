#pragma once
// Puts the platform library and the in-memory host back to their start state
// around each test.
#include <gtest/gtest.h>

#include "host/null/display_null.h"
#include "host/null/input_null.h"
#include "host/null/window_null.h"
#include "platform/Kyerror.h"
#include "platform/Kykeybd.h"
#include "platform/Kymouse.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"

inline void reset_platform() {
  pointer_reset();
  KyReleaseWindow();
  keyboard_reset();
  sprite_forget_all();
  KyPaletteFadeStop();
  screen_forget_video_modes();
  error_log_reset();  // the game's entry opens it for the rest of the process
  host::null::display_reset();
  host::null::window_reset();
  host::null::input_reset();
  quit_word.store(0);
  graphics_window = GraphicsWindow{};
  draw_state.pointer_area_width = draw_state.pointer_area_height = 0;
  draw_state.draw_flags = 0;
  draw_state.mode_index = 0;
  draw_state.line_colour = 0;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_platform(); }
  void TearDown() override { reset_platform(); }
};

// A palette whose entry i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
inline std::array<uint8_t, 768> test_palette() {
  std::array<uint8_t, 768> p{};
  for (int i = 0; i < 256; ++i) {
    p[i * 3] = uint8_t(i & 63);
    p[i * 3 + 1] = uint8_t((i >> 2) & 63);
    p[i * 3 + 2] = uint8_t(63 - (i & 63));
  }
  return p;
}
