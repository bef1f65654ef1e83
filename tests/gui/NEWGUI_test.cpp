#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "gui_fixture.h"
#include "menu_fixture.h"
#include "core/install_config.h"
#include "core/key_bindings.h"
#include "gui/network_screens.h"
#include "host/input.h"
#include "support/sound_kit.h"
#include "support/error_capture.h"

namespace {

// Centre of a button of the kinds menu (menu at 100, 100).
struct At {
  int x, y;
};
constexpr At kNormal{120, 110}, kRepeat{170, 110}, kCycle{220, 110}, kToggleA{270, 110}, kToggleB{320, 110},
    kField{150, 190}, kHold{120, 230};

TEST_F(MenuTest, RepeatButtonRunsOnReleaseAndEveryFrameFromTheSeventh) {
  struct Case {
    int held_frames, calls;
  };
  for (Case c : {Case{3, 1}, Case{20, 15}}) {
    reset_gui_state();
    callback_calls().clear();
    ASSERT_NE(turn_on_menu(menu_list[20]), kNoSlot);
    frame();
    mouse.press(kRepeat.x, kRepeat.y);
    frames(c.held_frames);
    mouse.release(kRepeat.x, kRepeat.y);
    frame();
    EXPECT_EQ(callback_calls()[102], c.calls) << c.held_frames;
  }
}

TEST_F(MenuTest, CycleToggleAndNormalButtons) {
  turn_on_menu(menu_list[20]);
  frame();
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    click(kCycle.x, kCycle.y);
    seen.push_back(test_values.cycle);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
  // Normal: runs on release over the button only.
  mouse.press(kNormal.x, kNormal.y);
  frame();
  mouse.release(kNormal.x + 200, kNormal.y);
  frame();
  EXPECT_EQ(callback_calls()[101], 0);
  click(kNormal.x, kNormal.y);
  EXPECT_EQ(callback_calls()[101], 1);
  // Toggles: the first starts on; pressing the second moves the choice.
  EXPECT_EQ(button(104)->left_state, 1);
  click(kToggleB.x, kToggleB.y);
  EXPECT_EQ(test_values.toggles[0], 0);
  EXPECT_EQ(test_values.toggles[1], 1);
  EXPECT_EQ(callback_calls()[105], 1);
  // Pressing it again runs its callback again and changes nothing.
  click(kToggleB.x, kToggleB.y);
  EXPECT_EQ(callback_calls()[105], 2);
  EXPECT_EQ(test_values.toggles[1], 1);
  EXPECT_EQ(test_values.toggles[0], 0);
  // A right press on a toggle does nothing.
  mouse.press(kToggleA.x, kToggleA.y, true);
  frame();
  mouse.release(kToggleA.x, kToggleA.y, true);
  frame();
  EXPECT_EQ(test_values.toggles[0], 0);
}

TEST_F(MenuTest, HoldButtonRunsEveryFrameWhileDown) {
  turn_on_menu(menu_list[20]);
  frame();
  mouse.press(kHold.x, kHold.y);
  frames(5);
  mouse.move(500, 350);  // it stays captured wherever the pointer goes
  frames(3);
  mouse.release(500, 350);
  frames(2);
  EXPECT_EQ(callback_calls()[107], 8);
  EXPECT_EQ(button(107)->left_state, 0);
}

TEST_F(MenuTest, BarFollowsTheKnobAndEndsOnAReleaseAnywhere) {
  SoundKit sound;
  turn_on_menu(menu_list[20]);
  Button* bar = button(106);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->bar_position, 50 * 256 / 101);
  frame();
  const int knob = bar->x + (bar->width - 64) * bar->bar_position / 256;
  mouse.press(knob + 30, bar->hit_y + 5);
  EXPECT_EQ(frame(), 1);
  EXPECT_EQ(gui.dragged_bar, button_index(*bar));
  mouse.move(bar->hit_x + 32, 400);  // far below the bar
  frame();
  EXPECT_EQ(bar->bar_position, 0);
  EXPECT_EQ(test_values.bar, 0);
  mouse.move(bar->hit_x + bar->width, 400);
  frame();
  EXPECT_EQ(bar->bar_position, 255);
  EXPECT_EQ(test_values.bar, 100);
  mouse.release(600, 20);
  frame();
  EXPECT_EQ(gui.dragged_bar, -1);
  EXPECT_EQ(bar->left_state, 0);
  // Press and release both ask for the click once; the null device never finishes a
  // sample, so the second request finds the first still playing.
  EXPECT_EQ(SoundKit::started_count(61), 1);
}

TEST_F(MenuTest, TextFieldEditing) {
  text_strings[358] = "Empty";
  turn_on_menu(menu_list[20]);
  frame();
  click(kField.x, kField.y);
  ASSERT_TRUE(text_input_active());
  EXPECT_STREQ(gui.backup_input_field, "old");
  for (int i = 0; i < 3; ++i) key(14);  // backspace
  EXPECT_STREQ(test_values.field, "");
  key(28);  // Enter on an empty save name does nothing
  EXPECT_TRUE(text_input_active());
  EXPECT_EQ(callback_calls()[kSaveNameFieldId], 0);
  key(12);  // '-' is refused for save names
  EXPECT_STREQ(test_values.field, "");
  for (int i = 0; i < 20; ++i) key(30);  // 'a': 14 of them fit in 15 bytes
  EXPECT_EQ(std::strlen(test_values.field), 14u);
  key(1);  // Escape restores the text
  EXPECT_FALSE(text_input_active());
  EXPECT_STREQ(test_values.field, "old");
  click(kField.x, kField.y);
  key(57);
  key(28);
  EXPECT_FALSE(text_input_active());
  EXPECT_STREQ(test_values.field, "old ");
  EXPECT_EQ(callback_calls()[kSaveNameFieldId], 1);
  text_strings[358] = nullptr;
}

// The network name as its player types it, each key tapped between two frames: a
// capital keeps the Shift it was typed with, and a digit goes in like a letter.
TEST_F(MenuTest, TheNetworkNameFieldTakesCapitals) {
  install_network_menus();
  turn_on_menu(menu_list[21]);
  frame();
  Button* field = nullptr;
  for (Button& b : gui.buttons)
    if ((b.flags & kButtonInUse) && b.kind == kButtonTextField) field = &b;
  ASSERT_NE(field, nullptr);
  char* name = static_cast<char*>(field->content);
  name[0] = '\0';
  click(field->x + 10, field->y + 10);
  ASSERT_TRUE(text_input_active());
  for (auto keys : {std::initializer_list<uint8_t>{scan::kLeftShift, 0x1F}, {0x12}, {0x1E}, {0x14}, {0x0B}, {0x19},
                    {0x26}}) {  // Shift+S, e, a, t, 0, p, l
    for (uint8_t k : keys) keyboard_decode(uint32_t(host::key_lparam(k, false, false)));
    for (uint8_t k : keys) keyboard_decode(uint32_t(host::key_lparam(k, false, true)));
    frame();
  }
  EXPECT_STREQ(name, "Seat0pl");
}

TEST_F(MenuTest, TurningOnAnOpenMenuRestartsItsFade) {
  const uint8_t slot = turn_on_menu(menu_list[20]);
  frame();
  EXPECT_EQ(gui.menus[slot].state, kMenuOn);
  const int buttons = int(std::count_if(std::begin(gui.buttons), std::end(gui.buttons),
                                        [](const Button& b) { return b.flags & kButtonInUse; }));
  turn_on_menu(menu_list[2]);
  EXPECT_EQ(turn_on_menu(menu_list[20]), slot);
  EXPECT_EQ(gui.menus[slot].state, kMenuOpening);
  EXPECT_EQ(std::count_if(std::begin(gui.buttons), std::end(gui.buttons),
                          [](const Button& b) { return b.flags & kButtonInUse; }),
            buttons + 1);
  EXPECT_EQ(gui.stack_count, 2);
  EXPECT_EQ(gui.menu_stack[0], 20);  // not moved to the top
}

TEST_F(MenuTest, FadesOfOneAndFourFrames) {
  const uint8_t quick = turn_on_menu(menu_list[20]);
  const uint8_t slow = turn_on_menu(menu_list[10]);
  frame();
  EXPECT_EQ(gui.menus[quick].state, kMenuOn);  // on in the frame it was turned on
  std::vector<int> states;
  for (int i = 0; i < 3; ++i) {
    states.push_back(gui.menus[slow].state);
    frame();
  }
  EXPECT_EQ(states, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(gui.menus[slow].state, kMenuOn);
  close_menu_by_type(20);
  EXPECT_FALSE(menu_is_open(20));  // fade 1 closes at once
  close_menu_by_type(10);
  EXPECT_TRUE(menu_is_open(10));
  frames(3);
  EXPECT_FALSE(menu_is_open(10));
  EXPECT_EQ(gui.stack_count, 0);
}

TEST_F(MenuTest, DialogTakesThePointerFromOtherMenus) {
  turn_on_menu(menu_list[2]);
  turn_on_menu(menu_list[10]);
  frames(4);
  EXPECT_TRUE(is_dialog_open());
  mouse.move(20, 220);  // over the panel menu's button
  frame();
  EXPECT_FALSE(button(8)->flags & kButtonHighlighted);
  EXPECT_TRUE(pointer_over_gui());
  click(20, 220);
  EXPECT_EQ(callback_calls()[8], 0);
  click(320, 320);  // the dialog's own button closes it
  EXPECT_EQ(callback_calls()[201], 1);
  frames(4);
  EXPECT_FALSE(menu_is_open(10));
  EXPECT_FALSE(is_dialog_open());
  click(20, 220);
  EXPECT_EQ(callback_calls()[8], 1);
}

TEST_F(MenuTest, HiddenPanelMenusComeBackWithThePanel) {
  open_menu_by_index(1);
  game.header.flags12 &= uint8_t(~kSidePanelShown);
  EXPECT_EQ(set_panel_visible(0), 1);
  open_menu_by_index(2);
  EXPECT_EQ(current_panel_type(), 2);
  const int slot = menu_slot_of_type(2);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(gui.menus[slot].visible, 0);
  frame();
  click(20, 220);
  EXPECT_EQ(callback_calls()[8], 0);
  game.header.flags12 |= kSidePanelShown;
  EXPECT_EQ(set_panel_visible(1), 0);
  EXPECT_EQ(gui.menus[slot].visible, 1);
  EXPECT_EQ(gui.menus[menu_slot_of_type(1)].visible, 1);
  click(20, 220);
  EXPECT_EQ(callback_calls()[8], 1);
}

TEST_F(MenuTest, TabsBlinkForTheirRangesWhileTheirPanelIsClosed) {
  Screen screen(640, 400);
  std::vector<std::pair<int, int>> sizes(214, {8, 8});
  TestSprites set(datakit::id_sprites(1, sizes));
  gui_table = set.files.tab.data();
  gui_table_end = set.files.tab.data() + set.files.tab.size();
  open_menu_by_index(1);
  frame();
  const uint8_t flash = datakit::id_colour(177);  // sprite 176 at turn 0
  struct Case {
    int32_t flash;
    int tab;  // 0 none
  };
  for (Case c : {Case{70, 1}, Case{6, 2}, Case{20, 2}, Case{36, 3}, Case{53, 4}, Case{61, 4}, Case{40, 0}}) {
    gui_set_flash_button(c.flash, -1);
    screen.clear();
    frame();
    for (int t = 1; t <= 4; ++t)
      EXPECT_EQ(screen.at(30 * (t - 1) + 14, 17) == flash, t == c.tab) << c.flash << " tab " << t;
  }
  // The rooms tab stops blinking once its panel is open.
  gui_set_flash_button(6, -1);
  open_menu_by_index(2);
  screen.clear();
  frame();
  EXPECT_NE(screen.at(30 + 14, 17), flash);
  gui_set_flash_button(7, 3);
  frames(2);
  EXPECT_EQ(flash_button_id(), 7);
  frames(1);
  EXPECT_EQ(flash_button_id(), 0);
  // A count given as 0 is lowered past 0, so that blink does not end by itself.
  gui_set_flash_button(7, 0);
  frames(3);
  EXPECT_EQ(flash_button_id(), 7);
  gui_set_flash_button(101, -1);
  turn_on_menu(menu_list[20]);
  frame();
  click(kNormal.x, kNormal.y);
  EXPECT_EQ(flash_button_id(), 0);  // a press on the blinking button stops it
  gui_table = gui_table_end = nullptr;
}

TEST_F(MenuTest, StaleStackEntriesAreDroppedAndFailuresReported) {
  ErrorCapture errors;
  // A menu turned off at once leaves its stack entry.
  for (int i = 0; i < 12; ++i) {
    const uint8_t slot = turn_on_menu(menu_list[20]);
    turn_off_menu(gui.menus[slot]);
  }
  EXPECT_LE(gui.stack_count, 1);
  EXPECT_FALSE(errors.saw("NO MORE ROOM FOR MENU STACK"));
  // More menus than slots.
  MenuDefinition many[9];
  ButtonInit none[1] = {end_row()};
  for (int i = 0; i < 9; ++i) many[i] = {uint8_t(21 + i), 1, none, 0, 0, 10, 10, nullptr, nullptr, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NE(turn_on_menu(&many[i]), kNoSlot);
  EXPECT_EQ(turn_on_menu(&many[8]), kNoSlot);
  EXPECT_TRUE(errors.saw("NO MORE ROOM FOR MENU STACK"));
  EXPECT_TRUE(errors.saw("Too many menus open"));
  reset_gui_state();
  // More buttons than slots: the half-built menu is turned off.
  std::vector<ButtonInit> rows(90, row(kButtonNormal, 1, 0, 0, 1, 1));
  rows.push_back(end_row());
  MenuDefinition big{30, 0, rows.data(), 0, 0, 10, 10, nullptr, nullptr, 0, 0};
  EXPECT_EQ(turn_on_menu(&big), kNoSlot);
  EXPECT_TRUE(errors.saw("Cannot Allocate button"));
  EXPECT_TRUE(errors.saw("Oi! There is a fade time less than 1. Idiot."));
  EXPECT_FALSE(menu_is_open(30));
  EXPECT_EQ(std::count_if(std::begin(gui.buttons), std::end(gui.buttons),
                          [](const Button& b) { return b.flags & kButtonInUse; }),
            0);
}

TEST_F(MenuTest, CloseAllMenusAndPressById) {
  open_menu_by_index(1);
  open_menu_by_index(2);
  turn_on_menu(menu_list[10]);
  frames(4);
  press_button_by_id(8);
  EXPECT_EQ(button(8)->left_state, 1);
  close_all_menus();
  frames(4);
  EXPECT_FALSE(menu_is_open(2));
  EXPECT_FALSE(menu_is_open(10));
  EXPECT_TRUE(menu_is_open(1));

  // Closing the option dialogs saves the settings even when neither of their dialogs is on.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gh_gui_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "SAVE");
  std::strncpy(program_directory, dir.c_str(), sizeof program_directory - 1);
  close_option_dialogs();
  EXPECT_TRUE(std::filesystem::exists(dir / "SAVE" / "SETTINGS.DAT"));
  program_directory[0] = '\0';
  std::filesystem::remove_all(dir);
}

TEST_F(MenuTest, GuiInputAndDrawingLeaveTheSyncedStateAlone) {
  open_menu_by_index(1);
  turn_on_menu(menu_list[20]);
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&game), reinterpret_cast<uint8_t*>(&game) + sizeof game);
  click(kCycle.x, kCycle.y);
  click(kNormal.x, kNormal.y);
  mouse.move(kNormal.x, kNormal.y);
  frames(15);
  const uint8_t* now = reinterpret_cast<uint8_t*>(&game);
  const size_t local_from = offsetof(GameStructure, gui_values) + offsetof(GuiLevelValues, flash_button_id);
  for (size_t i = 0; i < sizeof game; ++i) {
    if (i >= local_from && i < local_from + 8) continue;
    if (i >= offsetof(GameStructure, front_end_values)) continue;
    ASSERT_EQ(now[i], before[i]) << "byte " << i;
  }
}

}  // namespace
