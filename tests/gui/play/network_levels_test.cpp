// Every kit level the network map offers to several players, as each of its players
// meets it: the machine of every seat starts the level in a network game of as many
// players as the level is made for, and its own ROOM and CAST tabs offer rooms to build
// and powers to cast, the same ones the level gives its first seat, from a realm of its
// own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/NEWGUI.h"
#include "gui/level_list.h"
#include "gui/menu_catalogue.h"
#include "gui/side_panel.h"
#include "kernel/INITS.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "tests/kernel/level_fixture.h"

namespace {

constexpr int kRoomsTab = 2, kPowersTab = 3;

// What a seat's machine shows on one tab: the number of each button the player may use.
std::vector<int> usable_on_tab(int type, ButtonCallback maintain) {
  std::vector<int> usable;
  open_menu_by_index(type);
  const int slot = menu_slot_of_type(type);
  for (Button& b : gui.buttons) {
    if (slot < 0 || !(b.flags & kButtonInUse) || b.menu_slot != slot || b.maintain != maintain) continue;
    b.maintain(b);
    if (b.flags & kButtonEnabled) usable.push_back(int(reinterpret_cast<intptr_t>(b.content)));  // its kind
  }
  return usable;
}

struct SeatView {
  bool started = false;
  bool heart = false;
  std::vector<int> rooms, powers;
};

class NetworkLevels : public LevelTest {
 protected:
  void TearDown() override {
    clear_game();
    for (NetPlayerInfo& info : net_player_info) info.active = 0;
    net_local_slot = 0;
    local_player_number = 0;
    game_kind = kGameKindOnePlayer;
  }

  // The levels of the kit's level list, read as the network map reads it.
  static std::vector<LevelEntry> level_list() {
    const std::vector<uint8_t> text = data_dir().read("LEVELS/XP1LEV.TXT");
    const int count = parse_level_name_text(text.data(), int64_t(text.size()));
    return std::vector<LevelEntry>(level_entries, level_entries + count);
  }

  // The level started by the machine of `seat` in a game of `players` humans, and what
  // that machine shows its player.
  SeatView start_as(int level, int players, int seat) {
    clear_game();
    game_kind = kGameKindNetwork;
    game.header.network_flags = kNetworkGame;
    game.level_campaign.current_level = uint32_t(level);
    game.players[0].kind = kPlayerKindGaoler;
    MemoryPeers session(uint8_t((1 << players) - 1), seat);
    session.answer_exchanges([](int, const uint8_t* game_block, uint32_t size, uint8_t* block) {
      if (size != sizeof(Packet)) return true;
      Packet local, p{};
      std::memcpy(&local, game_block, sizeof local);
      p.action = local.action;
      if (local.action == PCKT_START) p.param1 = kPlayerKindGaoler;
      p.checksum = local.checksum;
      std::memcpy(block, &p, sizeof p);
      return true;
    });
    SeatView view;
    const bool ran = session.run(net_player_info, &net_local_slot, [&] {
      view.started = network_start_game() == 1 && local_player_number == seat;
      if (!view.started) return;
      install_ingame_menus();
      view.heart = find_player_heart_object(seat) != nullptr;
      view.rooms = usable_on_tab(kRoomsTab, maintain_room);
      view.powers = usable_on_tab(kPowersTab, maintain_power);
    });
    view.started = view.started && ran;
    return view;
  }
};

TEST_F(NetworkLevels, EverySeatOfEveryLevelForSeveralPlayersCanBuildAndCast) {
  int offered = 0;
  for (const LevelEntry& e : level_list()) {
    // The network map flags the levels made for two to four players.
    if (e.players < 2 || e.players > 4) continue;
    ++offered;
    SeatView first;
    for (int seat = 0; seat < e.players; ++seat) {
      SCOPED_TRACE("level " + std::to_string(e.level) + " (" + e.name + "), seat " + std::to_string(seat) + " of " +
                   std::to_string(e.players));
      const SeatView view = start_as(e.level, e.players, seat);
      ASSERT_TRUE(view.started);
      EXPECT_TRUE(view.heart) << "no realm of its own";
      EXPECT_FALSE(view.rooms.empty()) << "an empty ROOM tab";
      EXPECT_FALSE(view.powers.empty()) << "an empty CAST tab";
      if (seat == 0) {
        first = view;
        continue;
      }
      EXPECT_EQ(view.rooms, first.rooms) << "other rooms than seat 0's";
      EXPECT_EQ(view.powers, first.powers) << "other powers than seat 0's";
    }
  }
  EXPECT_GE(offered, 2);  // the rival's level and the four realms at least
}

}  // namespace
