// Injected frames (set-1 keys, mouse edges, pointer) to the local packet.
#include "kernel/local_input.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gui/NEWGUI.h"
#include "host/input.h"
#include "gui/gui_fixture.h"
#include "gui/text_output.h"
#include "gui/mouse_clicks.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "core/key_bindings.h"
#include "kernel/level_start.h"
#include "kernel/player_actions.h"
#include "core/settings.h"
#include "kernel_fixture.h"
#include "platform/Kykeybd.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "support/packed_value.h"

namespace {

class LocalInput : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    game_kind = kGameKindOnePlayer;
    settings = default_settings(6, 16);
    init_key_name_table();
    keyboard_reset();
    mouse_clicks = MouseClicks{};
    mouse_clicks.pointer_x = 320;
    draw_state.pointer_y.store(200);
    screen_metrics = {640, 400, 1, 16, 16};
    reset_gui_state();
    reset_local_input();
    me().view_type = 1;
    me().work_state = 1;
    me().map_zoom = 256;
    me().view_width = 640;
    me().view_height = 400;
  }
  static Player& me() { return game.players[0]; }
  static Packet& packet() { return *player_packet(me()); }
  // One frame with these keys down (extended + 128) and the packet cleared before it.
  static void frame(std::initializer_list<int> keys) {
    packet() = Packet{};
    keyboard_reset();
    for (int k : keys) keyboard_state.key_down[k].store(1);
    read_modifier_keys();
  }
};

constexpr int kLeftArrow = 203, kUpArrow = 200;

TEST_F(LocalInput, ShiftWithAnArrowStillMovesTheCameraFast) {
  frame({scan::kLeftShift, kLeftArrow});
  EXPECT_TRUE(packet().control_bits & 0x0010);
  EXPECT_TRUE(packet().flag_byte & 0x01);
  frame({scan::kLeftControl, kUpArrow});  // the rotate modifier turns the arrow into a zoom
  EXPECT_TRUE(packet().control_bits & 0x0040);
  EXPECT_FALSE(packet().control_bits & 0x0004);
}

// The view scrolls while the pointer is within 4 units of an edge, 4 itself included.
TEST_F(LocalInput, ThePointerScrollsWithinFourUnitsOfEachEdge) {
  const int32_t w = gui_screen_width() * std::max(gui_units_per_pixel(), 1);
  const int32_t h = gui_screen_height() * std::max(gui_units_per_pixel(), 1);
  struct Case {
    int32_t x, y;
    uint16_t bits;
  } cases[] = {{4, 200, 0x0010}, {5, 200, 0}, {w - 4, 200, 0x0020}, {w - 5, 200, 0},
               {320, 4, 0x0004}, {320, 5, 0}, {320, h - 4, 0x0008}, {320, h - 5, 0}};
  for (const Case& c : cases) {
    mouse_clicks.pointer_x = c.x;
    draw_state.pointer_y.store(c.y);
    frame({});
    EXPECT_EQ(packet().control_bits & 0x003C, c.bits) << c.x << "," << c.y;
  }
}

// The pause key as the window's decoder receives it: held, the system repeats it, yet one
// press is one toggle; a tap pressed and let go before the frame reads it is still one.
TEST_F(LocalInput, OnePressOfThePauseKeyIsOneToggleHeldOrTapped) {
  const uint8_t key = settings.key_bindings[kBindPause].scan_code;
  auto message = [key](bool released, bool repeat) {
    keyboard_decode(uint32_t(host::key_lparam(key, false, released, repeat)));
  };
  auto frame_toggles = [] {
    packet() = Packet{};
    read_modifier_keys();
    return packet().action == PCKT_TOGGLE_PAUSE ? 'T' : '-';
  };
  std::string held;
  message(false, false);
  held += frame_toggles();
  for (int f = 0; f < 40; ++f) {  // two seconds of turns, repeated from the tenth on
    if (f >= 10) message(false, true);
    held += frame_toggles();
  }
  message(true, false);
  held += frame_toggles();
  EXPECT_EQ(held, "T" + std::string(41, '-'));
  std::string taps;
  for (int tap = 0; tap < 2; ++tap) {
    message(false, false);
    message(true, false);
    taps += frame_toggles();
    taps += frame_toggles();
  }
  EXPECT_EQ(taps, "T-T-");
  // A press a text field took (the chat line typed into) is no press for the game.
  char line[8] = "";
  Button field{};
  field.content = line;
  field.max = sizeof line;
  message(false, false);
  ASSERT_TRUE(edit_text_field(field, 0));
  message(true, false);
  EXPECT_EQ(frame_toggles(), '-');
}

// Keys the game reads as held (a camera key, the modifiers) read held in every frame
// while down, whether or not the system repeats them (X repeats no modifier), and not
// once let go.
TEST_F(LocalInput, KeysReadAsHeldStayHeldInEveryFrameUntilLetGo) {
  struct Case {
    const char* name;
    uint8_t scan;
    bool extended;
    bool repeats;
    bool (*held)(const Packet&);
  } cases[] = {
      {"End zooms out", 0x4F, true, true, [](const Packet& p) { return (p.control_bits & 0x0080) != 0; }},
      {"Left Shift speeds the camera", scan::kLeftShift, false, false,
       [](const Packet& p) { return (p.flag_byte & 0x01) != 0; }},
      {"Left Shift is binding 27", scan::kLeftShift, false, true,
       [](const Packet& p) { return (p.flag_byte & 0x20) != 0; }},
      {"Keypad 0 is binding 28", scan::kKeypad0, false, true,
       [](const Packet& p) { return (p.flag_byte & 0x40) != 0; }},
  };
  for (const Case& c : cases) {
    auto message = [&c](bool released, bool repeat) {
      keyboard_decode(uint32_t(host::key_lparam(c.scan, c.extended, released, repeat)));
    };
    auto frame_held = [&c] {
      packet() = Packet{};
      read_modifier_keys();
      return c.held(packet()) ? 'H' : '-';
    };
    std::string frames;
    message(false, false);
    for (int f = 0; f < 30; ++f) {
      if (c.repeats && f >= 10) message(false, true);
      frames += frame_held();
    }
    message(true, false);
    frames += frame_held();
    EXPECT_EQ(frames, std::string(30, 'H') + "-") << c.name;
  }
  // Held with the rotate modifier, the up arrow zooms in every frame.
  keyboard_decode(uint32_t(host::key_lparam(scan::kLeftControl, false, false)));
  keyboard_decode(uint32_t(host::key_lparam(0x48, true, false)));
  std::string zoom;
  for (int f = 0; f < 20; ++f) {
    if (f >= 10) keyboard_decode(uint32_t(host::key_lparam(0x48, true, false, true)));
    packet() = Packet{};
    read_modifier_keys();
    zoom += (packet().control_bits & 0x0040) && !(packet().control_bits & 0x0004) ? 'Z' : '-';
  }
  EXPECT_EQ(zoom, std::string(20, 'Z'));
}

TEST_F(LocalInput, KeypadZoomStopsAtItsEnds) {
  struct Case {
    int key;
    uint16_t zoom;
    uint8_t action;
    int16_t value;
  } cases[] = {{scan::kKeypadMinus, 1024, PCKT_SET_MAP_ZOOM, 2048}, {scan::kKeypadMinus, 2048, 0, 0},
               {scan::kKeypadPlus, 256, PCKT_SET_MAP_ZOOM, 128},    {scan::kKeypadPlus, 128, 0, 0}};
  for (const Case& c : cases) {
    me().map_zoom = c.zoom;
    frame({c.key});
    EXPECT_EQ(packet().action, c.action) << c.zoom;
    EXPECT_EQ(pv(packet().param1), c.value) << c.zoom;
  }
  game.program_values.skip_frames = 63;
  frame({scan::kLeftControl, scan::kKeypadPlus});
  EXPECT_EQ(pv(game.program_values.skip_frames), 64);
}

TEST_F(LocalInput, ThePossessionPointerFollowsTheSensitivity) {
  me().view_type = 2;
  struct Case {
    uint8_t setting;
    int32_t pixel_x;
    uint16_t expected_x;
  } cases[] = {{6, 480, 191}, {6, 639, 254}, {3, 480, 159}, {7, 480, 255}, {7, 160, 0}, {5, 480, 191}};
  for (const Case& c : cases) {
    settings.possession_sensitivity = c.setting;
    draw_state.pointer_x.store(c.pixel_x);
    frame({});
    EXPECT_EQ(pv(packet().pointer_x), c.expected_x) << int(c.setting) << " " << c.pixel_x;
    EXPECT_EQ(pv(packet().pointer_y), 127);
  }
}

TEST_F(LocalInput, TheParchmentMapOpensThroughTheZoomOnlyInANarrowOnePlayerWindow) {
  struct Case {
    uint8_t kind;
    uint16_t width;
    uint8_t action;
    int16_t view_type;
  } cases[] = {{kGameKindOnePlayer, 320, PCKT_SET_VIEW_TYPE, 5},
               {kGameKindOnePlayer, 640, PCKT_SET_VIEW_TYPE_SAVE_MODE, 4},
               {kGameKindNetwork, 320, PCKT_SET_VIEW_TYPE_SAVE_MODE, 4}};
  for (const Case& c : cases) {
    game_kind = c.kind;
    me().view_type = 1;
    me().view_width = c.width;
    frame({50});  // M
    EXPECT_EQ(packet().action, c.action);
    EXPECT_EQ(pv(packet().param1), c.view_type);
    me().view_type = 4;
    frame({50});
    EXPECT_EQ(packet().action, c.view_type == 5 ? PCKT_SET_VIEW_TYPE : PCKT_SET_VIEW_TYPE_AND_MODE);
    EXPECT_EQ(pv(packet().param1), c.view_type == 5 ? 6 : 1);
  }
}

TEST_F(LocalInput, SetKeyBindingRefusesSharedKeysAndLoneModifiers) {
  struct Case {
    int binding, code, shift, control;
    int result;
    KeyBinding after;
  } cases[] = {
      {10, 0x99, 0, 0, 0, {20, 0}},              // no key name
      {10, 38, 0, 0, 0, {20, 0}},                // L is binding 11's
      {10, 38, 0, 1, 1, {38, 2}},                // Control+L is free
      {12, 38, 1, 1, 0, {38, 1}},                // Shift and Control together
      {12, scan::kLeftShift, 0, 0, 0, {38, 1}},  // a Shift key itself
      {4, 30, 0, 0, 0, {29, 0}},                 // a modifier binding needs Shift or Control
      {4, 30, 1, 0, 1, {29, 0}},                 // binding 5 holds Left Shift: unchanged
      {27, 35, 0, 0, 0, {42, 0}},                // H is binding 16's
      {28, 44, 0, 0, 1, {44, 0}},                // Z alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set_key_binding(c.binding, c.code, c.shift, c.control), c.result) << c.binding << " " << c.code;
    EXPECT_EQ(settings.key_bindings[c.binding].scan_code, c.after.scan_code) << c.binding;
    EXPECT_EQ(settings.key_bindings[c.binding].modifiers, c.after.modifiers) << c.binding;
  }
}

TEST_F(LocalInput, ARefusedBindingFromTheSettingsFileTakesItsDefault) {
  settings.key_bindings[10] = settings.key_bindings[11];  // two bindings on L
  EXPECT_EQ(check_key_bindings(), 0);
  EXPECT_EQ(settings.key_bindings[10].scan_code, 20);
  EXPECT_EQ(settings.key_bindings[11].scan_code, 38);
}

TEST_F(LocalInput, ControlBitsFollowTheMouseAndTheBindingsHeldReachTheFlags) {
  mouse_clicks.left.clicked = mouse_clicks.left.held = 1;
  mouse_clicks.right.released = 1;
  frame({scan::kKeypad0});
  EXPECT_EQ(packet().control_bits & 0x3F00, kControlLeftDown | kControlLeftHeld | kControlRightReleased);
  EXPECT_TRUE(packet().flag_byte & 0x40);
}

// The chat line takes characters until its text is 450 units wide in the current font,
// at either screen scale; Backspace is sent past the limit.
TEST_F(LocalInput, ChatStopsTakingCharactersAt450Units) {
  const TestSprites font{id_font(10, 8)};
  const Sprite* const saved_font = text_font;
  set_text_font(font.first());
  ASSERT_EQ(get_text_width("A"), 10);
  me().flags |= kPlayerChatTyping;
  struct Case {
    int scale;
    size_t length;
    uint8_t key;
    uint8_t action;
  } cases[] = {{1, 44, 30, PCKT_CHAT_CHAR}, {1, 45, 30, 0},  {1, 45, 14, PCKT_CHAT_CHAR},
               {2, 22, 30, PCKT_CHAT_CHAR}, {2, 23, 30, 0},  {1, 0, 28, PCKT_CHAT_END}};
  for (const Case& c : cases) {
    screen_metrics.scale = c.scale;
    std::memset(me().chat_text, 0, sizeof me().chat_text);
    std::memset(me().chat_text, 'A', c.length);
    frame(c.key == 28 ? std::initializer_list<int>{28} : std::initializer_list<int>{});
    keyboard_forget_typed();
    keyboard_decode(uint32_t(host::key_lparam(c.key, false, false)));
    if (c.key != 28) read_modifier_keys();
    EXPECT_EQ(packet().action, c.action) << c.scale << " " << c.length << " " << int(c.key);
    if (c.action == PCKT_CHAT_CHAR) {
      EXPECT_EQ(pv(packet().param1), c.key);
    }
  }
  text_font = saved_font;  // the test's font goes with the test
}

// The chat line as the window's decoder passes keys on: each key typed is one character,
// however long it is held down past its frame, and a tap shorter than a frame too; its
// release types nothing. Backspace takes one back. The line starts empty of what was
// typed before Enter opened it.
TEST_F(LocalInput, TheChatLineTakesEachKeyOnce) {
  me().flags |= kPlayerChatTyping;
  auto message = [](uint8_t key, bool released) {
    keyboard_decode(uint32_t(host::key_lparam(key, false, released)));
  };
  auto frame_types = [] {
    packet() = Packet{};
    read_modifier_keys();
    if (packet().action == PCKT_CHAT_CHAR) process_chat_character(0, packet().param1);
  };
  message(0x2D, false);  // X, typed before the line opened
  message(0x2D, true);
  keyboard_decode(uint32_t(host::key_lparam(scan::kEnter, false, false)));
  game.header.network_flags |= kNetworkGame;
  me().flags &= uint8_t(~kPlayerChatTyping);
  packet() = Packet{};
  read_modifier_keys();
  game.header.network_flags &= uint8_t(~kNetworkGame);
  ASSERT_EQ(packet().action, PCKT_CHAT_START);
  me().flags |= kPlayerChatTyping;
  message(scan::kEnter, true);
  frame_types();
  message(0x1E, false);  // A, held over three frames
  for (int f = 0; f < 3; ++f) frame_types();
  message(0x1E, true);
  frame_types();
  message(0x30, false);  // B, tapped between two frames
  message(0x30, true);
  frame_types();
  frame_types();
  message(0x2E, false);  // C, then Backspace: one character taken back
  frame_types();
  message(0x2E, true);
  message(scan::kBackspace, false);
  frame_types();
  message(scan::kBackspace, true);
  frame_types();
  EXPECT_STREQ(me().chat_text, "AB");
}

// A name field in play: Shift held down over a frame still gives the next key its capital,
// and a capital typed and let go, Shift and all, before the next frame keeps it.
TEST_F(LocalInput, AFieldsCapitalKeepsItsShift) {
  auto message = [](uint8_t key, bool released) {
    keyboard_decode(uint32_t(host::key_lparam(key, false, released)));
  };
  auto frame = [] {
    packet() = Packet{};
    read_modifier_keys();
  };
  char name[16] = "";
  Button& field = gui.buttons[0];
  field = Button{};
  field.flags = kButtonInUse;
  field.kind = kButtonTextField;
  field.id = -1;
  field.content = name;
  field.max = sizeof name;
  gui.text_field = 0;
  message(scan::kLeftShift, false);
  frame();
  message(0x1F, false);  // S
  frame();
  message(0x1F, true);
  message(scan::kLeftShift, true);
  frame();
  message(scan::kLeftShift, false);  // T, Shift and all between two frames
  message(0x14, false);
  message(0x14, true);
  message(scan::kLeftShift, true);
  frame();
  gui.text_field = -1;
  field = Button{};
  EXPECT_STREQ(name, "ST");
}

// The side-panel map: a click moves the camera to the cell under the pointer even when
// the pointer moved onto the map as it was pressed; moving while held starts a drag that
// holds the pointer at the screen centre and moves the camera by each movement; a right
// release drops there. Pointer y is in game units (the mode's 40-unit strip added back).
TEST_F(LocalInput, TheSidePanelMapMovesTheCameraOnClickAndDrag) {
  game.header.flags12 |= kSidePanelShown;  // panel shown
  const uint16_t saved_mode = draw_state.mode_index;
  draw_state.mode_index = MODE_640_480_8;  // a 640 x 480 display: the picture sits 40 lines down
  me().minimap_x = 10;
  me().minimap_y = 20;  // centre (68, 78)
  Camera& camera = me().cameras[me().current_camera];
  camera.x = 100 * 256;
  camera.y = 100 * 256;
  camera.yaw = 0;
  struct Step {
    int x, y;
    uint8_t clicked, held, released, right_released;
    uint8_t action;
    int16_t cell_x, cell_y;
  } steps[] = {
      {88, 68, 1, 1, 0, 0, 0, 0, 0},                             // press inside: nothing yet
      {88, 68, 0, 0, 1, 0, PCKT_SET_CAMERA_POSITION, 110, 95},   // release: click at +20, -10
      {68, 78, 1, 1, 0, 0, 0, 0, 0},                             // press at the centre
      {71, 78, 0, 1, 0, 0, 0, 0, 0},                             // moved 3: a drag begins
      {300, 180, 0, 1, 0, 0, PCKT_SET_CAMERA_POSITION, 90, 110}, // -20, +20 from the screen centre
      {300, 180, 0, 0, 1, 0, 0, 0, 0},                           // the drag's release sends nothing
      {58, 88, 0, 0, 0, 1, PCKT_DROP_THING_AT, 95, 105},         // right release drops
  };
  for (const Step& s : steps) {
    mouse_clicks = MouseClicks{};
    mouse_clicks.pointer_x = s.x;
    draw_state.pointer_y.store(s.y + 40);
    mouse_clicks.left.clicked = s.clicked;
    mouse_clicks.left.held = s.held;
    mouse_clicks.left.released = s.released;
    mouse_clicks.right.released = s.right_released;
    frame({});
    EXPECT_EQ(packet().action, s.action) << s.x << "," << s.y;
    if (s.action != 0) {
      EXPECT_EQ(pv(packet().param1), s.cell_x) << s.x << "," << s.y;
      EXPECT_EQ(pv(packet().param2), s.cell_y) << s.x << "," << s.y;
    }
  }
  draw_state.mode_index = saved_mode;
}

}  // namespace
