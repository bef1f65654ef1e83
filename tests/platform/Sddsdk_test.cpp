/*
 * Checks the screen layer against a host display kept in memory, which can hide modes, fail chosen
 * steps and lose its surfaces on demand. The usual path is set-up, lock, draw through
 * graphics_window.screen_buffer, unlock, swap, and then a look at the frame the display holds.
 * Set-up must come first, and the buffer pointer is there only between lock and unlock. The later
 * tests cover window clipping, frame hashes, PNG output and scripted input.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform_fixture.h"

namespace {

using host::null::DisplayStep;
using ScreenTest = PlatformTest;

TEST_F(ScreenTest, ModeSetUpFillsTheDrawingRecords) {
  // Width and height are passed as 0; the sizes checked below come from the mode.
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  auto mode = host::null::display_current_mode();
  EXPECT_EQ(mode.width, 640);
  EXPECT_EQ(mode.height, 480);
  EXPECT_TRUE(host::null::display_is_exclusive());
  EXPECT_EQ(graphics_window.screen_width, 640);
  EXPECT_EQ(graphics_window.screen_height, 480);
  EXPECT_EQ(graphics_window.pitch, 640);
  EXPECT_EQ(graphics_window.physical_height, 480);
  EXPECT_EQ(graphics_window.window_width, 640);
  EXPECT_EQ(graphics_window.window_height, 480);
  // Set-up alone gives no pointer to draw through; that takes a lock.
  EXPECT_EQ(graphics_window.screen_buffer, nullptr);
  EXPECT_EQ(draw_state.mode_index, MODE_640_480_8);
  uint32_t flags = current_screen()->flags.load();
  EXPECT_EQ(flags & (kSdkDeviceSetUp | kSdkSurfacesExist), kSdkDeviceSetUp | kSdkSurfacesExist);
  EXPECT_NE(current_screen()->system_surface, nullptr);
}

TEST_F(ScreenTest, ModeAvailabilityIsWorkedOutOnceAfterTheFirstSetUp) {
  EXPECT_EQ(KyVideoModeAvailable(MODE_640_400_8), 0u);  // no screen object yet
  // Hidden before the first set-up, because availability is worked out once and a later change
  // would not be seen.
  host::null::display_hide_mode(640, 400, 8);
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  EXPECT_EQ(KyVideoModeAvailable(MODE_640_480_8), 1u);
  EXPECT_EQ(KyVideoModeAvailable(MODE_640_400_8), 0u);
  EXPECT_EQ(KyVideoModeAvailable(2), 0u);   // 16-bit rows are never offered
  EXPECT_EQ(KyVideoModeAvailable(28), 0u);  // sentinel
  EXPECT_EQ(KyVideoModeAvailable(99), 0u);
  // the game's fallback: 640 x 400 when offered, else 640 x 480
  EXPECT_EQ(KyScreenSetupMode(MODE_640_400_8, 0, 0, nullptr, 1, 0), -1);
  EXPECT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
}

TEST_F(ScreenTest, Mode320x200NeedsTwoBuffers) {
  // A single buffer is refused for this mode, not quietly turned into two.
  EXPECT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 1, 0), -1);
  ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
  EXPECT_NE(current_screen()->back, nullptr);
  EXPECT_EQ(graphics_window.screen_width, 320);
}

TEST_F(ScreenTest, FailuresOfEachSetUpStep) {
  // One failing step, the number of buffers asked for, the expected result, and the flag bits that
  // must be set and clear afterwards. A mask of 0 checks nothing.
  struct Case {
    DisplayStep step;
    int buffers;
    int result;
    uint32_t flags_set, flags_clear;
  } cases[] = {
      {DisplayStep::open, 1, -1, 0, 0},
      {DisplayStep::exclusive, 1, -1, 0, 0},
      {DisplayStep::set_mode, 1, -1, 0, 0},
      {DisplayStep::primary, 1, -1, 0, 0},
      // no back buffer: the screen goes on single-buffered
      {DisplayStep::back_buffer, 2, 1, 0, kSdkBackBuffer},
      // no system-memory surface: drawing goes straight into the visible surface
      {DisplayStep::system_memory, 1, 1, kSdkDrawDirect, 0},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh platform, or the device and surfaces of the case before would still
    // be there.
    reset_platform();
    // the device's first mode set (when it is made) is not looked at
    host::null::display_fail(c.step, c.step == DisplayStep::set_mode ? 2 : 1);
    EXPECT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, c.buffers, 0), c.result)
        << int(c.step);
    uint32_t flags = current_screen()->flags.load();
    EXPECT_EQ(flags & c.flags_set, c.flags_set) << int(c.step);
    EXPECT_EQ(flags & c.flags_clear, 0u) << int(c.step);
    // Where set-up goes on without the failed part, a pixel must still travel through lock, unlock
    // and swap to the shown frame.
    if (c.result == 1) {
      ASSERT_EQ(KyScreenLock(), 1);
      graphics_window.screen_buffer[0] = 7;
      ASSERT_EQ(KyScreenUnlock(), 1);
      ASSERT_EQ(KyScreenSwap(), 1);
      EXPECT_EQ(host::null::display_frame()->pixels[0], 7);
    }
  }
}

TEST_F(ScreenTest, LockDrawUnlockSwapShowsTheFrame) {
  auto palette = test_palette();
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, palette.data(), 1, 0), 1);
  ASSERT_EQ(KyScreenLock(), 1);
  ASSERT_NE(graphics_window.screen_buffer, nullptr);
  EXPECT_EQ(graphics_window_origin(), graphics_window.screen_buffer);
  // Column 3 of row 5, offset 3203, which is looked up again in the shown frame.
  graphics_window.screen_buffer[5 * 640 + 3] = 200;
  EXPECT_EQ(KyScreenLock(), -1);  // the same thread cannot lock twice
  ASSERT_EQ(KyScreenUnlock(), 1);
  // Unlocking clears the pointer, so one kept from before must not be used afterwards.
  EXPECT_EQ(graphics_window.screen_buffer, nullptr);
  EXPECT_EQ(graphics_window_origin(), nullptr);
  uint32_t shown = host::null::display_frames_shown();
  ASSERT_EQ(KyScreenSwap(), 1);
  EXPECT_EQ(host::null::display_frames_shown(), shown + 1);
  const auto* frame = host::null::display_frame();
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->pixels[5 * 640 + 3], 200);
  // Palette components are shifted up by two bits for display, so the 6-bit maximum of 63 becomes
  // 252.
  EXPECT_EQ(frame->palette[200 * 3], uint8_t(palette[200 * 3] << 2));
  // the unlock left the way open for the next lock
  EXPECT_EQ(KyScreenLock(), 1);
  EXPECT_EQ(KyScreenUnlock(), 1);
  EXPECT_EQ(KyScreenUnlock(), 1);  // an unlock of an unlocked surface is harmless
}

TEST_F(ScreenTest, ClearFillsTheDrawingSurface) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  ASSERT_EQ(KyScreenClear(9), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  const auto* frame = host::null::display_frame();
  // All 307200 pixels must have the colour, so a row missed at either end would show.
  EXPECT_EQ(std::count(frame->pixels.begin(), frame->pixels.end(), 9), 640 * 480);
}

TEST_F(ScreenTest, DoubleBufferedSwapFlips) {
  ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
  // A third colour goes on past the two buffers, so a swap that showed an older picture would be
  // caught. The last pixel, 63999, shows that the fill reached the end.
  for (uint8_t colour : {1, 2, 3}) {
    ASSERT_EQ(KyScreenClear(colour), 1);
    ASSERT_EQ(KyScreenSwap(), 1);
    EXPECT_EQ(host::null::display_frame()->pixels[320 * 200 - 1], colour);
  }
}

TEST_F(ScreenTest, LostSurfacesAreRestoredAndTheOperationFails) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  host::null::display_lose_surfaces();
  // The failed lock restores the surfaces on its way out, so the caller only has to try again.
  EXPECT_EQ(KyScreenLock(), -1);
  EXPECT_FALSE(host::display_surfaces_lost());
  ASSERT_EQ(KyScreenLock(), 1);
  // Lost while locked: the unlock must still clear the lock counter, or the next lock would be
  // refused as a second one.
  host::null::display_lose_surfaces();
  EXPECT_EQ(KyScreenUnlock(), 1);  // counted as done
  EXPECT_EQ(KyScreenLock(), 1);    // and the counter was cleared
  EXPECT_EQ(KyScreenUnlock(), 1);
  host::null::display_lose_surfaces();
  // A swap fails once in the same way and works on the next call.
  EXPECT_EQ(KyScreenSwap(), -1);
  EXPECT_EQ(KyScreenSwap(), 1);
  host::null::display_lose_surfaces();
  EXPECT_EQ(KyScreenClear(0), -1);
}

TEST_F(ScreenTest, WithoutAScreenObjectEverythingRefuses) {
  EXPECT_EQ(KyScreenLock(), -1);
  EXPECT_EQ(KyScreenUnlock(), -1);
  EXPECT_EQ(KyScreenSwap(), -1);
  EXPECT_EQ(KyScreenClear(0), -1);
  EXPECT_EQ(KyScreenReset(), -1);
  EXPECT_EQ(KyScreenWaitVbl(), -1);
  EXPECT_EQ(KyScreenFindVideoModes(), -1);
  // Mode 0 and mode 40 are refused as well, so neither call creates a usable screen.
  EXPECT_EQ(KyScreenSetupMode(0, 0, 0, nullptr, 1, 0), -1);
  EXPECT_EQ(KyScreenSetupMode(40, 0, 0, nullptr, 1, 0), -1);
}

TEST_F(ScreenTest, ResetReleasesTheDisplay) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  // A 640-wide mode only gives up exclusive use here; the 320-wide one below also closes the
  // device.
  EXPECT_EQ(KyScreenReset(), 1);
  EXPECT_FALSE(host::null::display_is_exclusive());
  EXPECT_EQ(KyScreenLock(), -1);
  EXPECT_EQ(KyScreenReset(), -1);  // nothing left to release
  ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
  EXPECT_EQ(KyScreenReset(), 1);
  EXPECT_FALSE(host::null::display_is_open());  // a 320-wide mode gives up the device too
}

TEST_F(ScreenTest, Emulated320x200IsShownDoubledInTheMiddleBand) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  // Fills the full-size surface with 1, so that the 0 expected outside the band cannot come from
  // there.
  ASSERT_EQ(KyScreenClear(1), 1);
  // Doubling turns 320 by 200 into 640 by 400. In 480 rows that leaves (480 - 400) / 2 = 40 above
  // and below, so the band is rows 40 to 439.
  current_screen()->emulate_320x200(1);
  EXPECT_EQ(graphics_window.screen_width, 320);
  ASSERT_EQ(KyScreenLock(), 1);
  for (int y = 0; y < 200; ++y)
    std::memset(graphics_window.screen_buffer + y * graphics_window.pitch, 5, 320);
  ASSERT_EQ(KyScreenUnlock(), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  const auto& px = host::null::display_frame()->pixels;
  EXPECT_EQ(px[39 * 640 + 0], 0);  // the primary's own black outside the band
  EXPECT_EQ(px[40 * 640 + 0], 5);
  EXPECT_EQ(px[439 * 640 + 639], 5);
  EXPECT_EQ(px[440 * 640 + 0], 0);
  current_screen()->emulate_320x200(0);
  EXPECT_EQ(graphics_window.screen_width, 640);
}

// The rectangle as given, the window expected after clipping, and the expected origin. The origin
// is y * 640 + x of the corner as given, before any clipping.
struct WindowCase {
  int32_t x, y, w, h;
  int32_t wx, wy, ww, wh;
  // Needs 64 bits: the last case gives INT32_MAX * 641, far beyond 32 bits.
  int64_t origin;
};

TEST(GraphicsWindowTest, ClipsToTheScreenAndKeepsTheGivenOrigin) {
  graphics_window = GraphicsWindow{};
  // Pitch and physical height are the limits for clipping. The screen sizes stay 0 here and play
  // no part.
  graphics_window.pitch = 640;
  graphics_window.physical_height = 480;
  // At (-30, -10) a 100 by 50 window loses 30 columns and 10 rows and becomes 70 by 40 at (0, 0),
  // while its origin stays at -10 * 640 - 30 = -6430. Drawing coordinates thus still count from
  // the corner the caller gave.
  WindowCase cases[] = {
      {10, 20, 100, 50, 10, 20, 100, 50, 20 * 640 + 10},
      {110, 70, -100, -50, 10, 20, 100, 50, 70 * 640 + 110},  // negative size: other side
      {-30, -10, 100, 50, 0, 0, 70, 40, -10 * 640 - 30},
      {600, 450, 100, 100, 600, 450, 40, 30, 450 * 640 + 600},
      {700, 10, 50, 50, 640, 10, 0, 50, 10 * 640 + 700},  // wholly off: width 0
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 640, 480, 0, 0,
       int64_t(INT32_MAX) * 640 + INT32_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KySetGraphicsWindow(c.x, c.y, c.w, c.h), 1);
    EXPECT_EQ(graphics_window.window_x, c.wx) << c.x;
    EXPECT_EQ(graphics_window.window_y, c.wy) << c.x;
    EXPECT_EQ(graphics_window.window_width, c.ww) << c.x;
    EXPECT_EQ(graphics_window.window_height, c.wh) << c.x;
    EXPECT_EQ(graphics_window.window_origin, c.origin) << c.x;
  }
  graphics_window = GraphicsWindow{};
}

}  // namespace

namespace {

TEST_F(ScreenTest, FramesHashByWhatTheyLookLikeAndWriteAsPng) {
  auto palette = test_palette();
  ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, palette.data(), 2, 0), 1);
  ASSERT_EQ(KyScreenClear(4), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  // A copy, since the display goes on to show other frames.
  host::null::Frame first = *host::null::display_frame();
  ASSERT_EQ(KyScreenClear(4), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  // Drawn anew and swapped again, yet the hash is equal, so it depends on the picture and not on
  // which frame it is.
  EXPECT_EQ(host::null::frame_hash(*host::null::display_frame()), host::null::frame_hash(first));
  // One bit changes in the colour that fills the screen. The pixel values stay the same, so only a
  // hash that takes in the palette can differ.
  palette[4 * 3] ^= 1;
  ASSERT_EQ(KyPaletteSet(palette.data()), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  EXPECT_NE(host::null::frame_hash(*host::null::display_frame()), host::null::frame_hash(first));

  // The process number keeps test runs at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("gh_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / "frame.png").string();
  ASSERT_TRUE(host::null::frame_write_png(first, path));
  std::ifstream png(path, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  // Compared with an explicit length of 8, the size of the PNG signature.
  EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The directory "no" was never made, so the file can't be opened and the writer must report it.
  EXPECT_FALSE(host::null::frame_write_png(first, (dir / "no" / "such.png").string()));
  std::filesystem::remove_all(dir);
}

TEST_F(ScreenTest, ScriptedInputArrivesWithItsFrame) {
  ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  // Two frames ahead: the key must still be up after the first swap and down after the second.
  uint32_t next = host::null::display_frames_shown() + 2;
  host::null::input_script(next, host::null::key_message(57, false, false));
  ASSERT_EQ(KyScreenSwap(), 1);
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(keyboard_state.key_down[57].load(), 0);
  ASSERT_EQ(KyScreenSwap(), 1);
  ASSERT_TRUE(host::null::window_wait_idle());
  EXPECT_EQ(keyboard_state.key_down[57].load(), 1);
}

}  // namespace
