// Starting a network game and a replay on the kit's levels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "network/standin_network_exchange.h"
#include "platform/Kyfile.h"
#include "tests/kernel/level_fixture.h"

namespace {

struct Peer {
  uint8_t checksum_offset = 0;  // added to the start checksum this peer sends
  int exchanges = 0;
};

int answer(uint8_t* buffer, uint32_t block, int local_slot, void* context) {
  Peer& peer = *static_cast<Peer*>(context);
  ++peer.exchanges;
  Packet local;
  std::memcpy(&local, buffer + block * static_cast<uint32_t>(local_slot), sizeof local);
  for (int slot = 0; slot < kNetworkSlots; ++slot) {
    if (slot == local_slot || net_player_info[slot].in_use == 0) continue;
    Packet p{};
    p.action = local.action;
    if (local.action == PCKT_START) p.param1 = kPlayerKindGaoler;
    p.checksum = static_cast<uint8_t>(local.checksum + peer.checksum_offset);
    std::memcpy(buffer + block * static_cast<uint32_t>(slot), &p, sizeof p);
  }
  return 0;
}

class PacketStart : public LevelTest {
 protected:
  void TearDown() override {
    if (game.packet_recording.file_open) KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
    set_exchange_peer_source(nullptr, nullptr);
    for (NetPlayerInfo& info : net_player_info) info.in_use = 0;
    net_local_slot = 0;
    local_player_number = 0;
    game_kind = kGameKindOnePlayer;
  }
  void network_slots(std::initializer_list<int> slots, int local_slot) {
    for (int s : slots) net_player_info[s].in_use = 1;
    net_local_slot = local_slot;
    game_kind = kGameKindNetwork;
    game.header.network_flags = kNetworkGame;
    game.level_campaign.current_level = 3;
    game.players[0].kind = kPlayerKindGaoler;
    set_exchange_peer_source(answer, &peer_);
  }
  Peer peer_;
};

TEST_F(PacketStart, NetworkPlayersAreNumberedByTheirSlotsInOrder) {
  ErrorCapture errors;
  network_slots({1, 3}, 3);
  ASSERT_EQ(network_start_game(), 1);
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
}

TEST_F(PacketStart, DifferentStartChecksumsAreReportedAndPlayStarts) {
  ErrorCapture errors;
  network_slots({0, 1}, 0);
  peer_.checksum_offset = 1;
  ASSERT_EQ(network_start_game(), 1);
  EXPECT_TRUE(errors.saw("Checksums different"));
  EXPECT_NE(game.players[1].flags & kPlayerInUse, 0);
}

TEST_F(PacketStart, ReplayTakesLevelPlayersAndViewFromTheHeader) {
  struct Case {
    uint8_t players, computers, view;
    uint8_t kind;
    uint8_t local;
  } const cases[] = {
      {0x13, 0x10, 1, kGameKindNetwork, 1},    // two humans, the viewer is one of them
      {0x13, 0x12, 1, kGameKindOnePlayer, 0},  // one human: a one-player replay; 1 is a computer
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
    EXPECT_EQ(+game.packet_recording.fast_forward_turns, 3);
    EXPECT_EQ(game.players[1].flags & kPlayerComputer, (c.computers & 2) ? kPlayerComputer : 0);
    KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
    game.packet_recording.file_open = 0;
  }
}

}  // namespace
