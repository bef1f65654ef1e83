// Sets up mode 13 on the real back end, shows a pattern through a palette, closes
// the window as the user would and shuts down.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/sdl/sdl_testing.h"
#include "kernel/SETUP.h"
#include "platform/Kypal.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"

// The video system's probe of the desktop bus, made when no display answers, keeps a
// buffer of the bus library's to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using Clock = std::chrono::steady_clock;

template <typename Pred>
bool wait_for(Pred done, std::chrono::milliseconds limit) {
  auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(DisplaySmoke, ModeFramePaletteCloseAndShutDown) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto start = Clock::now();
  uint8_t palette[768] = {};
  palette[1 * 3] = 63;      // 1: red
  palette[2 * 3 + 2] = 63;  // 2: blue
  ASSERT_EQ(set_screen_mode(MODE_640_480_8, 640, 480, palette, 1, 0), 1);
  EXPECT_EQ(KyAppIsActive(), 1);
  EXPECT_EQ(KyAppIsRunning(), 1);

  ASSERT_EQ(KyScreenLock(), 1);
  for (int y = 0; y < 480; ++y)
    std::memset(graphics_window.screen_buffer + y * graphics_window.pitch, y < 240 ? 1 : 2, 640);
  ASSERT_EQ(KyScreenUnlock(), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  ASSERT_TRUE(wait_for([] { return host::sdl::rendered_frame().corner == 0xFFFC0000u; },
                       std::chrono::seconds(5)));
  auto frame = host::sdl::rendered_frame();
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 480);
  EXPECT_EQ(frame.centre, 0xFF0000FCu);

  // a new palette is shown without a swap
  palette[1 * 3] = 0;
  palette[1 * 3 + 1] = 63;
  ASSERT_EQ(KyPaletteSet(palette), 1);
  EXPECT_TRUE(wait_for([] { return host::sdl::rendered_frame().corner == 0xFF00FC00u; },
                       std::chrono::seconds(5)));

  host::sdl::push_close_request();
  EXPECT_TRUE(wait_for([] { return KyAppIsRunning() == 0; }, std::chrono::seconds(5)));
  KyScreenReset();
  KyReleaseWindow();
  EXPECT_EQ(current_window(), nullptr);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// With no display to reach (no X server at the named display, no Wayland session, no
// console), the video system would fall back on its off-screen driver and the game would
// play to a black screen: the screen set-up fails instead.
TEST(DisplaySmoke, NoReachableDisplayFailsInsteadOfDrawingOffScreen) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":250", 1);  // no server
  uint8_t palette[768] = {};
  EXPECT_NE(set_screen_mode(MODE_640_480_8, 640, 480, palette, 1, 0), 1);
  KyReleaseWindow();
}

}  // namespace
