/*
 * Drives the mouse pointer by calls and window messages, and checks both the shared state and the
 * pixels shown. The fixture encodes three sprites, sets a 640 x 480 mode and leaves setting up the
 * pointer to each test. Messages are taken by a window thread, which updates draw_state, and the
 * frame swap draws the pointer into what is displayed. A test therefore sends, settles and only
 * then reads positions; it finds the pointer in a frame by searching for its sprite's colour.
 */
#include <cstring>
#include <thread>

#include "platform_fixture.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

class PointerTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    files_ = datakit::encode_sprite_set({datakit::id_sprite(1, 16, 16), datakit::id_sprite(2, 8, 4),
                                         datakit::id_sprite(3, 65, 10)});
    // The sprite pointers lead into files_, so it must stay unchanged while they are in use. The
    // setup takes the three sprites as a half-open range, first to first + 3.
    auto* first = reinterpret_cast<const Sprite*>(files_.tab.data());
    KySpriteSetup(first, first + 3, files_.dat.data(), files_.dat.size());
    arrow = first;
    small = first + 1;
    too_wide = first + 2;
    ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  }

  void send(uint32_t message, int x, int y) {
    host::null::window_send(host::null::mouse_message(message, x, y));
  }
  // Messages are handled on another thread; reading draw_state before this wait could still see
  // the old values.
  void settle() { ASSERT_TRUE(host::null::window_wait_idle()); }

  // Pixels of the colour in the last frame shown, and their bounding box.
  struct Found {
    // The box starts inside out, so the first matching pixel sets all four sides; with no match it
    // stays so and count is 0.
    int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  static Found find(uint8_t colour, const std::vector<uint8_t>& px, int width) {
    Found f;
    for (size_t i = 0; i < px.size(); ++i)
      if (px[i] == colour) {
        int x = int(i % width), y = int(i / width);
        ++f.count;
        f.left = std::min(f.left, x);
        f.top = std::min(f.top, y);
        f.right = std::max(f.right, x);
        f.bottom = std::max(f.bottom, y);
      }
    return f;
  }

  datakit::SpriteSetFiles files_;
  const Sprite* arrow = nullptr;
  const Sprite* small = nullptr;
  const Sprite* too_wide = nullptr;
};

TEST_F(PointerTest, DisabledUntilSetUp) {
  EXPECT_EQ(KyMouseIsInstalled(), -1);
  EXPECT_EQ(KyMouseSetPosition(1, 1), -1);
  EXPECT_EQ(KyMouseSetSprite(arrow), -1);
  EXPECT_EQ(KyMouseRemove(), -1);
  ASSERT_EQ(KyMouseSetup(arrow), 1);
  EXPECT_EQ(KyMouseIsInstalled(), 1);
  EXPECT_EQ(draw_state.pointer_x.load(), 320);
  EXPECT_EQ(draw_state.pointer_y.load(), 240);
  EXPECT_EQ(KyMouseRemove(), 1);
  EXPECT_EQ(KyMouseIsInstalled(), -1);
}

TEST_F(PointerTest, DrawnIntoEachFrameAndTakenOutAgain) {
  ASSERT_EQ(KyMouseSetup(arrow), 1);
  ASSERT_EQ(KyMouseSetHotspot(4, 2), 1);
  ASSERT_EQ(KyScreenClear(0), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  auto f = find(datakit::id_colour(1), host::null::display_frame()->pixels, 640);
  EXPECT_EQ(f.count, 16 * 16 - 15);  // the cut corner shows the frame through
  // The hotspot lies on the pointer's position, so the sprite starts at (320 - 4, 240 - 2) = (316,
  // 238).
  EXPECT_EQ(f.left, 320 - 4);
  EXPECT_EQ(f.top, 240 - 2);
  EXPECT_EQ(f.right, 320 - 4 + 15);
  // the drawing surface itself is clean again
  ASSERT_EQ(KyScreenLock(), 1);
  std::vector<uint8_t> drawn(graphics_window.screen_buffer, graphics_window.screen_buffer + 640 * 480);
  ASSERT_EQ(KyScreenUnlock(), 1);
  EXPECT_EQ(find(datakit::id_colour(1), drawn, 640).count, 0);
}

TEST_F(PointerTest, PositionsAreClampedToTheArea) {
  ASSERT_EQ(KyMouseSetup(small), 1);
  EXPECT_EQ(KyMouseSetPosition(5000, -20), 1);
  EXPECT_EQ(draw_state.pointer_x.load(), 639);
  EXPECT_EQ(draw_state.pointer_y.load(), 0);
  // The area covers x 100 to 119 and y 50 to 59, so (0, 1000) ends at (100, 59).
  ASSERT_EQ(KyMouseSetArea(100, 50, 20, 10), 1);
  EXPECT_EQ(KyMouseSetPosition(0, 1000), 1);
  EXPECT_EQ(draw_state.pointer_x.load(), 100);
  EXPECT_EQ(draw_state.pointer_y.load(), 59);
}

TEST_F(PointerTest, OversizedSpritesAreRefusedAndHotspotsClamped) {
  ASSERT_EQ(KyMouseSetup(small), 1);
  EXPECT_EQ(KyMouseSetSprite(too_wide), -1);
  EXPECT_EQ(graphics_window.pointer_sprite, small);
  // The arrow is 16 x 16, so its hotspot runs from 0 to 15: 40 becomes 15 and -3 becomes 0.
  EXPECT_EQ(KyMouseSetSpriteAndHotspot(arrow, 40, -3), 1);
  int32_t hx, hy;
  KyMouseGetHotspot(&hx, &hy);
  EXPECT_EQ(hx, 15);
  EXPECT_EQ(hy, 0);
  EXPECT_EQ(KyMouseSetHotspot(3, 99), 1);
  KyMouseGetHotspot(&hx, &hy);
  EXPECT_EQ(hx, 3);
  EXPECT_EQ(hy, 15);
  // Unlike a refused sprite change, a refused setup leaves no pointer installed, even though one
  // was before.
  EXPECT_EQ(KyMouseSetup(too_wide), -1);
  EXPECT_EQ(KyMouseIsInstalled(), -1);
}

TEST_F(PointerTest, NoSurfaceLeavesThePointerWithoutASprite) {
  // Setup succeeds even when its surface cannot be made; the pointer then has no sprite and the
  // swap draws none.
  host::null::display_fail(host::null::DisplayStep::offscreen);
  EXPECT_EQ(KyMouseSetup(arrow), 1);
  EXPECT_EQ(graphics_window.pointer_sprite, nullptr);
  ASSERT_EQ(KyScreenSwap(), 1);
  EXPECT_EQ(find(datakit::id_colour(1), host::null::display_frame()->pixels, 640).count, 0);
}

TEST_F(PointerTest, RelativeMotionAndWarpsAtTheEdges) {
  ASSERT_EQ(KyMouseSetup(small), 1);
  host::null::input_set_clip(host::CursorRect{0, 0, 639, 479});
  send(host::kMsgMouseMove, 300, 200);  // the first motion only sets the base
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 320);
  EXPECT_EQ(draw_state.pointer_y.load(), 240);
  send(host::kMsgMouseMove, 310, 195);
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 330);
  EXPECT_EQ(draw_state.pointer_y.load(), 235);
  EXPECT_EQ(host::null::input_warps(), 0u);
  // Up by 195 - 20 = 175, from 235 to 60. The warp goes to the clip's centre: 639 / 2 = 319 and
  // 479 / 2 = 239.
  send(host::kMsgMouseMove, 310, 20);  // near the top edge: back to the centre
  settle();
  EXPECT_EQ(draw_state.pointer_y.load(), 60);
  EXPECT_EQ(host::null::input_warps(), 1u);
  int32_t wx, wy;
  host::null::input_last_warp(wx, wy);
  EXPECT_EQ(wx, 319);
  EXPECT_EQ(wy, 239);
  // First +2, -12 and then -2, +12, which sum to nothing. Measured from the centre, the first
  // would have been -7, -231.
  send(host::kMsgMouseMove, 312, 8);  // made before the warp was taken: from the edge,
  send(host::kMsgMouseMove, 310, 20);  // so these two cancel instead of leaping
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 330);
  EXPECT_EQ(draw_state.pointer_y.load(), 60);
  EXPECT_EQ(host::null::input_warps(), 1u);
  send(host::kMsgMouseMove, 309, 239);  // relative to the centre now
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 320);
  EXPECT_EQ(draw_state.pointer_y.load(), 60);
  // The steps are 40 - 309 = -269, 100 - 40 = +60, nothing for the warp, then +10: 320 - 269 + 60
  // + 10 = 121.
  send(host::kMsgMouseMove, 40, 239);   // near the left edge: a warp
  send(host::kMsgMouseMove, 100, 239);  // away from the edge before the warp was taken
  send(host::kMsgMouseMove, 319, 239);  // the warp itself
  send(host::kMsgMouseMove, 329, 239);  // after it
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 121);
  EXPECT_EQ(draw_state.pointer_y.load(), 60);
  EXPECT_EQ(host::null::input_warps(), 2u);
  // without a clip rectangle the coordinates are the difference
  host::null::input_set_clip(std::nullopt);
  send(host::kMsgMouseMove, -29, 5);
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 92);
  EXPECT_EQ(draw_state.pointer_y.load(), 65);
}

// A mode change moves the cursor's coordinates (a 640 x 400 mode letterboxed in the
// window starts 40 rows down): the cursor keeps its place about the clip's centre.
TEST_F(PointerTest, AModeChangeKeepsTheCursorsPlaceAboutTheClipsCentre) {
  ASSERT_EQ(KyMouseSetup(small), 1);
  host::null::input_set_clip(host::CursorRect{0, 0, 639, 479});
  send(host::kMsgMouseMove, 300, 200);
  settle();
  ASSERT_EQ(KyScreenSetupMode(MODE_640_400_8, 0, 0, nullptr, 1, 0), 1);
  // The centre moves from (319, 239) to (319, 199), so the base (300, 200) becomes (300, 160) and
  // the next message counts from there.
  host::null::input_set_clip(host::CursorRect{0, 0, 639, 399});
  EXPECT_EQ(draw_state.pointer_y.load(), 200);  // centred by the mode change
  send(host::kMsgMouseMove, 310, 150);           // 10 right and 10 up of the same place
  settle();
  EXPECT_EQ(draw_state.pointer_x.load(), 330);
  EXPECT_EQ(draw_state.pointer_y.load(), 190);
}

TEST_F(PointerTest, ButtonLatches) {
  ASSERT_EQ(KyMouseSetup(small), 1);
  // This test sets no clip, and each message's coordinates are added to the position, button
  // messages included: 320 + 10 = 330 at the press, then 330 + 5 + 1 = 336 at the release. The
  // second press leaves the first one's place standing.
  send(host::kMsgMouseMove, 10, 0);
  send(host::kMsgLButtonDown, 0, 0);
  send(host::kMsgMouseMove, 5, 5);
  send(host::kMsgLButtonDblClk, 0, 0);  // a second press without a release
  settle();
  EXPECT_EQ(draw_state.left_pressed.load(), 1);
  EXPECT_EQ(draw_state.left_held.load(), 1);
  EXPECT_EQ(draw_state.press_x.load(), 330);
  EXPECT_EQ(draw_state.press_y.load(), 240);
  send(host::kMsgLButtonUp, 1, 1);
  settle();
  EXPECT_EQ(draw_state.left_held.load(), 0);
  EXPECT_EQ(draw_state.left_released.load(), 1);
  EXPECT_EQ(draw_state.release_x.load(), 336);
  EXPECT_EQ(draw_state.release_y.load(), 246);
  send(host::kMsgRButtonDown, 0, 0);
  send(host::kMsgMButtonDown, 0, 0);
  send(host::kMsgMButtonUp, 0, 0);
  settle();
  // Pressed and released are latches that outlast the event, while held is the present state: the
  // middle button keeps both latches after its release, with held back at 0.
  EXPECT_EQ(draw_state.right_pressed.load(), 1);
  EXPECT_EQ(draw_state.right_held.load(), 1);
  EXPECT_EQ(draw_state.middle_pressed.load(), 1);
  EXPECT_EQ(draw_state.middle_released.load(), 1);
  EXPECT_EQ(draw_state.middle_held.load(), 0);
}

TEST_F(PointerTest, MovedByTheWindowThreadWhileTheGameSwaps) {
  ASSERT_EQ(KyMouseSetup(arrow), 1);
  // The clip is far wider than the motion, so no message comes near an edge and no warp disturbs
  // the sum.
  host::null::input_set_clip(host::CursorRect{-100000, -100000, 100000, 100000});
  std::thread mover([this] {
    for (int i = 1; i <= 300; ++i) send(host::kMsgMouseMove, (i % 7) - 3 + i / 10, (i % 5) - 2);
  });
  for (int frame = 0; frame < 60; ++frame) {
    ASSERT_EQ(KyScreenLock(), 1);
    std::memset(graphics_window.screen_buffer, frame % 3, 640 * 480);
    ASSERT_EQ(KyScreenUnlock(), 1);
    ASSERT_EQ(KyScreenSwap(), 1);
  }
  mover.join();
  settle();
  ASSERT_EQ(KyScreenClear(0), 1);
  ASSERT_EQ(KyScreenSwap(), 1);
  int32_t px, py;
  pointer_position(&px, &py);
  EXPECT_EQ(px, draw_state.pointer_x.load());
  auto f = find(datakit::id_colour(1), host::null::display_frame()->pixels, 640);
  EXPECT_EQ(f.count, 16 * 16 - 15);  // one pointer, whole, where it is
  EXPECT_EQ(f.right, px + 15);
  EXPECT_EQ(f.bottom, py + 15);
  // No move is lost to a swap: the last message is (33, -2), from the first at (-2, -1),
  // which only set the base.
  EXPECT_EQ(px, 320 + 33 + 2);
  EXPECT_EQ(py, 240 - 2 + 1);
}

TEST_F(PointerTest, AModeChangeKeepsTheSpriteAndCentresIt) {
  ASSERT_EQ(KyMouseSetup(arrow), 1);
  ASSERT_EQ(KyMouseSetSpriteAndHotspot(small, 2, 1), 1);
  // The sprite and hotspot in use are carried over, not the sprite given at setup; the position
  // and its limits follow the new mode, hence (160, 100) and 319.
  ASSERT_EQ(KyScreenSetupMode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
  EXPECT_EQ(graphics_window.pointer_sprite, small);
  EXPECT_EQ(draw_state.pointer_x.load(), 160);
  EXPECT_EQ(draw_state.pointer_y.load(), 100);
  int32_t hx, hy;
  KyMouseGetHotspot(&hx, &hy);
  EXPECT_EQ(hx, 2);
  EXPECT_EQ(hy, 1);
  EXPECT_EQ(KyMouseSetPosition(1000, 1000), 1);
  EXPECT_EQ(draw_state.pointer_x.load(), 319);
}

}  // namespace
