// The in-game menus on a started kit level: every type opens with its rows, every
// clickable button writes only the local packet, and the panels' rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "creatures/possession_and_hand.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/event_bars.h"
#include "gui/frontend_menus.h"
#include "gui/menu_catalogue.h"
#include "gui/option_dialogs.h"
#include "gui/side_panel.h"
#include "kernel/saved_games.h"
#include "render/frame_drawing.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "rooms/workshop.h"
#include "rooms/room_kinds.h"
#include "rooms/ROOM.h"
#include "render/camera.h"
#include "gui/tooltips.h"
#include "gui/ingame_gui.h"
#include "gui/minimap.h"
#include "gui/mouse_clicks.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "platform/Sddsdk.h"
#include "rooms/EVENTS.h"
#include "world/SLAB.h"
#include "kernel/player_actions.h"
#include "core/settings.h"
#include "kernel/thing_create.h"
#include "rooms/MAGIC.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/play/ingame_fixture.h"
#include "tests/support/error_capture.h"
#include "tests/support/sound_kit.h"
#include "tools/datakit/gui_art.h"
#include "tools/runner/runner.h"

namespace {

TEST_F(InGameMenus, EveryTypeOpensWithItsRows) {
  struct Case {
    int type, rows;
  };
  const Case cases[] = {{1, 24},  {2, 17},  {3, 17},  {38, 17}, {4, 17},  {5, 29},  {6, 0},   {8, 7},  {9, 0},
                        {7, 18},  {10, 3},  {11, 9},  {12, 9},  {13, 6},  {14, 5},  {15, 3},  {16, 5}, {17, 3},
                        {27, 0},  {28, 10}, {29, 10}, {30, 3},  {31, 10}, {35, 10}, {32, 11}, {34, 10}, {37, 5}};
  int total = 0;
  for (const Case& c : cases) {
    ErrorCapture errors;
    reset_gui_state();
    open_menu_by_index(c.type);
    ASSERT_TRUE(menu_is_open(c.type)) << c.type;
    EXPECT_EQ(int(rows_of(c.type).size()), c.rows) << c.type;
    EXPECT_EQ(menu_button_count(c.type), c.rows) << c.type;
    EXPECT_TRUE(errors.all().empty()) << c.type << ": " << (errors.all().empty() ? "" : errors.all()[0].message);
    total += c.rows;
  }
  EXPECT_EQ(total, 258);
  install_frontend_menus();
  int defined = 0;
  for (int t = 0; t < kMenuTypes; ++t) defined += menu_list[t] != nullptr;
  EXPECT_EQ(defined, 39);
  EXPECT_EQ(menu_list[0], nullptr);
  EXPECT_EQ(menu_list[33], nullptr);
}

TEST_F(InGameMenus, EveryClickWritesOnlyTheLocalPacket) {
  grant_everything();
  game.players[1].flags |= kPlayerInUse;
  me().map_zoom = 256;
  const int event = create_event(512, 512, 5, 0, 2);
  ASSERT_GT(event, 0);
  int event_row = -1;
  for (int slot = 1; slot < kDungeonEventSlots; ++slot)
    if (dungeon().event_slots[slot] == event) event_row = 10 + slot - 1;
  ASSERT_GE(event_row, 10);
  struct Case {
    int type, row;
    bool right;
    int action, p1, p2;
  };
  // The parchment-map button zooms out on the small screen of a one-player game.
  const bool small_screen = draw_state.mode_index == MODE_320_200_8;
  std::vector<Case> cases = {
      {1, 0, false, PCKT_SET_MAP_ZOOM, 128, 0},        {1, 1, false, PCKT_SET_MAP_ZOOM, 512, 0},
      {1, 2, false, small_screen ? PCKT_SET_VIEW_TYPE : PCKT_SET_VIEW_TYPE_SAVE_MODE, small_screen ? 5 : 4, 0},
      {1, 3, false, PCKT_TOGGLE_ASSIST, 0, 0},
      {1, event_row, false, PCKT_SHOW_EVENT, event, 0}, {1, event_row, true, PCKT_CLOSE_EVENT, event, 0},
      {2, 15, false, PCKT_SET_WORK_STATE, 23, 0},       {4, 15, false, PCKT_SET_WORK_STATE, 23, 0},
      {7, 0, false, PCKT_SET_WORK_STATE, 12, 0},        {7, 2, false, PCKT_TOGGLE_TENDENCY, 2, 0},
      {7, 11, false, PCKT_TOGGLE_ALLY, 1, 0},            {38, 0, false, PCKT_FLOATING_SPIRIT, 0, 0},
      {10, 2, false, PCKT_QUIT_LEVEL, 0, 0},            {17, 2, false, PCKT_HOLD_AUDIENCE, 0, 0},
      {30, 2, false, PCKT_ARMAGEDDON, 0, 0},            {13, 3, false, PCKT_SET_VIEW_MODE, 5, 0},
      {13, 4, false, PCKT_SET_DISPLAY_OPTION, 1, 0},     {13, 5, false, PCKT_SET_PALETTE, 1, 0},
      {16, 2, false, PCKT_CLOSE_SHOWN_EVENT, 0, 0},      {16, 2, true, PCKT_CLOSE_SHOWN_EVENT, 0, 0},
      {34, 9, false, PCKT_CLOSE_SHOWN_EVENT, 0, 0},
  };
  constexpr int kRooms[14] = {2, 14, 13, 6, 3, 15, 16, 8, 4, 5, 12, 10, 11, 9};
  for (int i = 0; i < 14; ++i) cases.push_back({2, i, false, PCKT_SET_WORK_STATE, 2, kRooms[i]});
  constexpr int kPowers[16] = {18, 2, 5, 11, 3, 6, 13, 9, 7, 8, 10, 12, 15, 14, 19, 16};
  for (int i = 0; i < 16; ++i) {
    const int p = kPowers[i];
    if (p == 9 || p == 19) continue;
    cases.push_back({3, i, false, power_info[p].panel_action, power_info[p].work_state, 0});
    cases.push_back({3, i, true, PCKT_ZOOM_TO_POWER, p, 0});
  }
  constexpr int kItems[10][3] = {{2, 16, 2}, {3, 16, 3}, {4, 16, 4}, {6, 16, 6}, {1, 16, 1},
                                 {5, 16, 5}, {7, 18, 1}, {8, 18, 2}, {9, 18, 3}, {10, 18, 4}};
  for (int i = 0; i < 10; ++i) cases.push_back({4, i, false, PCKT_SET_WORK_STATE, kItems[i][1], kItems[i][2]});
  for (int i = 0; i < 4; ++i) cases.push_back({37, 1 + i, false, PCKT_SET_ASSIST_TYPE, 1 + i, 0});

  for (const Case& c : cases) {
    reset_gui_state();
    dungeon().open_event = 0;
    if (c.type == 16 || c.type == 34) dungeon().open_event = uint8_t(event);
    open_menu_by_index(c.type);
    std::vector<Button*> rows = rows_of(c.type);
    ASSERT_LT(size_t(c.row), rows.size()) << c.type;
    clear_packet();
    const uint64_t before = runner::sync_hash();
    click(*rows[size_t(c.row)], c.right);
    EXPECT_EQ(runner::sync_hash(), before) << c.type << "/" << c.row;
    const int action = packet().action, p1 = packet().param1, p2 = packet().param2;
    EXPECT_EQ(action, c.action) << c.type << "/" << c.row << (c.right ? " right" : "");
    EXPECT_EQ(p1, c.p1) << c.type << "/" << c.row;
    EXPECT_EQ(p2, c.p2) << c.type << "/" << c.row;
  }
}

// The workshop's two empty trap slots are plain trap buttons of sprite 24 with nothing
// behind them: they stand enabled, unlike the rooms panel's empty slot, which its
// maintain callback turns off.
TEST_F(InGameMenus, TheWorkshopsEmptyTrapSlotsHaveNoCallbacks) {
  reset_gui_state();
  open_menu_by_index(4);
  const std::vector<Button*> rows = rows_of(4);
  for (Button* b : rows)
    if (b->maintain) b->maintain(*b);
  ASSERT_EQ(rows.size(), 17u);
  for (int i : {10, 11}) {
    const Button& b = *rows[size_t(i)];
    EXPECT_EQ(b.sprite, 24) << i;
    EXPECT_EQ(b.maintain, nullptr) << i;
    EXPECT_TRUE(b.flags & kButtonEnabled) << i;
  }
  open_menu_by_index(2);
  Button& empty_room = *rows_of(2)[14];
  empty_room.maintain(empty_room);
  EXPECT_FALSE(empty_room.flags & kButtonEnabled);
}

TEST_F(InGameMenus, TabsAndTheCreatureList) {
  reset_gui_state();
  open_main_panel();
  ASSERT_TRUE(menu_is_open(2));
  Button* rooms_tab = rows_of(1)[6];
  click(*rooms_tab);  // its panel is open: nothing, not even a fade
  EXPECT_EQ(gui.menus[menu_slot_of_type(2)].state, kMenuOpening);
  click(*rows_of(1)[9]);  // creatures
  EXPECT_TRUE(menu_is_open(5));
  const int rooms_slot = menu_slot_of_type(2);
  EXPECT_TRUE(rooms_slot < 0 || gui.menus[rooms_slot].state == kMenuClosing);
  EXPECT_EQ(current_panel_type(), 5);

  Dungeon& d = dungeon();
  for (int kind = 0; kind < int(std::size(d.creatures_of_kind)); ++kind)
    if (kind != 23) d.creatures_of_kind[kind] = 0;  // the imps stay
  for (int kind : {1, 2, 3, 4, 5}) d.creatures_of_kind[kind] = 1;
  compute_tab_list();
  EXPECT_EQ(ingame.creature_count, 6);
  std::vector<Button*> rows = rows_of(5);
  click(*rows[3]);
  EXPECT_FALSE(rows[3]->flags & kButtonShown);  // six kinds: no scrolling
  d.creatures_of_kind[6] = 2;
  compute_tab_list();
  rows[4]->maintain(*rows[4]);
  EXPECT_TRUE(rows[4]->flags & kButtonShown);
  click(*rows[4]);
  EXPECT_EQ(ingame.creature_scroll, 1);
  EXPECT_EQ(creature_row_kind(5), 6);  // the last kind scrolled into view
  d.creatures_of_kind[2] = 0;
  compute_tab_list();
  EXPECT_EQ(std::vector<uint16_t>(ingame.creature_list, ingame.creature_list + ingame.creature_count),
            (std::vector<uint16_t>{23, 1, 3, 4, 5, 6}));
  // A row's kind button names its kind, padded to six, before the tooltip text.
  settings.tooltips_shown = 1;
  const std::string text733 = text_strings[733];
  Button& imp_row = *rows[5];
  ASSERT_EQ(imp_row.tooltip, 733);
  show_tooltip_text(imp_row);
  EXPECT_EQ(std::string(tooltip.text), "Imp   : " + text733);
  ingame.creature_scroll = 0;
  show_tooltip_text(*rows[5 + 4]);
  EXPECT_EQ(std::string(tooltip.text), "Wizard: " + text733);
}

TEST_F(InGameMenus, PowersEndWhatIsInForceAndConfirmTheDearOnes) {
  grant_everything();
  reset_gui_state();
  open_menu_by_index(3);
  std::vector<Button*> rows = rows_of(3);
  struct Case {
    int row, work_state, action;
  };
  for (Case c : {Case{5, power_info[6].work_state, PCKT_CALL_TO_ARMS_OFF}, Case{2, power_info[5].work_state, PCKT_CLOSE_SIGHT}}) {
    me().work_state = uint8_t(c.work_state);
    clear_packet();
    click(*rows[size_t(c.row)]);
    const int action = packet().action;
    EXPECT_EQ(action, c.action);
  }
  me().work_state = 1;
  clear_packet();
  click(*rows[7]);  // hold audience: its confirmation, nothing sent
  const int action = packet().action;
  EXPECT_EQ(action, 0);
  EXPECT_TRUE(menu_is_open(17));
  EXPECT_EQ(game.front_end_values.power_tool.kind, 9);
}

TEST_F(InGameMenus, InformationTendenciesFollowThePrison) {
  reset_gui_state();
  open_menu_by_index(7);
  Button* first = rows_of(7)[1];
  dungeon().first_room_of_kind[4] = 0;
  first->maintain(*first);
  EXPECT_EQ(first->sprite, 354);
  EXPECT_FALSE(first->flags & kButtonEnabled);
  dungeon().first_room_of_kind[4] = 3;
  dungeon().tendencies = 1;
  first->maintain(*first);
  EXPECT_EQ(first->sprite, 350);
  EXPECT_TRUE(first->flags & kButtonEnabled);
  EXPECT_EQ(game.front_end_values.tendency_mirror[0], 1);
}

TEST_F(InGameMenus, RestoringAfterALoad) {
  struct Case {
    int view_type, saved_panel;
    std::vector<int> open, closed;
  };
  const Case cases[] = {{2, 3, {31}, {1}}, {1, 4, {1, 4}, {2}}, {1, 0, {1, 2}, {}}, {1, 99, {1, 2}, {}}};
  for (const Case& c : cases) {
    ErrorCapture errors;
    reset_gui_state();
    me().view_type = uint8_t(c.view_type);
    game.front_end_values.current_panel_type = uint8_t(c.saved_panel);
    restore_menus_after_load();
    for (int t : c.open) EXPECT_TRUE(menu_is_open(t)) << c.view_type << "/" << t;
    for (int t : c.closed) EXPECT_FALSE(menu_is_open(t)) << c.view_type << "/" << t;
    EXPECT_EQ(errors.all().size(), c.saved_panel == 99 ? 1u : 0u);
  }
}

// The kit's legible GUI and panel sets in place of the loaded ones, for as long as it lives.
struct DrawnSets {
  TestSprites gui_set{datakit::legible_gui_set(true)}, panel_set{datakit::legible_panel_set(true)};
  uint8_t *saved[4] = {gui_table, gui_table_end, gui2_table, gui2_table_end};
  DrawnSets() {
    gui_table = gui_set.files.tab.data(), gui_table_end = gui_table + gui_set.files.tab.size();
    gui2_table = panel_set.files.tab.data(), gui2_table_end = gui2_table + panel_set.files.tab.size();
  }
  ~DrawnSets() { gui_table = saved[0], gui_table_end = saved[1], gui2_table = saved[2], gui2_table_end = saved[3]; }
};
// Every button of the dialogs and of the side panel's tabs reacts where the kit's art
// draws it: the button alone is drawn, its picture's pixels found, and the pointer put
// on their centre through the mouse makes that button the one under the pointer. A
// click there then acts.
TEST_F(InGameMenus, ButtonsActWhereTheyAreDrawn) {
  const ScreenMetrics saved_metrics = screen_metrics;
  const uint16_t saved_mode = draw_state.mode_index;
  screen_metrics = {640, 400, 1, 16, 16};
  draw_state.mode_index = MODE_640_400_8;
  Screen screen(640, 400);
  DrawnSets sets;
  auto frame_at = [](int x, int y) {
    draw_state.pointer_x = x, draw_state.pointer_y = y;
    mouse_update_clicks();
    handle_gui_input(0);
  };
  for (int type = 0; type < kMenuTypes; ++type) {
    const MenuDefinition* d = ingame_menu(type);
    const bool side_panel = type >= 1 && type <= 5;
    if (!d || !(d->dialog || side_panel) || !d->buttons) continue;
    reset_gui_state();
    if (type == 5) compute_tab_list();
    ASSERT_NE(turn_on_menu(d), kNoSlot) << type;
    gui.menus[menu_slot_of_type(type)].state = kMenuOn;
    for (Button* b : rows_of(type)) {
      if (b->maintain) b->maintain(*b);
      const bool acts = b->left_click || (b->flags & kButtonClosesMenu) || b->menu_to_open;
      const bool usable = (b->flags & kButtonEnabled) && (b->flags & kButtonShown);
      if (!acts || !usable || !b->draw || b->draw == gui_area_text_bar || b->draw == gui_area_slot_bar) continue;
      const std::string where = "menu type " + std::to_string(type) + " sprite " + std::to_string(b->sprite);
      screen.clear();
      b->draw(*b);
      int left = 640, right = -1, top = 400, bottom = -1;
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
          if (screen.at(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      ASSERT_GE(right, 0) << where << ": nothing drawn";
      frame_at((left + right) / 2, (top + bottom) / 2);
      EXPECT_EQ(gui.hovered_button, int(b - gui.buttons)) << where << " drawn at " << left << "," << top << " to "
                                                           << right << "," << bottom;
    }
  }
  // The quit dialog's confirming button, clicked where it is drawn, leaves the level.
  reset_gui_state();
  open_menu_by_index(10);
  Button& confirm = *rows_of(10).at(2);
  screen.clear();
  confirm.draw(confirm);
  int sum_x = 0, sum_y = 0, n = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      if (screen.at(x, y)) sum_x += x, sum_y += y, ++n;
  ASSERT_GT(n, 0);
  clear_packet();
  frame_at(sum_x / n, sum_y / n);
  draw_state.left_pressed = 1, draw_state.left_held = 1;
  frame_at(sum_x / n, sum_y / n);
  draw_state.left_held = 0;
  frame_at(sum_x / n, sum_y / n);
  EXPECT_EQ(packet().action, PCKT_QUIT_LEVEL);
  reset_gui_state();
  screen_metrics = saved_metrics;
  draw_state.mode_index = saved_mode;
}

// The sound dialog's bars: the knob, found where it is drawn (the pixels that change
// between the least and the greatest value), follows a drag to the bar's right end, and
// the settings take the value; a press on the track away from the knob moves nothing.
TEST_F(InGameMenus, SoundDialogBarsFollowTheirKnobsWhereDrawn) {
  const ScreenMetrics saved_metrics = screen_metrics;
  const uint16_t saved_mode = draw_state.mode_index;
  screen_metrics = {640, 400, 1, 16, 16};
  draw_state.mode_index = MODE_640_400_8;
  Screen screen(640, 400);
  DrawnSets sets;
  auto frame_at = [](int x, int y) {
    draw_state.pointer_x = x, draw_state.pointer_y = y;
    mouse_update_clicks();
    handle_gui_input(0);
  };
  struct Case {
    int row;
    int32_t* value;
    uint8_t* setting;
  } cases[] = {{3, &ingame.edit_sound_volume, &settings.sound_volume},
               {4, &ingame.edit_music_volume, &settings.music_volume}};
  for (const Case& c : cases) {
    reset_gui_state();
    open_menu_by_index(14);
    gui.menus[menu_slot_of_type(14)].state = kMenuOn;
    Button& bar = *rows_of(14).at(size_t(c.row));
    auto knob_columns = [&](int32_t value) {
      *c.value = value;
      bar.bar_position = int16_t(value * 256 / 128);
      screen.clear();
      bar.draw(bar);
      return screen.pixels;
    };
    const std::vector<uint8_t> low = knob_columns(0), high = knob_columns(127);
    int left = 640, right = -1, top = 400, bottom = -1;
    for (size_t i = 0; i < low.size(); ++i)
      if (low[i] != high[i]) {
        const int x = int(i % 640), y = int(i / 640);
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    ASSERT_GE(right, 0) << c.row;
    const int y = (top + bottom) / 2, low_knob = left + 8, high_knob = right - 8;
    knob_columns(0);
    frame_at(low_knob, y);
    draw_state.left_pressed = 1, draw_state.left_held = 1;
    frame_at(low_knob, y);
    for (int x = low_knob; x < high_knob; x += 20) frame_at(x, y);
    frame_at(high_knob, y);
    draw_state.left_held = 0;
    frame_at(high_knob, y);
    EXPECT_EQ(*c.setting, 127) << "dragged, row " << c.row;
    draw_state.left_pressed = 1, draw_state.left_held = 1;
    frame_at(low_knob, y);
    draw_state.left_held = 0;
    frame_at(low_knob, y);
    EXPECT_EQ(*c.setting, 127) << "clicked off the knob, row " << c.row;
  }
  reset_gui_state();
  screen_metrics = saved_metrics;
  draw_state.mode_index = saved_mode;
}

TEST_F(InGameMenus, OptionDialogs) {
  reset_gui_state();
  open_menu_by_index(8);
  std::vector<Button*> rows = rows_of(8);
  game.header.network_flags |= kNetworkGame;
  for (int r : {1, 2}) {
    rows[size_t(r)]->maintain(*rows[size_t(r)]);
    EXPECT_FALSE(rows[size_t(r)]->flags & kButtonEnabled);
  }
  game.header.network_flags &= uint8_t(~kNetworkGame);
  open_menu_by_index(13);
  Button* brightness = rows_of(13)[5];
  std::vector<int> seen;
  settings.palette_choice = 0;
  ingame.edit_brightness = 0;
  for (int i = 0; i < 6; ++i) {
    click(*brightness);
    const int p1 = packet().param1;
    seen.push_back(p1);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

// The parchment-map button zooms out on the small screen of a one-player game and opens
// the map with the panel hidden otherwise; either way it remembers whether the panel was shown.
TEST_F(InGameMenus, ParchmentMapButtonInBothForms) {
  struct Case {
    int mode;  // the screen mode, set up as the game sets its metrics for it
    bool network;
    int action, view;
    bool panel_after;
  };
  const Case cases[] = {{MODE_320_200_8, false, PCKT_SET_VIEW_TYPE, 5, true},
                        {MODE_640_480_8, false, PCKT_SET_VIEW_TYPE_SAVE_MODE, 4, false},
                        {MODE_320_200_8, true, PCKT_SET_VIEW_TYPE_SAVE_MODE, 4, false}};
  const ScreenMetrics saved = screen_metrics;
  const uint16_t saved_mode = draw_state.mode_index;
  for (const Case& c : cases) {
    reset_gui_state();
    draw_state.mode_index = uint16_t(c.mode);
    screen_metrics = c.mode == MODE_320_200_8 ? ScreenMetrics{640, 400, 2, 32, 8} : ScreenMetrics{640, 400, 1, 16, 16};
    game.header.network_flags = uint8_t(c.network ? kNetworkGame : 0);
    game.header.flags12 = uint8_t((game.header.flags12 | kSidePanelShown) & ~kSidePanelRemembered);
    open_main_panel();
    set_panel_visible(1);
    open_menu_by_index(13);  // an option dialog the button closes
    clear_packet();
    const uint64_t before = runner::sync_hash();
    click(*rows_of(1)[2]);
    EXPECT_EQ(runner::sync_hash(), before) << c.mode;
    const int action = packet().action, view = packet().param1;
    EXPECT_EQ(action, c.action) << c.mode << " " << c.network;
    EXPECT_EQ(view, c.view) << c.mode << " " << c.network;
    EXPECT_TRUE(game.header.flags12 & kSidePanelRemembered) << c.mode;  // the map's return shows the panel again
    EXPECT_EQ(menu_is_open(1) && gui.menus[menu_slot_of_type(1)].visible != 0, c.panel_after) << c.mode;
    const int dialog = menu_slot_of_type(13);
    EXPECT_TRUE(dialog < 0 || gui.menus[dialog].state == kMenuClosing) << c.mode;
  }
  screen_metrics = saved;
  draw_state.mode_index = saved_mode;
  game.header.network_flags = 0;
}

// A game saved while a creature is possessed comes back on the creature panel, not the
// main panel that was open before the load.
TEST_F(InGameMenus, ALoadAfterPossessionOpensTheCreaturePanel) {
  Thing* creature = nullptr;
  for (Thing& t : game.things)
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == 0) creature = &t;
  ASSERT_NE(creature, nullptr);
  ASSERT_EQ(control_creature_directly(0, *creature), 1);
  ASSERT_EQ(me().view_type, 2);
  set_save_catalogue_entry(game.save_catalogue, 6, "Possessed");
  ASSERT_EQ(save_game(6), 1);
  reset_gui_state();
  me().view_type = 1;
  open_main_panel();
  ASSERT_TRUE(menu_is_open(1));
  ASSERT_EQ(load_game(6), 1);
  EXPECT_EQ(me().view_type, 2);
  EXPECT_TRUE(menu_is_open(31));
  EXPECT_FALSE(menu_is_open(1));
  EXPECT_TRUE(game.header.flags12 & kSidePanelShown);
}

// The front end's sound bar (id 75) plays sample 61 once as a test when its value
// changes; the in-game bar and an unchanged value play nothing.
TEST_F(InGameMenus, TheFrontEndSoundBarPlaysATestSample) {
  struct Case {
    uint16_t id;
    int32_t value;
    int plays;
  };
  const Case cases[] = {{75, 40, 1}, {75, 40, 0}, {0, 90, 0}};
  const bool was_off = sound_off;
  SoundKit kit;  // the level runs silent; the bar's test needs a device
  ASSERT_TRUE(kit.opened());
  settings.sound_volume = 100;
  SetSoundMasterVolume(100);
  for (const Case& c : cases) {
    stop_all_sounds_restart_music();
    host::null::audio_clear_calls();
    Button bar{};
    bar.id = c.id;
    int32_t value = c.value;
    bar.content = &value;
    gui_set_sound_volume(bar);
    EXPECT_EQ(SoundKit::started_count(61), c.plays) << c.id << " " << c.value;
    EXPECT_EQ(settings.sound_volume, c.value) << c.id;
  }
  sound_off = was_off;
}

TEST_F(InGameMenus, SaveSlotNamedAsTheEmptyLabelIsNotSaved) {
  reset_gui_state();
  open_menu_by_index(12);
  std::vector<Button*> rows = rows_of(12);
  const char* empty = text_strings[342] ? text_strings[342] : "";
  std::string shouted = empty;
  for (char& ch : shouted) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  std::snprintf(ingame.slot_names[2], kSlotNameBytes, "%s", shouted.c_str());
  game.save_catalogue[2].in_use = 0;
  clear_packet();
  rows[3]->left_click(*rows[3]);
  EXPECT_EQ(game.save_catalogue[2].in_use, 0);
  const int action = packet().action;
  EXPECT_EQ(action, PCKT_TOGGLE_PAUSE);
}

// A save that cannot be written (the save folder is a file) leaves the slot as it was,
// reports, and tells the player; the game goes on.
TEST_F(InGameMenus, AFailedSaveRestoresTheSlotAndSaysSo) {
  namespace fs = std::filesystem;
  const fs::path saves = fs::current_path() / "SAVE", kept = fs::current_path() / "SAVE.kept";  // the demo folder
  std::error_code ec;
  fs::rename(saves, kept, ec);
  { std::ofstream(saves.string()) << "not a folder"; }
  reset_gui_state();
  open_menu_by_index(12);
  std::vector<Button*> rows = rows_of(12);
  std::snprintf(ingame.slot_names[2], kSlotNameBytes, "%s", "My keep");
  game.save_catalogue[2] = SaveCatalogueEntry{};
  std::snprintf(game.save_catalogue[2].name, sizeof game.save_catalogue[2].name, "%s", "Old name");
  ErrorCapture errors;
  clear_packet();
  rows[3]->left_click(*rows[3]);
  fs::remove(saves);
  if (!ec) fs::rename(kept, saves);
  EXPECT_TRUE(errors.saw("Error in save!"));
  EXPECT_EQ(game.save_catalogue[2].in_use, 0);
  EXPECT_STREQ(game.save_catalogue[2].name, "Old name");
  EXPECT_TRUE(menu_is_open(15));
  EXPECT_EQ(ingame.text_box_number, 887);
  const int action = packet().action;
  EXPECT_EQ(action, PCKT_TOGGLE_PAUSE);
}

// A damaged save chosen from the load dialog is refused: the game goes on as it was,
// and the player is told so in the text box, not only the report.
TEST_F(InGameMenus, ARefusedLoadSaysSoOnScreen) {
  set_save_catalogue_entry(game.save_catalogue, 4, "Damaged");
  ASSERT_EQ(save_game(4), 1);
  std::string damaged(sizeof(GameStructure), '\xFF');
  std::memcpy(damaged.data(), &game, 10);  // a whole header: only the body is wrong
  std::ofstream((std::filesystem::current_path() / "SAVE" / "XP1G0004.SAV").string(), std::ios::binary) << damaged;
  const uint32_t turn = game.game_turn;
  reset_gui_state();
  open_menu_by_index(11);
  Button* slot = nullptr;
  for (Button* b : rows_of(11))
    if (b->left_click == gui_load_slot && (b->index & 0xFF) == 4) slot = b;
  ASSERT_NE(slot, nullptr);
  ErrorCapture errors;
  clear_packet();
  slot->left_click(*slot);
  EXPECT_TRUE(errors.saw("Error in load!"));
  EXPECT_EQ(uint32_t{game.game_turn}, turn);
  EXPECT_TRUE(menu_is_open(15));
  EXPECT_EQ(ingame.text_box_number, kTextLoadFailed);
  EXPECT_STRNE(ingame.text_box_text, "");
  const int action = packet().action;
  EXPECT_EQ(action, PCKT_TOGGLE_PAUSE);
  std::filesystem::remove(std::filesystem::current_path() / "SAVE" / "XP1G0004.SAV");
  game.save_catalogue[4] = SaveCatalogueEntry{};
  save_save_catalogue(game.save_catalogue);
}

TEST_F(InGameMenus, MessageTextScrolls) {
  reset_gui_state();
  open_menu_by_index(16);
  Button* text = rows_of(16)[0];
  TextScrollWindow& w = game.gui_values.message_text;
  struct Case {
    int32_t text_height, offset;
    uint8_t request;
    int32_t expected;
  };
  const Case cases[] = {
      {20, 0, 2, 29},      // a short text is centred and ignores the request
      {200, 0, 2, -8},     // down 8
      {200, -50, 1, -42},  // up 8
      {200, -100, 4, -122},  // page down, clamped to the end
      {200, -122, 5, 0},   // page down on the last page wraps to the top
      {200, -100, 5, -178},  // paging round shows the text's tail, unclamped, before it wraps
  };
  for (const Case& c : cases) {
    std::snprintf(w.text, sizeof w.text, "text");
    w.text_height = c.text_height;
    w.scroll_offset = c.offset;
    w.scroll_request = c.request;
    text->flags |= kButtonEnabled;
    gui_area_text_scroll(*text);
    const int32_t offset = w.scroll_offset;
    const int request = w.scroll_request;
    EXPECT_EQ(offset, c.expected) << c.text_height << "/" << int(c.request);
    EXPECT_EQ(request, 0);
  }
}

// Map tooltips on the parchment map (a slab per 4 units from (150, 56)): what the pointer
// rests on, after how many frames, and which still show with the setting off.
TEST_F(InGameMenus, MapTooltipsNameTrapsObjectsSlabsAndRooms) {
  Camera* camera = player_camera(me());
  ASSERT_NE(camera, nullptr);
  camera->view_mode = kViewParchment;
  me().view_mode = 0;
  for (MapElement& m : game.map) m.data |= 1u << 28;  // all revealed to player 0
  settings.tooltips_shown = 1;
  auto lang = [](int n) { return std::string(text_strings[n] ? text_strings[n] : ""); };
  // Frames until a map tooltip is prepared on the slab (0: none within 30), and its text.
  std::string text;
  auto frames_on = [&](int sx, int sy) {
    mouse_clicks.pointer_x = 150 + 4 * sx;
    mouse_clicks.pointer_y = 56 + 4 * sy;
    for (int f = 1; f <= 30; ++f) {
      tooltip.present = false;
      update_map_tooltip();
      if (tooltip.present) {
        text = tooltip.text;
        return f;
      }
    }
    return 0;
  };
  auto cell = [](int sx, int sy) { return Coord3d{uint16_t(768 * sx + 384), uint16_t(768 * sy + 384), 0}; };
  slab_at(40, 40).slab = 11;
  slab_at(40, 40).room = 0;
  slab_at(42, 40).slab = 10;
  slab_at(42, 40).room = 0;
  EXPECT_EQ(frames_on(40, 40), 22);
  EXPECT_EQ(text, lang(slab_kind_attributes(11).name_text));
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(frames_on(42, 40), 22);  // another slab kind restarts the wait
  me().work_state = 12;
  EXPECT_EQ(frames_on(40, 40), 1);  // the query tool: at once
  me().work_state = 0;
  // A room: its kind's name, as its floor slab has none.
  bool found_room = false;
  for (int n = 0; n < kSlabCount && !found_room; ++n) {
    const SlabMap& slab = game.slab_map[n];
    const Room* room = room_of_slab(uint32_t(n));
    if (!room || slab_kind_attributes(slab.slab).name_text != 201) continue;
    found_room = true;
    EXPECT_EQ(frames_on(n % kSlabsPerSide, n / kSlabsPerSide), 22);
    EXPECT_EQ(text, lang(room_kind_row(room->kind).name_text));
  }
  EXPECT_TRUE(found_room);
  // The player's own trap, and a special box (at once), show even with the setting off;
  // an enemy's unrevealed trap is not named.
  Thing* own_trap = create_trap(cell(40, 40), 2, 0);
  Thing* enemy_trap = create_trap(cell(42, 40), 3, 1);
  ASSERT_NE(own_trap, nullptr);
  ASSERT_NE(enemy_trap, nullptr);
  settings.tooltips_shown = 0;
  EXPECT_EQ(frames_on(40, 40), 22);
  EXPECT_EQ(text, lang(workshop_item(2).name_text));
  EXPECT_EQ(frames_on(42, 40), 0);  // neither the trap nor, with the setting off, the slab
  Thing* box = create_object(cell(42, 40), 86, 0, -1);  // special box kind 1
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(frames_on(42, 40), 1);
  EXPECT_EQ(text, lang(420));
  settings.tooltips_shown = 1;
  // A lair totem: its kind's name and "lair", with the slab's delay; with the setting
  // off it is not named.
  slab_at(46, 40).slab = 11;
  ASSERT_NE(create_object(cell(46, 40), 57 + 2, 0, -1), nullptr);  // kind 3's totem
  EXPECT_EQ(frames_on(46, 40), 22);
  EXPECT_EQ(text, "Archer " + lang(577));
  settings.tooltips_shown = 0;
  EXPECT_EQ(frames_on(46, 40), 0);
  settings.tooltips_shown = 1;
  // Unrevealed ground and first person show nothing.
  map_element_at(3 * 44 + 1, 3 * 40 + 1).data &= ~(1u << 28);
  slab_at(44, 40).slab = 11;
  EXPECT_EQ(frames_on(44, 40), 0);
  me().view_mode = kViewFirstPerson;
  EXPECT_EQ(frames_on(40, 40), 0);
  me().view_mode = 0;
}

TEST_F(InGameMenus, MinimapClassesByTheFirstRuleThatApplies) {
  ErrorCapture errors;
  local_player_number = 0;
  const int x = 100, y = 100;
  MapElement& m = game.map[y * 256 + x];
  const uint32_t revealed = 1u << 28;
  struct Case {
    uint8_t flags;
    bool shown;
    uint8_t slab, owner;
    int expected;
  };
  const Case cases[] = {
      {0x04 | 0x80, false, 10, 0, 3}, {0x80, false, 10, 0, 4}, {0x01, false, 10, 0, 5}, {0x00, false, 10, 1, 0},
      {0x00, true, 0, 1, 2},          {0x20, true, 10, 1, 1},  {0x10, true, 10, 1, 0}, {0x00, true, 12, 1, 6},
      {0x00, true, 13, 1, 7},         {0x00, true, 10, 2, 172}, {0x00, true, 10, 7, 174},
  };
  for (const Case& c : cases) {
    m.flags = c.flags;
    m.data = (m.data & 0x0FFFFFFF) | (c.shown ? revealed : 0);
    SlabMap& s = slab_at_cell(x, y);
    s.slab = c.slab;
    s.owner = c.owner;
    EXPECT_EQ(panmap_cell_class(x, y), c.expected) << int(c.flags) << "/" << int(c.slab);
  }
  m.flags = 0x40;  // a door cell without a door
  m.data |= revealed;
  slab_at_cell(x, y).slab = 10;
  EXPECT_EQ(panmap_cell_class(x, y), 0);
  EXPECT_TRUE(errors.saw("No door for flagged position"));
  // Row and column 255 keep their class.
  minimap_classes[255 * 256 + 10] = 77;
  minimap_classes[10 * 256 + 255] = 78;
  panmap_update_area(0, 0, 256, 256);
  EXPECT_EQ(minimap_classes[255 * 256 + 10], 77);
  EXPECT_EQ(minimap_classes[10 * 256 + 255], 78);
}

TEST_F(InGameMenus, PointerIsInsideTheMinimapDiscStrictlyWithinItsRadius) {
  struct Case {
    int32_t x, y;
    bool inside;
  };
  // The disc at corner (10, 20): centre (68, 78), radius 58.
  const Case cases[] = {{68, 78, true},  {10, 78, false}, {11, 78, true},   {68, 135, true},
                        {68, 136, false}, {10, 20, false}, {109, 119, true}, {110, 120, false}};
  for (const Case& c : cases) EXPECT_EQ(pointer_in_circle_at(c.x, c.y, 10, 20), c.inside) << c.x << "," << c.y;
}

TEST_F(InGameMenus, MinimapShowsThePanelWhereNothingIsKnownAndTurnsWithTheCamera) {
  std::vector<uint8_t> screen(640 * 400);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint8_t(40 + (i % 640) % 3);
  GraphicsWindow saved = graphics_window;
  graphics_window.screen_buffer = screen.data();
  graphics_window.screen_width = graphics_window.pitch = 640;
  graphics_window.screen_height = 400;
  panmap_refresh_stale();  // the level start's reveal leaves its classes to be worked out
  std::fill(std::begin(minimap_classes), std::end(minimap_classes), 0);
  panmap_forget_background();
  Camera& cam = me().cameras[me().current_camera & 3];
  cam.x = 128 << 8;
  cam.y = 128 << 8;
  cam.yaw = 0;
  const std::vector<uint8_t> panel = screen;
  panmap_draw(8, 8, 256);
  EXPECT_EQ(panmap_background_count(), 3);
  for (int yy = 8; yy < 124; ++yy)
    for (int xx = 8; xx < 124; ++xx) ASSERT_EQ(screen[yy * 640 + xx], panel[yy * 640 + xx]) << xx << "," << yy;
  // A marked cell right of the centre moves below it after a quarter turn.
  minimap_classes[128 * 256 + 134] = 6;
  panmap_draw(8, 8, 256);
  int32_t ox = 0, oy = 0;
  panmap_origin(&ox, &oy);
  const int r = kMinimapDiscUnits / std::max(1, gui_units_per_pixel()) / 2;
  const int cx = ox + r, cy = oy + r;
  EXPECT_EQ(screen[cy * 640 + cx + 6], 146);
  cam.yaw = 512;
  panmap_draw(8, 8, 256);
  EXPECT_NE(screen[cy * 640 + cx + 6], 146);
  EXPECT_EQ(screen[(cy - 6) * 640 + cx], 146);
  graphics_window = saved;
}

// A hovered room kind shows 31 on even turns and its owners' colours on odd ones; the
// sixth owner's entry of every kind, the hovered one too, blinks with each drawing.
TEST_F(InGameMenus, MinimapHighlightsTheHoveredRoomKindOnEvenTurns) {
  std::vector<uint8_t> screen(640 * 400, 40);
  GraphicsWindow saved = graphics_window;
  graphics_window.screen_buffer = screen.data();
  graphics_window.screen_width = graphics_window.pitch = 640;
  graphics_window.screen_height = 400;
  panmap_forget_background();
  const uint8_t kept_room = gui.hovered_room_kind;
  const uint32_t kept_turn = game.game_turn;
  gui.hovered_room_kind = 3;
  // Drawn twice on a turn: the second drawing blinks the sixth owner of every kind.
  const struct {
    uint32_t turn;
    uint8_t first_owner, sixth_owner, other_kinds_sixth;
  } cases[] = {{2, 31, 31, 164}, {2, 31, 164, 164}, {3, 132, 132, 183}, {4, 31, 31, 132}, {4, 31, 132, 132}};
  for (const auto& c : cases) {
    game.game_turn = c.turn;
    panmap_draw(8, 8, 256);
    EXPECT_EQ(panmap_colour(0, 8 + 6 * 3), c.first_owner) << c.turn;
    EXPECT_EQ(panmap_colour(0, 8 + 6 * 3 + 5), c.sixth_owner) << c.turn;
    EXPECT_EQ(panmap_colour(0, 8 + 6 * 2 + 5), c.other_kinds_sixth) << c.turn;
  }
  gui.hovered_room_kind = kept_room;
  game.game_turn = kept_turn;
  graphics_window = saved;
}

// The demo's first level, started as the program starts it, puts every room, power, trap
// and door on the panels.
class DemoLevelOne : public LevelTest {};

TEST_F(DemoLevelOne, GrantsEveryRoomPowerTrapAndDoor) {
  game.level_campaign.current_level = 1;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  const Dungeon& d = game.dungeons[0];
  for (int room : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}) EXPECT_NE(d.room_available[room], 0) << room;
  for (int power : {18, 2, 5, 11, 3, 6, 13, 9, 7, 8, 10, 12, 15, 14, 19, 16}) EXPECT_GT(d.power_count[power], 0) << power;
  for (int trap = 1; trap <= 6; ++trap) EXPECT_GT(d.trap_known[trap], 0) << trap;
  for (int door = 1; door <= 4; ++door) EXPECT_GT(d.door_known[door], 0) << door;
}

}  // namespace
