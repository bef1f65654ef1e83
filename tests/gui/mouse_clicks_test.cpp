/*
 * Feeds scripted presses and releases into the platform's mouse fields and checks the clicks that
 * mouse_update_clicks makes of them. An update takes the waiting edges into mouse_clicks, where
 * they last until the next one, so results must be read straight after a tick. The last test sets
 * the press flag from a second thread.
 */
#include <atomic>
#include <thread>

#include "menu_fixture.h"

namespace {

class ClickTest : public MenuTest {
 protected:
  // Runs the edges only.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) mouse_update_clicks();
  }
};

TEST_F(ClickTest, DoubleClickNeedsTheSecondPressWithinFourFrames) {
  struct Case {
    int frames_between, second_hold;
    bool double_click;
  };
  const Case cases[] = {{4, 1, true}, {5, 1, false}, {0, 1, true}, {4, 40, true}, {3, 200, true}};
  for (const Case& c : cases) {
    // Otherwise the previous case's last click could count as the first of this pair.
    mouse_clicks = MouseClicks{};
    mouse.press(10, 10);
    tick();
    mouse.release(12, 14);
    tick();  // the release frame
    ASSERT_TRUE(mouse_clicks.left.released);
    tick(c.frames_between);
    mouse.press(10, 10);
    tick(c.second_hold);
    // The double click is placed where the second release happens, not at its press.
    mouse.release(30, 40);
    tick();
    EXPECT_TRUE(mouse_clicks.left.released);
    EXPECT_EQ(bool(mouse_clicks.left.double_clicked), c.double_click) << c.frames_between << " " << c.second_hold;
    if (c.double_click) {
      EXPECT_EQ(mouse_clicks.left.double_x, 30);
      EXPECT_EQ(mouse_clicks.left.double_y, 40);
    }
  }
}

TEST_F(ClickTest, PressAndReleaseInOneFrameGiveBothEdges) {
  screen_metrics.scale = 2;
  mouse.press(10, 20, true);
  mouse.release(11, 21, true);
  tick();
  EXPECT_EQ(mouse_clicks.right.clicked, 1);
  EXPECT_EQ(mouse_clicks.right.released, 1);
  EXPECT_EQ(mouse_clicks.right.held, 0);
  EXPECT_EQ(mouse_clicks.right.press_x, 20);
  EXPECT_EQ(mouse_clicks.right.release_y, 42);
  EXPECT_EQ(mouse_clicks.pointer_x, 22);
  tick();
  EXPECT_EQ(mouse_clicks.right.clicked, 0);
  EXPECT_EQ(mouse_clicks.right.released, 0);
}

TEST_F(ClickTest, PressesFromAnotherThreadAreNeverLost) {
  constexpr int kPresses = 20000;
  std::atomic<int> taken{0};
  std::atomic<bool> done{false};
  std::thread window([&] {
    for (int i = 0; i < kPresses; ++i) {
      while (draw_state.left_pressed.load()) std::this_thread::yield();  // one press per flag
      draw_state.left_pressed.store(1);
    }
    done = true;
  });
  // The flag is read after done: the last press may still be waiting when done is set, and reading
  // them the other way round could miss it.
  while (!done || draw_state.left_pressed.load()) {
    mouse_update_clicks();
    taken += mouse_clicks.left.clicked;
  }
  window.join();
  EXPECT_EQ(taken.load(), kPresses);
}

}  // namespace
