// The lobby and the network map of a started front end, with the other machines
// joined to its session on the in-memory transport and answering each exchange with
// their own LobbyMessage blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/FRONTMAP.h"
#include "gui/level_list.h"
#include "gui/network_lobby.h"
#include "gui/network_map.h"
#include "kernel/GAME.h"
#include "core/report_error.h"
#include "kernel/startup_fixture.h"
#include "host/null/display_null.h"
#include "host/null/serial_null.h"
#include "network/KyNetwork.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "tools/datakit/campaign_maps.h"
#include "host/null/input_null.h"
#include "host/input.h"
#include "core/key_bindings.h"
#include "platform/Kykeybd.h"

namespace {

std::vector<std::string> reports;
void keep_report(const char*, int, const char* message) { reports.push_back(message); }

// What a peer sends in the exchange numbered `n` (counting from 0).
using Script = std::function<void(int slot, int n, LobbyMessage& block)>;

class LobbyOverMemory : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_EQ(datakit::write_campaign_maps(dir_.path()), "");  // map picture 0
    // Two levels on the map: level 2 for three players, its flag shown at (591, 284),
    // and level 3 for two.
    const std::string list = "2,3,911,524,Three\r\n3,2,950,704,Two\r\n";
    dir_.write("LEVELS/XP1LEV.TXT", std::vector<uint8_t>(list.begin(), list.end()));
    reports.clear();
    set_error_sink(keep_report);
    words_ = {dir_.path() + "/gloomhold_xp", "-nointro", "-nosound"};
    std::vector<char*> argv;
    for (auto& w : words_) argv.push_back(w.data());
    ASSERT_EQ(game_start(int(argv.size()), argv.data()), kStartReady);
    game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
    game.header.flags15 |= kBackToMainMenu;
    ASSERT_TRUE(frontend_start());
  }
  void TearDown() override {
    set_error_sink(nullptr);
    frontend_set_state(kFrontNone);
    game_end();
    StartupTest::TearDown();
  }

  // Plays `frames` front-end frames in the lobby of service `service` with the peers in
  // `slots` (bit 0 the game's own machine), each peer block from `script`; a peer
  // whose script clears the present bit leaves the session. `check` runs after each frame.
  void play(uint8_t slots, int service, int frames, const Script& script,
            const std::function<void(int frame)>& check = {}, int32_t state = kFrontNetLobby) {
    MemoryPeers peers(slots, 0);
    std::vector<int> counts(4, 0);
    peers.answer_exchanges([&](int slot, const uint8_t*, uint32_t size, uint8_t* block) {
      if (size != sizeof(LobbyMessage)) return false;  // the game has left the lobby
      LobbyMessage m{};
      m.flags = 1 | (kComputerPlayersUnset << 1);
      m.alliances = kAlliancesUnset;
      m.version1 = kLobbyVersion1;
      m.version2 = kLobbyVersion2;
      script(slot, counts[size_t(slot)]++, m);
      if (!message_present(m)) return false;
      std::memcpy(block, &m, sizeof m);
      return true;
    });
    ASSERT_TRUE(peers.run(net_player_info, &net_local_slot, [&] {
      net_front = NetFrontState{};
      net_front.selected_service = service;
      net_front.local_place = uint32_t(net_local_slot);
      net_front.computer_players = 0;
      ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(net_front.blocks, sizeof(LobbyMessage)), 0);
      if (state == kFrontNetMap) network_map_several = true;
      frontend_set_state(state);
      for (int f = 0; f < frames && frontend_state == state; ++f) {
        frontend_frame();
        if (check) check(f);
      }
    }));
  }
  bool saw(const std::string& text) const {
    for (const std::string& r : reports)
      if (r == text) return true;
    return false;
  }
  std::vector<std::string> words_;
};

// A click of the left button at (x, y) over the next frames.
void click_at(int x, int y, int frame) {
  if (frame == 0) {
    draw_state.pointer_x = x;
    draw_state.pointer_y = y;
  }
  draw_state.left_pressed = frame == 1;
  draw_state.left_held = frame == 1;
  draw_state.left_released = frame == 2;
}

// A peer's hand on the network map: at (x, y), voting `vote`.
void map_block(LobbyMessage& m, int vote, int x = 400, int y = 400) {
  m.flags = 1;
  m.param1 = uint8_t(int8_t(vote));
  m.version1 = uint16_t(x);
  m.version2 = uint16_t(y);
}

constexpr int kKeyH = 35, kKeyI = 23, kKeyEnter = 28;

TEST_F(LobbyOverMemory, PeersChatAllyAndSetComputerPlayersAndHostileMessagesAreIgnored) {
  play(0x07, kServiceDatagram, 12, [](int slot, int n, LobbyMessage& m) {
    if (slot == 1) {
      const int keys[] = {kKeyH, kKeyI, kKeyEnter};
      if (n < 3) {
        set_message_kind(m, kLobbyKey);
        m.param1 = uint8_t(keys[n]);
      } else if (n == 3) {
        set_message_kind(m, kLobbyAlliance);  // places 0 and 2: not the sender's pair
        m.param1 = 0;
        m.param2 = 2;
      } else if (n == 4) {
        set_message_kind(m, kLobbyAlliance);
        m.param1 = 1;
        m.param2 = 0;
      } else if (n == 5) {
        set_message_kind(m, kLobbyKey);  // a code no key has
        m.param1 = 200;
      }
    }
    if (slot == 2) {
      if (n == 6) {
        set_message_kind(m, kLobbyComputerPlayers);
        m.param1 = 9;  // no such setting
      } else if (n == 7) {
        set_message_kind(m, kLobbyComputerPlayers);
        m.param1 = 1;
      }
    }
  });
  EXPECT_EQ(net_front.player_count, 3);
  ASSERT_EQ(net_front.chat_count, 1);
  EXPECT_EQ(net_front.chat[0].place, 1);
  EXPECT_STREQ(net_front.chat[0].text, "hi");
  EXPECT_EQ(players_are_allied(0, 1), 1);
  EXPECT_EQ(players_are_allied(0, 2), 0);
  EXPECT_EQ(computer_players_in_free_slots(), 1);
  EXPECT_FALSE(saw("KyNetwork_Exchange failed"));
}

// A player types faster than the lobby's frames come (a frame waits on the exchange for
// as long as a peer is slow): every key of the burst reaches the line in its order, one
// message an exchange, and the Shift of each stays its own. A key typed before the lobby
// opened is not part of the line.
TEST_F(LobbyOverMemory, KeysTypedWithinOneFrameAllReachTheChatLine) {
  keyboard_decode(uint32_t(host::key_lparam(uint8_t(kKeyI), false, false)));
  keyboard_decode(uint32_t(host::key_lparam(uint8_t(kKeyI), false, true)));
  play(0x03, kServiceDatagram, 8, [](int, int, LobbyMessage&) {}, [](int frame) {
    if (frame != 0) return;
    auto key = [](int k, bool released) { keyboard_decode(uint32_t(host::key_lparam(uint8_t(k), false, released))); };
    key(scan::kLeftShift, false);
    key(kKeyH, false);
    key(kKeyH, true);
    key(scan::kLeftShift, true);
    for (int k : {kKeyI, kKeyEnter}) {
      key(k, false);
      key(k, true);
    }
  });
  ASSERT_EQ(net_front.chat_count, 1);
  EXPECT_EQ(net_front.chat[0].place, int(net_front.local_place));
  EXPECT_STREQ(net_front.chat[0].text, "Hi");
}

TEST_F(LobbyOverMemory, StartWithAnotherVersionEndsTheSession) {
  // The versions' box waits for a key: Escape is pressed again at every frame shown.
  for (uint32_t frame = 1; frame < 600; ++frame)
    host::null::input_script(frame, host::null::key_message(1, false, false));
  play(0x03, kServiceDatagram, 6, [](int, int n, LobbyMessage& m) {
    if (n == 2) {
      set_message_kind(m, kLobbyStart);
      m.version2 = 13;
    }
  });
  EXPECT_EQ(network_provider(), nullptr);
  EXPECT_NE(frontend_state, kFrontNetLobby);
  EXPECT_NE(frontend_state, kFrontNetMap);
}

TEST_F(LobbyOverMemory, StartWithOneVersionOpensTheNetworkMapForEveryone) {
  play(0x03, kServiceDatagram, 6, [](int, int n, LobbyMessage& m) {
    if (n == 2) set_message_kind(m, kLobbyStart);
  });
  EXPECT_EQ(frontend_state, kFrontNetMap);
  frontend_set_state(kFrontMainMenu);
}

TEST_F(LobbyOverMemory, ASerialLobbyEndsWhenTheOtherPlayerLeaves) {
  // The lobby ends and the cable's service starts again; here its port cannot be
  // opened (the in-memory serial devices have none at the default path), so the front
  // end goes back to the main menu, and no device of the machine is touched.
  host::null::serial_null_install();
  play(0x03, kServiceSerial, 40, [](int, int n, LobbyMessage& m) {
    if (n == 3) m.flags = 0;  // leaves
  });
  host::null::serial_null_uninstall();
  EXPECT_EQ(network_provider(), nullptr);
  EXPECT_EQ(frontend_state, kFrontMainMenu);
}

TEST_F(LobbyOverMemory, OnTheMapTwoOfThreeAgreeingStartTheirLevel) {
  bool zoomed_early = false;
  play(0x07, kServiceDatagram, 150, [](int slot, int, LobbyMessage& m) { map_block(m, slot == 1 ? 0 : 1); },
       [&](int f) {
         if (f < 4) click_at(600, 300, f);
         if (f == 3 && frontend_state != kFrontNetMap) zoomed_early = true;
       },
       kFrontNetMap);
  EXPECT_FALSE(zoomed_early);
  EXPECT_EQ(frontend_state, kFrontStartNetLevel);
  const uint32_t next = game.header.next_level;
  EXPECT_EQ(next, 2u);
  frontend_set_state(kFrontMainMenu);
}

// The zoom does not stop the hand: a right click takes the vote back and puts the
// pointer on the flag, though the level chosen still starts.
TEST_F(LobbyOverMemory, OnTheMapARightClickDuringTheZoomPutsThePointerOnTheFlag) {
  int zoom_frame = -1, pointer_x = -1, pointer_y = -1, flag_x = 0, flag_y = 0;
  play(0x07, kServiceDatagram, 150, [](int slot, int, LobbyMessage& m) { map_block(m, slot == 1 ? 0 : 1); },
       [&](int f) {
         if (f < 4) click_at(600, 300, f);
         if (zoom_frame < 0 && frontmap_zooming()) zoom_frame = f;
         if (zoom_frame < 0) return;
         const int n = f - zoom_frame;
         draw_state.right_pressed = draw_state.right_held = n == 1;
         draw_state.right_released = n == 2;
         if (n == 1) {  // the view the next frame's input sees
           int32_t sx = 0, sy = 0;
           frontmap_scroll(&sx, &sy);
           flag_x = 911 - sx;
           flag_y = 524 - sy;
         }
         if (n == 3) {
           pointer_x = draw_state.pointer_x;
           pointer_y = draw_state.pointer_y;
         }
       },
       kFrontNetMap);
  ASSERT_GE(zoom_frame, 0);
  EXPECT_EQ(pointer_x, flag_x);
  EXPECT_EQ(pointer_y, flag_y);
  EXPECT_EQ(frontend_state, kFrontStartNetLevel);
  frontend_set_state(kFrontMainMenu);
}

TEST_F(LobbyOverMemory, OnTheMapTwoDifferingVotesNeverStart) {
  play(0x03, kServiceDatagram, 60, [](int, int, LobbyMessage& m) { map_block(m, 1); },
       [](int f) {
         if (f < 4) click_at(600, 300, f);
       },
       kFrontNetMap);
  EXPECT_EQ(frontend_state, kFrontNetMap);
  frontend_set_state(kFrontMainMenu);
}

// A player's name stands on a box of the place's colour at (28, 32) from the hand, even
// where that is past the screen's edge: the screen clips it, nothing moves it in.
TEST_F(LobbyOverMemory, OnTheMapANameStandsAtItsHandWhereverThatIs) {
  constexpr uint8_t kPlaceOneColour = 58;
  const struct {
    int hand_y;
    bool on_screen;
  } cases[] = {{600, true}, {714, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hand_y);
    int at_box = -1, bottom_row = -1;
    play(0x03, kServiceDatagram, 4, [&](int, int, LobbyMessage& m) { map_block(m, -1, 500, c.hand_y); },
         [&](int) {
           const host::null::Frame* f = host::null::display_frame();
           ASSERT_NE(f, nullptr);
           // The view is centred: its corner at (320, 240) on the map.
           const int x = 500 - 320 - 18 + 28, y = c.hand_y - 240 - 25 + 32;
           at_box = y + 1 < f->height ? f->pixels[size_t((y + 1) * f->width + x + 1)] : -1;
           bottom_row = 0;
           for (int i = x; i < x + 40; ++i) bottom_row += f->pixels[size_t((f->height - 1) * f->width + i)] == kPlaceOneColour;
         },
         kFrontNetMap);
    EXPECT_EQ(at_box == kPlaceOneColour, c.on_screen);
    if (!c.on_screen) EXPECT_EQ(bottom_row, 0);
    frontend_set_state(kFrontMainMenu);
  }
}

// The session menu's player list and the lobby's chat log have their knobs on the bars
// between their arrows: the knob's centre (colour 104 in the kit's art) stands there.
TEST_F(LobbyOverMemory, TheSessionPlayersAndTheChatShowTheirKnobs) {
  const struct {
    int32_t state;
    int x, y;  // the knob's corner
  } cases[] = {{kFrontNetSession, 382, 294}, {kFrontNetLobby, 532, 314}};
  for (const auto& c : cases) {
    int centre = -1;
    play(0x03, kServiceDatagram, 3, [](int, int, LobbyMessage&) {},
         [&](int) {
           const host::null::Frame* f = host::null::display_frame();
           ASSERT_NE(f, nullptr);
           centre = f->pixels[size_t((c.y + 12) * f->width + c.x + 12)];
         },
         c.state);
    EXPECT_EQ(centre, 104) << c.state;
    frontend_set_state(kFrontMainMenu);
  }
}

TEST_F(LobbyOverMemory, EscapeOnAnyMachineTakesEveryoneBackToTheLobby) {
  play(0x03, kServiceDatagram, 20, [](int, int n, LobbyMessage& m) { map_block(m, n == 5 ? -2 : -1); }, {},
       kFrontNetMap);
  EXPECT_EQ(frontend_state, kFrontNetLobby);
  frontend_set_state(kFrontMainMenu);
}

}  // namespace
