#pragma once
// A test-only menu table (one menu of every button kind, a dialog and a panel-set
// menu), scripted mouse input per frame through the platform's input fields, and
// callbacks that count their calls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "gui/NEWGUI.h"
#include "gui/mouse_clicks.h"
#include "gui/tooltips.h"
#include "host/input.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/program_state.h"
#include "platform/Kykeybd.h"
#include "platform/Sddsdk.h"

inline std::map<int, int>& callback_calls() {
  static std::map<int, int> calls;
  return calls;
}
inline void count_left(Button& b) { ++callback_calls()[b.id]; }
inline void count_right(Button& b) { ++callback_calls()[-1000 - b.id]; }

struct TestMenuValues {
  uint8_t cycle = 0;
  uint8_t toggles[2] = {1, 0};
  int32_t bar = 50;
  char field[15] = "old";
  uint8_t tabs[4] = {0, 1, 0, 0};
};
inline TestMenuValues test_values;

inline ButtonInit row(uint8_t kind, int32_t id, int16_t x, int16_t y, uint16_t w, uint16_t h, void* content = nullptr,
                      int16_t max = 0, uint8_t closes = 0) {
  ButtonInit b{};
  b.kind = kind;
  b.id = id;
  b.closes_menu = closes;
  b.left_click = count_left;
  b.right_click = count_right;
  b.x = b.hit_x = x;
  b.y = b.hit_y = y;
  b.width = w;
  b.height = h;
  b.tooltip = kNoTooltip;
  b.content = content;
  b.max = max;
  return b;
}
inline ButtonInit end_row() {
  ButtonInit b{};
  b.kind = kButtonListEnd;
  return b;
}

// Type 20: every kind at (100, 100); type 10: a dialog; type 2: a panel menu; type 1:
// the main panel with the four tabs (ids 1 to 4, index: the type each tab opens).
struct TestMenus {
  ButtonInit kinds[9];
  ButtonInit dialog[2];
  ButtonInit panel[2];
  ButtonInit main_panel[5];
  MenuDefinition defs[4];
  TestMenus() {
    TestMenuValues& v = test_values;
    kinds[0] = row(kButtonNormal, 101, 0, 0, 40, 20);
    kinds[1] = row(kButtonRepeat, 102, 50, 0, 40, 20);
    kinds[2] = row(kButtonCycle, 103, 100, 0, 40, 20, &v.cycle, 4);
    kinds[3] = row(kButtonToggle, 104, 150, 0, 40, 20, &v.toggles[0]);
    kinds[4] = row(kButtonToggle, 105, 200, 0, 40, 20, &v.toggles[1]);
    kinds[5] = row(kButtonBar, 106, 0, 40, 200, 20, &v.bar, 100);
    kinds[6] = row(kButtonTextField, kSaveNameFieldId, 0, 80, 150, 20, v.field, 15);
    kinds[7] = row(kButtonHold, 107, 0, 120, 40, 20);
    kinds[8] = end_row();
    dialog[0] = row(kButtonNormal, 201, 10, 10, 40, 20, nullptr, 0, 1);
    dialog[1] = end_row();
    panel[0] = row(kButtonNormal, 8, 10, 10, 40, 20);
    panel[1] = end_row();
    for (int t = 0; t < 4; ++t) {
      main_panel[t] = row(kButtonToggle, t + 1, int16_t(30 * t), 0, 28, 34, &v.tabs[t]);
      main_panel[t].index = uint16_t(t == 0 ? 7 : t + 1);
      main_panel[t].draw = [](Button&) {};
    }
    main_panel[4] = end_row();
    defs[0] = {20, 1, kinds, 100, 100, 300, 200, nullptr, nullptr, 0, 0};
    defs[1] = {10, 4, dialog, 300, 300, 100, 60, nullptr, nullptr, 1, 0};
    defs[2] = {2, 1, panel, 0, 200, 140, 100, nullptr, nullptr, 0, 1};
    defs[3] = {1, 1, main_panel, 0, 0, 140, 40, nullptr, nullptr, 0, 1};
    std::fill(std::begin(menu_list), std::end(menu_list), nullptr);
    for (MenuDefinition& d : defs) menu_list[d.type] = &d;
  }
  ~TestMenus() { std::fill(std::begin(menu_list), std::end(menu_list), nullptr); }
};

// Sets the platform's mouse fields as the window thread would.
struct ScriptedMouse {
  void move(int x, int y) {
    draw_state.pointer_x = x;
    draw_state.pointer_y = y;
  }
  void press(int x, int y, bool right = false) {
    move(x, y);
    draw_state.press_x = x;
    draw_state.press_y = y;
    (right ? draw_state.right_pressed : draw_state.left_pressed) = 1;
    (right ? draw_state.right_held : draw_state.left_held) = 1;
  }
  void release(int x, int y, bool right = false) {
    move(x, y);
    draw_state.release_x = x;
    draw_state.release_y = y;
    (right ? draw_state.right_held : draw_state.left_held) = 0;
  }
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_values = TestMenuValues{};
    callback_calls().clear();
    std::memset(&game, 0, sizeof game);
    game.header.flags12 |= kSidePanelShown;  // side panel shown
    local_player_number = 0;
    game.players[0].view_width = 640;
    game.players[0].view_height = 400;
    screen_metrics = {640, 400, 1, 16, 16};
    mouse_clicks = MouseClicks{};
    keyboard_reset();
    for (auto* f : {&draw_state.left_pressed, &draw_state.right_pressed, &draw_state.left_held, &draw_state.right_held})
      *f = 0;
    draw_state.mode_index = MODE_640_400_8;  // the play's 640 x 400 picture, no 40-line offset
    reset_gui_state();
  }
  void TearDown() override { reset_gui_state(); }
  // One frame: the mouse edges, the GUI's input, the drawing.
  int frame() {
    mouse_update_clicks();
    int taken = handle_gui_input(0);
    draw_gui();
    return taken;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void click(int x, int y) {
    mouse.press(x, y);
    frame();
    mouse.release(x, y);
    frame();
  }
  Button* button(int id) {
    for (Button& b : gui.buttons)
      if ((b.flags & kButtonInUse) && b.id == id) return &b;
    return nullptr;
  }
  // A key pressed and let go as the window passes them on, both before the frame.
  void key(uint8_t scan) {
    keyboard_decode(uint32_t(host::key_lparam(scan, false, false)));
    keyboard_decode(uint32_t(host::key_lparam(scan, false, true)));
    frame();
  }
  TestMenus menus;
  ScriptedMouse mouse;
};
