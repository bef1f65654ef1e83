// The lobby's rules on exchanged blocks: the service filter, session names, chat,
// alliances and the computer-players setting, with several machines in one process
// exchanging their blocks by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/network_lobby.h"
#include "gui_fixture.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "support/error_capture.h"

namespace {

// Runs several lobbies in one process and checks that they end alike after exchanging blocks. The
// lobby code works on globals, so each Machine keeps its own copy of them, put in place by enter()
// and taken back by leave(). A test calls start() to make the machines and then exchange(), which
// first collects one block from each machine and then hands the whole set to each of them; type()
// makes one exchange per key. Afterwards the tests compare the stored copies, or enter one machine
// and question the lobby code directly.
constexpr int kKeyA = 30, kKeyB = 48, kKeyEnter = 28, kKeyBackspace = 14;

// One machine's lobby: its front-end state and the chat lines being typed.
struct Machine {
  NetFrontState front;
  NetPlayerInfo info[4] = {};
  // 64 bytes hold 63 characters and the terminator, which is the limit the chat line test runs
  // into.
  char chat[4][64] = {};
  // Makes this machine the current one: lobby calls act on it until another enters. Changes made
  // afterwards are kept only if leave() follows; tests that merely ask questions leave it out.
  void enter() {
    net_front = front;
    std::memcpy(net_player_info, info, sizeof info);
    for (int p = 0; p < 4; ++p) std::memcpy(game.players[p].chat_text, chat[p], 64);
  }
  void leave() {
    front = net_front;
    std::memcpy(info, net_player_info, sizeof info);
    for (int p = 0; p < 4; ++p) std::memcpy(chat[p], game.players[p].chat_text, 64);
  }
};

// Machines 0..n-1 at places 0..n-1; `act` runs on each before its block is taken.
class Lobby : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table holds a bare pointer into font_, so TearDown() clears it before the fixture's font
    // is destroyed.
    frontfont_table[1] = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(font_.first()));
    text_strings[874] = "Serial cable";
    text_strings[876] = "Local network";
  }
  void TearDown() override {
    frontfont_table[1] = nullptr;
    text_strings[874] = text_strings[876] = nullptr;
  }
  void start(int n) {
    machines_.assign(size_t(n), Machine{});
    for (int i = 0; i < n; ++i) {
      Machine& m = machines_[size_t(i)];
      // Entering first brings in the new machine's zeroed players and chat lines; otherwise those
      // left in the globals by the previous machine or test would be saved as this one's.
      m.enter();
      net_front = NetFrontState{};
      net_front.local_place = uint32_t(i);
      for (int p = 0; p < n; ++p) {
        net_player_info[p].active = 1;
        std::snprintf(net_player_info[p].name, kNetNameBytes, "P%d", p);
      }
      lobby_reset();
      // Set after lobby_reset() so that the reset cannot undo it. The other machines learn the
      // value from machine 0's block in the first exchange.
      net_front.computer_players = i == 0 ? 0 : kComputerPlayersUnset;  // the creator sets it
      m.leave();
    }
  }
  // One exchange: every machine fills its block (after `act`), all blocks go to all.
  void exchange(const std::function<void(int)>& act = {}) {
    LobbyMessage sent[4] = {};
    for (size_t i = 0; i < machines_.size(); ++i) {
      machines_[i].enter();
      if (act) act(int(i));
      lobby_fill_local_block();
      // The machine's own block is at index i because start() gave machine i the place i.
      sent[i] = net_front.blocks[i];
      machines_[i].leave();
    }
    // Applying begins only when the last block has been taken, since each machine needs the full
    // set.
    for (Machine& m : machines_) {
      m.enter();
      std::memcpy(net_front.blocks, sent, sizeof sent);
      bool agree = false;
      // Both results are overwritten for each machine, so after the exchange they are those of the
      // last one.
      last_start_ = lobby_apply_blocks(agree);
      last_agree_ = agree;
      lobby_after_blocks();
      m.leave();
    }
  }
  // Every machine holds the same alliances, setting, chat log and typed lines.
  void expect_same() {
    const Machine& a = machines_[0];
    for (const Machine& b : machines_) {
      EXPECT_EQ(a.front.alliances, b.front.alliances);
      EXPECT_EQ(a.front.computer_players, b.front.computer_players);
      // A difference in the counts ends the comparison here, so the loop never reads a line that
      // one of the logs lacks.
      ASSERT_EQ(a.front.chat_count, b.front.chat_count);
      for (int i = 0; i < a.front.chat_count; ++i) {
        EXPECT_EQ(a.front.chat[i].place, b.front.chat[i].place);
        EXPECT_STREQ(a.front.chat[i].text, b.front.chat[i].text);
      }
      // Whole buffers are compared, so bytes left behind a terminator must agree too, not only the
      // visible text.
      EXPECT_EQ(std::memcmp(a.chat, b.chat, sizeof a.chat), 0);
    }
  }
  void type(int machine, const std::vector<int>& keys) {
    // Each key gets an exchange of its own, because a second key pressed before the block is taken
    // would be lost.
    for (int key : keys)
      exchange([&](int i) {
        if (i == machine) lobby_key(key, false);
      });
  }

  TestSprites font_{id_font(6, 8)};
  std::vector<Machine> machines_;
  int last_start_ = -1;
  bool last_agree_ = true;
};

TEST_F(Lobby, OnlyTheSerialAndIpxServicesAreListed) {
  ErrorCapture errors;
  net_front = NetFrontState{};
  // Five names give two entries, listed under the texts from SetUp() and not under the names
  // passed in; the two spellings of ipx together add one.
  for (const char* name : {"Serial", "Modem", "Session service", "ipx", "IPX"}) service_list_add(name);
  ASSERT_EQ(net_front.service_count, 2);
  EXPECT_STREQ(net_front.services[0], "Serial cable");
  EXPECT_STREQ(net_front.services[1], "Local network");
  EXPECT_TRUE(errors.saw("Unrecognised Network Service"));
}

TEST_F(Lobby, ACreatedSessionCountsTheListedSessionsOfThePlayersName) {
  // The number is the count of matching sessions plus one: "Morg" and "Morg's realm" make the new
  // one the third, while "Morgana" does not count. The 19-letter name is cut to 15 so that the
  // four characters of " (2)" bring it back to 19.
  const struct {
    std::vector<std::string> listed;
    const char* player;
    const char* expected;
  } cases[] = {
      {{"Morg", "Morg's realm", "Other"}, "Morg", "Morg (3)"},
      {{"Other"}, "Morg", "Morg"},
      {{"Morgana"}, "Morg", "Morg"},
      {{"ABCDEFGHIJKLMNOPQRS"}, "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNO (2)"},
  };
  for (const auto& c : cases) {
    // A fresh state empties the session list, so one case's sessions are not counted in the next.
    net_front = NetFrontState{};
    for (const std::string& s : c.listed)
      std::snprintf(net_front.sessions[net_front.session_count++].name, kNetNameBytes, "%s", s.c_str());
    char name[kLobbyNameBytes];
    make_session_name(c.player, name, sizeof name);
    EXPECT_STREQ(name, c.expected);
  }
}

TEST_F(Lobby, ChatTravelsToEveryMachineAndAKeyIsLostWhileTheLocalKindIsBusy) {
  start(3);
  type(1, {kKeyA, kKeyB});
  exchange([](int i) {
    if (i != 2) return;
    lobby_key(kKeyA, false);
    lobby_key(kKeyB, false);  // the kind is taken: lost
  });
  expect_same();
  EXPECT_STREQ(machines_[0].chat[1], "ab");
  EXPECT_STREQ(machines_[0].chat[2], "a");
  // Backspace turns "ab" into "a"; Enter then moves the line into every machine's log and empties
  // the typed line.
  type(1, {kKeyBackspace, kKeyEnter});
  expect_same();
  ASSERT_EQ(machines_[2].front.chat_count, 1);
  EXPECT_EQ(machines_[2].front.chat[0].place, 1);
  EXPECT_STREQ(machines_[2].front.chat[0].text, "a");
  EXPECT_STREQ(machines_[2].chat[1], "");
}

TEST_F(Lobby, AChatLineStopsAt63CharactersOrAt420Pixels) {
  // The two widths meet different limits. With characters exactly that wide, 63 of 6 pixels take
  // 378 and the character limit comes first; at 8 pixels, 52 take 416 and a 53rd would make 424,
  // past 420.
  for (int width : {6, 8}) {
    TestSprites font(id_font(width, 8));
    // This font lives for one pass of the loop, so the table is pointed at the new one before
    // anything is measured.
    frontfont_table[1] = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(font.first()));
    start(2);
    type(0, std::vector<int>(70, kKeyA));
    expect_same();
    machines_[0].enter();
    const std::string line = game.players[0].chat_text;
    const int32_t line_width = get_text_width(line.c_str());
    const int32_t longer = get_text_width((line + "a").c_str());
    if (longer < 420)
      EXPECT_EQ(line.size(), 63u) << width;
    else
      EXPECT_LT(line_width, 420) << width;
    // Also rules out a line that stopped early: it must be full, or one more character must reach
    // 420 pixels.
    EXPECT_TRUE(line.size() == 63u || longer >= 420) << width;
  }
  EXPECT_LT(machines_[0].front.chat_count, 1);
}

TEST_F(Lobby, AlliancesAndTheComputerSettingAreTheSameEverywhere) {
  start(4);
  exchange();
  expect_same();
  EXPECT_EQ(machines_[3].front.alliances, 0);
  EXPECT_EQ(machines_[3].front.computer_players, 0);  // taken from the creator's block
  // One side's message is enough for an alliance, and a machine other than the creator may change
  // the computer setting.
  exchange([](int i) {
    if (i == 1) lobby_send(kLobbyAlliance, 1, 3);
    if (i == 2) lobby_send(kLobbyComputerPlayers, 1, 0);
  });
  expect_same();
  machines_[0].enter();
  EXPECT_EQ(players_are_allied(3, 1), 1);
  EXPECT_EQ(players_are_allied(0, 1), 0);
  EXPECT_EQ(players_are_allied(2, 2), 1);
  EXPECT_EQ(computer_players_in_free_slots(), 1);
  // Place 3 goes: its alliance with each machine's own place is dissolved there.
  for (Machine& m : machines_) m.info[3].active = 0;
  // With its machine gone, place 3 sends an all-zero block in the next exchange.
  machines_.pop_back();
  exchange();
  machines_[1].enter();
  EXPECT_EQ(players_are_allied(1, 3), 0);
}

TEST_F(Lobby, HostileMessagesAreIgnored) {
  const struct {
    int kind, p1, p2;
  } cases[] = {
      {kLobbyAlliance, 2, 3},    // neither place is the sender's
      {kLobbyAlliance, 1, 1},    // the same place
      {kLobbyAlliance, 1, 200},  // a place outside the lobby
      {kLobbyComputerPlayers, 2, 0},
      {kLobbyComputerPlayers, 255, 0},
      {kLobbyKey, 200, 0},
      {kLobbyKey, 128 + kKeyA, 0},
  };
  for (const auto& c : cases) {
    start(4);
    // Brings the creator's setting of 0 to all machines first, so the zeros checked below show
    // that the message changed nothing.
    exchange();
    exchange([&](int i) {
      if (i == 1) lobby_send(c.kind, c.p1, c.p2);
    });
    expect_same();
    EXPECT_EQ(machines_[0].front.alliances, 0) << c.kind << " " << c.p1;
    EXPECT_EQ(machines_[0].front.computer_players, 0) << c.kind << " " << c.p1;
    EXPECT_STREQ(machines_[0].chat[1], "") << c.kind << " " << c.p1;
  }
}

TEST_F(Lobby, StartWithDifferentVersionsIsSeenByEveryMachineWithTheirNames) {
  start(2);
  // Both machines send the start and the answer is 0. Further down block 1 is given the start kind
  // and the answer is 1: it is a place, not a yes or no.
  exchange([](int i) { lobby_send(kLobbyStart, 0, 0); });
  EXPECT_EQ(last_start_, 0);
  EXPECT_TRUE(last_agree_);
  LobbyMessage sent[4] = {};
  machines_[0].enter();
  lobby_fill_local_block();
  sent[0] = net_front.blocks[0];
  // Block 1 begins as a copy of block 0, so the version and the message kind set below are what
  // set them apart.
  sent[1] = sent[0];
  sent[1].version2 = 13;
  set_message_kind(sent[1], kLobbyStart);
  std::memcpy(net_front.blocks, sent, sizeof sent);
  bool agree = true;
  EXPECT_EQ(lobby_apply_blocks(agree), 1);
  EXPECT_FALSE(agree);
  char text[200];
  version_mismatch_text(text, sizeof text);
  EXPECT_STREQ(text, "P0(1.12) P1(1.13) ");
}

TEST_F(Lobby, TheChatLogKeepsTheNewestEightAndScrollsToTheLast) {
  net_front = NetFrontState{};
  lobby_reset();
  // Ten lines go into a log of eight, so "0" and "1" drop out, index 0 holds "2" and index 7 holds
  // "9".
  for (int i = 0; i < 10; ++i) lobby_add_chat_line(i % 4, std::to_string(i).c_str());
  EXPECT_EQ(net_front.chat_count, 8);
  EXPECT_STREQ(net_front.chat[0].text, "2");
  EXPECT_STREQ(net_front.chat[7].text, "9");
  EXPECT_EQ(net_front.chat_scroll, 4);
}

}  // namespace
