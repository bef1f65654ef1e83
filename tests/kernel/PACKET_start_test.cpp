// Starting a network game and a replay on the kit's levels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "kernel/PACKET.h"
#include "kernel/level_start.h"
#include "kernel/player_actions.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "platform/Kyfile.h"
#include "tests/kernel/level_fixture.h"

namespace {

// The other machines: peers on the in-memory transport that answer each start
// exchange with the game's action and checksum (plus an offset).
struct Peer {
  uint8_t checksum_offset = 0;  // added to the start checksum this peer sends
  int exchanges = 0;
};

class PacketStart : public LevelTest {
 protected:
  void TearDown() override {
    if (game.packet_recording.file_open) KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
    for (NetPlayerInfo& info : net_player_info) info.active = 0;
    net_local_slot = 0;
    local_player_number = 0;
    game_kind = kGameKindOnePlayer;
  }
  // Runs `body` as the machine of `local_slot` in a session of `slots`.
  void in_network_game(std::initializer_list<int> slots, int local_slot, const std::function<void()>& body) {
    uint8_t mask = 0;
    for (int s : slots) mask = static_cast<uint8_t>(mask | 1 << s);
    game_kind = kGameKindNetwork;
    game.header.network_flags = kNetworkGame;
    game.level_campaign.current_level = 3;
    game.players[0].kind = kPlayerKindGaoler;
    MemoryPeers session(mask, local_slot);
    session.answer_exchanges([this](int, const uint8_t* game_block, uint32_t size, uint8_t* block) {
      if (size != sizeof(Packet)) return true;
      ++peer_.exchanges;
      Packet local, p{};
      std::memcpy(&local, game_block, sizeof local);
      p.action = local.action;
      if (local.action == PCKT_START) p.param1 = kPlayerKindGaoler;
      p.checksum = static_cast<uint8_t>(local.checksum + peer_.checksum_offset);
      std::memcpy(block, &p, sizeof p);
      return true;
    });
    ASSERT_TRUE(session.run(net_player_info, &net_local_slot, body));
  }
  Peer peer_;
};

TEST_F(PacketStart, NetworkPlayersAreNumberedByTheirSlotsInOrder) {
  ErrorCapture errors;
  in_network_game({1, 3}, 3, [] { ASSERT_EQ(network_start_game(), 1); });
  EXPECT_EQ(peer_.exchanges, 2);  // the start packet and the start checksum
  EXPECT_EQ(local_player_number, 1);
  for (int n : {0, 1}) {
    const Player& p = game.players[n];
    EXPECT_EQ(p.flags & (kPlayerInUse | kPlayerComputer), kPlayerInUse) << n;
    EXPECT_EQ(p.player_number, n);
    EXPECT_EQ(p.kind, kPlayerKindGaoler);
  }
  EXPECT_EQ(game.players[0].packet_slot, 1);
  EXPECT_EQ(game.players[1].packet_slot, 3);
  EXPECT_FALSE(errors.saw("Checksums different"));
  for (const Packet& p : game.packets) EXPECT_EQ(p.action, 0);
  EXPECT_EQ(game.player_numbers.human_players, 2);
  EXPECT_EQ(game.player_numbers.hero_player_number, kHeroPlayer);
}

TEST_F(PacketStart, DifferentStartChecksumsAreReportedAndPlayStarts) {
  ErrorCapture errors;
  peer_.checksum_offset = 1;
  in_network_game({0, 1}, 0, [] { ASSERT_EQ(network_start_game(), 1); });
  EXPECT_TRUE(errors.saw("Checksums different"));
  EXPECT_NE(game.players[1].flags & kPlayerInUse, 0);
  // Told only: the first turn's comparison is what marks the game out of sync.
  EXPECT_EQ(game.header.network_flags & kOutOfSync, 0);
}

// Level 2's script makes player 1 a computer player when it is loaded; the recording's
// header is written before that, with the players the start gave.
TEST_F(PacketStart, RecordingHeaderNamesThePlayersBeforeTheLevelScript) {
  game.level_campaign.current_level = 2;
  game.players[0].kind = kPlayerKindGaoler;
  std::snprintf(game.packet_recording.file_name, sizeof game.packet_recording.file_name, "%s",
                (data_dir() / "start.pkt").c_str());
  game.packet_recording.save_active = 1;
  ASSERT_EQ(network_start_game(), 1);
  game.packet_recording.save_active = 0;
  ASSERT_EQ(game.packet_recording.file_open, 1);
  KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
  game.packet_recording.file_open = 0;
  EXPECT_EQ(game.players[1].flags & (kPlayerInUse | kPlayerComputer), kPlayerInUse | kPlayerComputer);
  uint8_t header[15] = {};
  ASSERT_EQ(KyFileLoad((data_dir() / "start.pkt").c_str(), header, sizeof header), 15);
  EXPECT_EQ(header[4], 2);
  EXPECT_EQ(header[12], 0x11);  // the local player and the heroes
  EXPECT_EQ(header[13], 0x10);
}

TEST_F(PacketStart, ReplayTakesLevelPlayersAndViewFromTheHeader) {
  struct Case {
    uint8_t players, computers, view;
    uint8_t kind;
    uint8_t local;
    uint8_t humans;
  } const cases[] = {
      {0x13, 0x10, 1, kGameKindNetwork, 1, 2},    // two humans, the viewer is one of them
      {0x13, 0x12, 1, kGameKindOnePlayer, 0, 1},  // one human: a one-player replay; 1 is a computer
  };
  for (const Case& c : cases) {
    clear_game();
    std::vector<uint8_t> file = {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, c.players, c.computers, 0};
    file.resize(file.size() + 72 * 3, 0);
    data_dir().write("game.pkt", file);
    std::snprintf(game.packet_recording.file_name, sizeof game.packet_recording.file_name, "%s",
                  (data_dir() / "game.pkt").c_str());
    game.packet_recording.load_active = 1;
    game.packet_recording.replay_view_player = c.view;
    game.packet_recording.fast_forward_turns = 100;
    packet_replay_start();
    ASSERT_EQ(game.packet_recording.file_open, 1);
    EXPECT_EQ(+game.level_campaign.current_level, 3u);
    EXPECT_EQ(game_kind, c.kind);
    EXPECT_EQ(local_player_number, c.local);
    EXPECT_EQ(game.player_numbers.human_players, c.humans);
    EXPECT_EQ(+game.packet_recording.fast_forward_turns, 3);
    EXPECT_EQ(game.players[1].flags & kPlayerComputer, (c.computers & 2) ? kPlayerComputer : 0);
    KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
    game.packet_recording.file_open = 0;
  }
}

}  // namespace
