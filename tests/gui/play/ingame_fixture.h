#pragma once
// The in-game menus on the GUI kit level, started the way the program starts a level,
// with the helpers that open, list and click their buttons as the input code does.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/STRUCTS.h"
#include "core/records/creature_stats.h"
#include "gui/NEWGUI.h"
#include "gui/ingame_gui.h"
#include "gui/menu_catalogue.h"
#include "gui/mouse_clicks.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "tests/kernel/level_fixture.h"

class InGameMenus : public LevelTest {
 protected:
  static constexpr int kGuiLevel = 9;

  void SetUp() override {
    LevelTest::SetUp();
    game.level_campaign.current_level = kGuiLevel;
    game.players[0].kind = kPlayerKindGaoler;
    ASSERT_EQ(network_start_game(), 1);
    install_ingame_menus();
  }

  static Player& me() { return game.players[0]; }
  static Dungeon& dungeon() { return game.dungeons[0]; }
  static Packet& packet() { return *player_packet(me()); }

  // Every room, power, trap and door at hand, and gold to pay for them.
  static void grant_everything() {
    Dungeon& d = dungeon();
    std::fill(std::begin(d.room_available), std::end(d.room_available), 1);
    std::fill(std::begin(d.power_count), std::end(d.power_count), 1);
    std::fill(std::begin(d.trap_known), std::end(d.trap_known), 1);
    std::fill(std::begin(d.door_known), std::end(d.door_known), 1);
    d.total_gold = 1000000;
  }

  // The level's creatures of an owner, imps left out, in slot order.
  static std::vector<Thing*> creatures_of(int owner) {
    std::vector<Thing*> found;
    for (Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == owner && t.model != kImpKind &&
          person_of(t))
        found.push_back(&t);
    return found;
  }

  // The buttons of the open menu of `type`, in row order.
  static std::vector<Button*> rows_of(int type) {
    std::vector<Button*> found;
    const int slot = menu_slot_of_type(type);
    for (Button& b : gui.buttons)
      if (slot >= 0 && (b.flags & kButtonInUse) && b.menu_slot == slot) found.push_back(&b);
    return found;
  }

  // A click as the input code makes it: the press, then the release over the button.
  static void click(Button& b, bool right = false) {
    if (b.maintain) b.maintain(b);
    uint8_t& state = right ? b.right_state : b.left_state;
    ButtonCallback callback = right ? b.right_click : b.left_click;
    press_button(b, state, callback);
    if (b.kind == kButtonRepeat && (b.flags & kButtonEnabled)) state = 1;  // held for one frame
    release_button(b, state, callback);
  }

  static void clear_packet() { set_packet_action(packet(), 0, 0, 0); }
};
