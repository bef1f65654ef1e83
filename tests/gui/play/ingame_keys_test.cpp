// The local player's keys and the panels' zoom clicks on the GUI kit level: what each
// sends or changes, through the same frame the program reads (keys down, then the local
// input read) or the click the input code makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/key_bindings.h"
#include "core/records/camera.h"
#include "core/records/person.h"
#include "core/settings.h"
#include "creatures/battle.h"
#include "gui/event_bars.h"
#include "gui/panel_draw.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/ingame_internal.h"
#include "kernel/PACKET.h"
#include "kernel/thing_create.h"
#include "rooms/EVENTS.h"
#include "rooms/workshop.h"
#include "kernel/local_input.h"
#include "core/STRUCTS.h"
#include "platform/Sddsdk.h"
#include "platform/Kykeybd.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tests/gui/play/ingame_fixture.h"
#include "tools/runner/runner.h"

namespace {

class InGameKeys : public InGameMenus {
 protected:
  void SetUp() override {
    InGameMenus::SetUp();
    init_key_name_table();
    keyboard_reset();
    mouse_clicks = MouseClicks{};
    reset_local_input();
    me().view_type = 1;
    me().view_mode = kViewIsometric;
    me().work_state = 1;
    ingame.objective_pending = 0;  // else the objective's event is sent each frame
  }
  void TearDown() override {
    keyboard_reset();
    mouse_clicks = MouseClicks{};
  }

  // One frame with these keys down and the packet cleared before it.
  static void frame(std::initializer_list<int> keys) {
    clear_packet();
    keyboard_reset();
    for (int k : keys) keyboard_state.key_down[k].store(1);
    read_modifier_keys();
    keyboard_reset();
  }
  // The main panel's menu is on screen (the side panel's menus follow it).
  static bool panel_shown() {
    const int slot = menu_slot_of_type(1);
    return slot >= 0 && gui.menus[slot].visible;
  }
  static int binding_key(int binding) { return settings.key_bindings[binding].scan_code; }
};

// Tab shows and hides the side panel in the dungeon view; riding along it flips the
// shown bit alone, leaving the panel's menus as they are.
TEST_F(InGameKeys, TabTogglesTheSidePanel) {
  const bool shown = game.header.flags12 & kSidePanelShown;
  frame({scan::kTab});
  EXPECT_EQ(bool(game.header.flags12 & kSidePanelShown), !shown);
  EXPECT_EQ(panel_shown(), !shown);
  frame({scan::kTab});
  EXPECT_EQ(bool(game.header.flags12 & kSidePanelShown), shown);
  EXPECT_EQ(panel_shown(), shown);

  Thing& rider = *creatures_of(0).at(0);
  me().view_type = 3;
  me().controlled_thing = rider.index;
  me().controlled_thing_turn = rider.creation_turn;
  const bool menus_before = panel_shown();
  frame({scan::kTab});
  EXPECT_EQ(packet().action, 0);
  EXPECT_EQ(bool(game.header.flags12 & kSidePanelShown), !shown);
  EXPECT_EQ(panel_shown(), menus_before);
  frame({scan::kTab});
  EXPECT_EQ(bool(game.header.flags12 & kSidePanelShown), shown);
}

// F8 flips the tooltips and writes the settings file, so a fresh read keeps the choice.
TEST_F(InGameKeys, F8TogglesTooltipsAndSavesThem) {
  for (int round = 0; round < 2; ++round) {
    const uint8_t before = settings.tooltips_shown;
    frame({scan::kF8});
    EXPECT_EQ(settings.tooltips_shown, before ? 0 : 1);
    const uint8_t chosen = settings.tooltips_shown;
    settings.tooltips_shown = before;
    ASSERT_EQ(load_settings(), 1);
    EXPECT_EQ(settings.tooltips_shown, chosen) << "round " << round;
  }
}

// The battle key zooms to the current battle only when there is one.
TEST_F(InGameKeys, TheBattleKeyZoomsToTheCurrentBattle) {
  dungeon().battle_panel_state[0] = dungeon().battle_panel_state[1] = dungeon().battle_panel_state[2] = 0;
  frame({binding_key(kBindBattle)});
  EXPECT_EQ(packet().action, 0);

  const std::vector<Thing*> mine = creatures_of(0), heroes = creatures_of(4);
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(heroes.empty());
  for (Thing* t : mine) person_of(*t)->combat_flags = 1;
  for (Thing* t : heroes) person_of(*t)->combat_flags = 1;
  add_creature_to_battle(*mine[0], heroes[0]);
  add_creature_to_battle(*heroes[0], mine[0]);
  const int battle = battle_find_first_for_player(0);
  ASSERT_GT(battle, 0);
  dungeon().battle_panel_state[0] = uint8_t(battle);
  dungeon().battle_panel_state[2] = uint8_t(battle);
  frame({binding_key(kBindBattle)});
  EXPECT_EQ(packet().action, PCKT_ZOOM_TO_BATTLE);
  EXPECT_EQ(pv(packet().param1), battle);
  EXPECT_EQ(dungeon().battle_panel_state[0], battle);  // the only battle stays current
}

// The annoyed key walks the player's annoyed creatures in list order, wrapping to the
// first, and sends nothing when none is annoyed.
TEST_F(InGameKeys, TheAnnoyedKeyWalksTheAnnoyedCreatures) {
  const std::vector<Thing*> mine = creatures_of(0);
  ASSERT_GE(mine.size(), 6u);
  for (Thing* t : mine) person_of(*t)->anger_flags &= uint8_t(~0x01);
  frame({binding_key(kBindAnnoyed)});
  EXPECT_EQ(packet().action, 0);

  person_of(*mine[1])->anger_flags |= 0x01;
  person_of(*mine[4])->anger_flags |= 0x01;
  std::vector<int> visited;
  for (int n = 0; n < 3; ++n) {
    const uint64_t before = runner::sync_hash();  // the cycle is this machine's alone
    frame({binding_key(kBindAnnoyed)});
    EXPECT_EQ(runner::sync_hash(), before) << n;
    ASSERT_EQ(packet().action, PCKT_ZOOM_TO_POSITION) << n;
    const int x = pv(packet().param1), y = pv(packet().param2);
    const auto at = std::find_if(mine.begin(), mine.end(), [&](Thing* t) { return t->pos.x == x && t->pos.y == y; });
    ASSERT_NE(at, mine.end());
    visited.push_back(int(at - mine.begin()));
  }
  EXPECT_NE(visited[0], visited[1]);
  EXPECT_EQ(visited[0], visited[2]);
  std::vector<int> both = {visited[0], visited[1]};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<int>{1, 4}));
}

// The cycle goes on from the creature the dungeon remembers, as a loaded game keeps it.
TEST_F(InGameKeys, TheAnnoyedKeyGoesOnFromTheDungeonsMark) {
  std::vector<Thing*> listed;  // the player's creatures in list order
  for (uint16_t i = dungeon().creature_list; i != 0 && listed.size() < 64; i = person_of(game.things[i])->owner_list_next)
    listed.push_back(&game.things[i]);
  ASSERT_GE(listed.size(), 4u);
  for (Thing* t : listed) person_of(*t)->anger_flags &= uint8_t(~0x01);
  for (size_t i : {size_t{0}, size_t{2}, size_t{3}}) person_of(*listed[i])->anger_flags |= 0x01;
  dungeon().last_annoyed_creature = listed[2]->index;
  frame({binding_key(kBindAnnoyed)});
  ASSERT_EQ(packet().action, PCKT_ZOOM_TO_POSITION);
  EXPECT_EQ(pv(packet().param1), listed[3]->pos.x);
  EXPECT_EQ(pv(packet().param2), listed[3]->pos.y);
}

// A right release in the dungeon view leaves the query: its pages close and work state 1
// is asked for.
TEST_F(InGameKeys, ARightReleaseLeavesTheQueryAndClosesItsPages) {
  reset_gui_state();
  open_menu_by_index(31);
  ASSERT_TRUE(menu_is_open(31));
  const Thing& queried = *creatures_of(0).at(0);
  me().work_state = 12;
  me().controlled_thing = queried.index;
  me().controlled_thing_turn = queried.creation_turn;
  mouse_clicks.pointer_x = 400;  // over the view, clear of the panel
  draw_state.pointer_y.store(200);
  mouse_clicks.right.released = 1;
  frame({});
  EXPECT_EQ(packet().action, PCKT_SET_WORK_STATE);
  EXPECT_EQ(pv(packet().param1), 1);
  const int slot = menu_slot_of_type(31);
  EXPECT_TRUE(slot < 0 || gui.menus[slot].state == kMenuClosing);
}

// Any zoom from the query work state ends the query first (player instance 10); the
// same zoom from work state 1 starts no such instance.
TEST_F(InGameKeys, AZoomEndsTheQueryFirst) {
  for (const int state : {15, 1}) {
    Thing& queried = *creatures_of(0).at(0);
    me().player_instance = 0;
    me().work_state = uint8_t(state);
    me().controlled_thing = queried.index;
    set_packet_action(packet(), PCKT_ZOOM_TO_POSITION, uint16_t(queried.pos.x), uint16_t(queried.pos.y));
    process_packets();
    if (state == 15)
      EXPECT_EQ(me().player_instance, 10);
    else
      EXPECT_NE(me().player_instance, 10);
  }
}

// The defeated player's button sends action 110; carried out, the player gets a floating
// spirit at its heart, marked held, and its camera zoom is kept for the way back. With
// no heart there is no spirit: the fault is reported and the zoom is kept all the same.
TEST_F(InGameKeys, TheDefeatedPanelsButtonMakesAFloatingSpirit) {
  grant_everything();
  reset_gui_state();
  open_menu_by_index(38);
  Button* spirit_button = nullptr;
  for (Button* b : rows_of(38))
    if (b->sprite == 114 && b->left_click) spirit_button = b;
  ASSERT_NE(spirit_button, nullptr);
  clear_packet();
  click(*spirit_button);
  ASSERT_EQ(packet().action, PCKT_FLOATING_SPIRIT);

  auto spirits = [] {
    std::vector<Thing*> found;
    for (Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.model == 31 && t.owner == 0)
        found.push_back(&t);
    return found;
  };
  const size_t before = spirits().size();
  me().cameras[me().current_camera & 3].zoom = 3000;
  // A player who has lost has no heart thing left; the spirit rises where it stood, and
  // the player takes it in hand.
  const uint16_t heart_x = dungeon().heart_position[0], heart_y = dungeon().heart_position[1];
  dungeon().heart_thing = 0;
  process_packets();
  const std::vector<Thing*> after = spirits();
  ASSERT_EQ(after.size(), before + 1);
  const Thing& spirit = *after.back();
  EXPECT_EQ(spirit.pos.x >> 8, heart_x >> 8);
  EXPECT_EQ(spirit.pos.y >> 8, heart_y >> 8);
  EXPECT_TRUE(person_of(spirit)->possession_flags & 0x02);
  EXPECT_EQ(me().controlled_thing, spirit.index);
  EXPECT_EQ(pv(me().saved_zoom), 3000);

  ErrorCapture errors;
  me().cameras[me().current_camera & 3].zoom = 4000;
  create_floating_spirit(kPlayerCount);  // no such player
  EXPECT_TRUE(errors.saw("Unable to create floating spirit"));
  EXPECT_EQ(spirits().size(), after.size());
}

// A right click on a trap or door button zooms to the player's next one of its model,
// in list order, back to the first after the last; another player's are passed over.
TEST_F(InGameKeys, TrapAndDoorButtonsZoomToTheNextOfTheirModel) {
  grant_everything();
  reset_gui_state();
  open_menu_by_index(4);
  Button* trap_button = nullptr;
  Button* door_button = nullptr;
  for (Button* b : rows_of(4)) {
    if (b->right_click != gui_zoom_trap) continue;
    const int item = int(button_number(*b));
    Button*& slot = workshop_item(item).work_state == 18 ? door_button : trap_button;
    if (slot == nullptr) slot = b;
  }
  ASSERT_TRUE(trap_button && door_button);
  auto cell = [](int x, int y) { return Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}; };
  const int trap_model = workshop_item(int(button_number(*trap_button))).model;
  const int door_model = workshop_item(int(button_number(*door_button))).model;
  ASSERT_NE(create_trap(cell(40, 40), trap_model, 0), nullptr);
  ASSERT_NE(create_trap(cell(46, 40), trap_model, 0), nullptr);
  ASSERT_NE(create_trap(cell(43, 40), trap_model, 1), nullptr);
  ASSERT_NE(create_door(cell(40, 46), door_model, 0, 0, 0), nullptr);
  ASSERT_NE(create_door(cell(46, 46), door_model, 0, 0, 0), nullptr);
  ASSERT_NE(create_door(cell(43, 46), door_model, 0, 1, 0), nullptr);
  struct Case {
    Button* button;
    uint8_t action;
    uint8_t thing_class;
    int model;
  } cases[] = {{trap_button, PCKT_ZOOM_TO_TRAP, kThingTrap, trap_model},
               {door_button, PCKT_ZOOM_TO_DOOR, kThingDoor, door_model}};
  for (const Case& c : cases) {
    std::vector<int> own;
    for (const Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == c.thing_class && t.model == c.model && t.owner == 0)
        own.push_back(t.index);
    ASSERT_GE(own.size(), 2u);
    std::vector<int> zoomed;
    for (size_t n = 0; n <= own.size(); ++n) {
      clear_packet();
      click(*c.button, true);
      ASSERT_EQ(packet().action, c.action);
      zoomed.push_back(pv(packet().param1));
    }
    std::vector<int> round(zoomed.begin(), zoomed.end() - 1);
    std::sort(round.begin(), round.end());
    EXPECT_EQ(round, own) << "each of the player's own once, no other's";
    EXPECT_EQ(zoomed.back(), zoomed.front()) << "back to the first after the last";
    // Carried out, the camera is sent to the thing.
    const Thing& target = game.things[zoomed.back()];
    process_packets();
    const uint16_t zoom_x = me().zoom_target_x;
    EXPECT_EQ(zoom_x, pv(target.pos.x));
  }
}

// A right click on a creature kind's row zooms to the highest-level creature of the kind,
// or with Shift held to the lowest (level 0 included).
TEST_F(InGameKeys, ShiftZoomsToTheLowestLevelCreatureOfAKind) {
  grant_everything();
  reset_gui_state();
  open_menu_by_index(5);
  compute_tab_list();  // the rows' kinds, as the panel's turn update lists them
  Button* row = nullptr;
  int kind = 0;
  for (Button* b : rows_of(5)) {
    if (b->right_click != gui_zoom_row) continue;
    kind = creature_row_kind(b->index & 0xFF);
    if (kind > 0 && kind != 23) {
      row = b;
      break;
    }
  }
  ASSERT_NE(row, nullptr);
  std::vector<Thing*> of_kind;
  for (Thing* t : creatures_of(0))
    if (t->model == kind) of_kind.push_back(t);
  ASSERT_FALSE(of_kind.empty());
  for (Thing* t : of_kind) person_of(*t)->experience_level = 4;
  // Made where they stand, so each is on the list of its own map cell.
  Coord3d at = of_kind[0]->pos;
  at.x = uint16_t(at.x + 1024);
  Thing* low = create_creature(at, kind, 0);
  at.x = uint16_t(at.x - 512);
  Thing* high = create_creature(at, kind, 0);
  ASSERT_TRUE(low && high);
  person_of(*low)->experience_level = 0;
  person_of(*high)->experience_level = 7;
  for (const bool shift : {false, true}) {
    keyboard_reset();
    if (shift) keyboard_state.key_down[42].store(1);
    clear_packet();
    click(*row, true);
    keyboard_reset();
    ASSERT_EQ(packet().action, PCKT_ZOOM_TO_POSITION) << shift;
    const Thing* wanted = shift ? low : high;
    EXPECT_EQ(pv(packet().param1), pv(wanted->pos.x)) << shift;
    EXPECT_EQ(pv(packet().param2), pv(wanted->pos.y)) << shift;
  }
}

// The message bar's zoom button is on only for an event with a place, and sends the
// open event's zoom; carried out, the camera goes to the event's place.
TEST_F(InGameKeys, TheMessageBarsZoomButtonGoesToTheOpenEvent) {
  reset_gui_state();
  const int placed = create_event(20 * 256, 30 * 256, 5, 0, 2);
  ASSERT_GT(placed, 0);
  activate_event(0, placed);
  ASSERT_TRUE(menu_is_open(16));
  Button* zoom = nullptr;
  for (Button* b : rows_of(16))
    if (b->left_click == gui_click_current_event) zoom = b;
  ASSERT_NE(zoom, nullptr);
  clear_packet();
  click(*zoom);
  EXPECT_EQ(packet().action, PCKT_ZOOM_TO_EVENT);
  EXPECT_EQ(pv(packet().param1), placed);
  process_packets();
  const uint16_t zoom_x = me().zoom_target_x, zoom_y = me().zoom_target_y;
  EXPECT_EQ(zoom_x, 20 * 256);
  EXPECT_EQ(zoom_y, 30 * 256);

  Event& event = game.events[placed];
  event.x = event.y = 0;
  event.target = 0;
  clear_packet();
  click(*zoom);
  EXPECT_EQ(packet().action, 0) << "no place to go to";
}

}  // namespace
