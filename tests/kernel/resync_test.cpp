// Resynchronisation on a started kit level, both ends in one process: the host's run
// sends to a peer on the in-memory transport that notes what arrives, and the
// receiver's run (another local player, another structure) gets it from a peer that
// sends it again.
#include "kernel/resync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/PACKET.h"
#include "network/paged_transfer.h"
#include "tests/kernel/level_fixture.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "platform/Kyfile.h"
#include "support/error_capture.h"
#include "support/packed_value.h"

namespace {

// What the host sent to player 1, block by block.
struct Wire {
  std::vector<std::vector<uint8_t>> to_receiver;
  std::vector<uint32_t> sizes() const {
    std::vector<uint32_t> out;
    for (const auto& m : to_receiver) out.push_back(static_cast<uint32_t>(m.size()));
    return out;
  }
};

class Resync : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    std::filesystem::create_directories(data_dir() / "SAVE");
    game.level_campaign.current_level = 1;
    game.players[0].kind = kPlayerKindGaoler;
    ASSERT_EQ(network_start_game(), 1);
    game.players[1].flags = kPlayerInUse;  // a second human
  }
  void TearDown() override { local_player_number = 0; }

  // Runs `host` as player 0 while player 1, a peer, takes every block it is sent
  // (into `capacity` bytes: 0 refuses them all).
  void as_host(const std::function<void()>& host, uint32_t capacity = 1u << 20) {
    MemoryPeers session(0x03, 0);
    session.run_peers([this, capacity](MemoryPeers& peers, int) {
      std::vector<uint8_t> buffer(capacity + 1);
      while (!peers.game_done()) {
        const int32_t n = KyNetwork_Receive(0, buffer.data(), capacity);
        if (n > 0) wire_.to_receiver.emplace_back(buffer.begin(), buffer.begin() + n);
      }
    });
    ASSERT_TRUE(session.run(net_player_info, &net_local_slot, host));
  }
  // Runs `receiver` as player 1 while player 0, a peer, sends `messages` in turn.
  void as_receiver(const std::vector<std::vector<uint8_t>>& messages, const std::function<void()>& receiver) {
    MemoryPeers session(0x03, 1);
    session.run_peers([&messages](MemoryPeers&, int) {
      for (const auto& m : messages)
        if (KyNetwork_Send(1, m.data(), static_cast<uint32_t>(m.size())) != 0) return;
    });
    ASSERT_TRUE(session.run(net_player_info, &net_local_slot, receiver));
  }
  Wire wire_;
};

std::unique_ptr<GameStructure> copy_of_game() {
  auto copy = std::make_unique<GameStructure>();
  std::memcpy(copy.get(), &game, sizeof game);
  return copy;
}

TEST_F(Resync, AReceiverTakesTheHostsGameAndKeepsItsRecordingAndPanelBytes) {
  game.game_turn = 4321;
  game.dungeons[0].total_gold = 9999;
  game.header.network_flags |= kOutOfSync | kSeedOutOfSync;
  as_host([] { resync_game(); });
  EXPECT_EQ(game.header.network_flags & (kOutOfSync | kSeedOutOfSync), 0);
  const std::unique_ptr<GameStructure> host = copy_of_game();

  // The size word, then 31 pieces of size / 31 and the remainder.
  const std::vector<uint32_t> sizes = wire_.sizes();
  ASSERT_GE(sizes.size(), 32u);
  uint32_t size = 0;
  std::memcpy(&size, wire_.to_receiver.front().data(), 4);
  EXPECT_EQ(sizes[0], 4u);
  EXPECT_EQ(sizes.size(), size % 31 == 0 ? 32u : 33u);
  uint32_t sent = 0;
  for (size_t i = 1; i < sizes.size(); ++i) {
    EXPECT_EQ(sizes[i], i <= 31 ? size / 31 : size % 31) << i;
    sent += sizes[i];
  }
  EXPECT_EQ(sent, size);
  EXPECT_EQ(KyFileSize("SAVE\\RESYNC.DAT"), static_cast<int32_t>(size));

  // The receiver: another local player with a game of its own.
  local_player_number = 1;
  game.game_turn = 17;
  game.dungeons[0].total_gold = 5;
  const uint8_t spare[4] = {1, 2, 3, 4};  // bytes of the kept tail that the refresh leaves alone
  std::memcpy(game.front_end_values.spare, spare, 4);
  std::memset(game.packet_recording + 18, 0x5C, 200);
  const std::unique_ptr<GameStructure> own = copy_of_game();
  as_receiver(wire_.to_receiver, [] { resync_game(); });
  EXPECT_EQ(pv(game.game_turn), 4321u);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 9999);
  EXPECT_EQ(std::memcmp(game.front_end_values.spare, spare, 4), 0);
  EXPECT_EQ(std::memcmp(game.packet_recording + 18, own->packet_recording + 18, 200), 0);
  EXPECT_EQ(std::memcmp(game.packet_recording, host->packet_recording, 18), 0);
  // Everything else is the host's: the things, the map, the other players.
  EXPECT_EQ(std::memcmp(game.things, host->things, sizeof game.things), 0);
  EXPECT_EQ(std::memcmp(game.map, host->map, sizeof game.map), 0);
  EXPECT_EQ(std::memcmp(&game.players[0], &host->players[0], sizeof(Player)), 0);
  EXPECT_EQ(game.header.network_flags & (kOutOfSync | kSeedOutOfSync), 0);
}

// A file of 31,000 bytes goes as 31 pieces of 1,000; one of 31,030 adds a piece of 30.
TEST_F(Resync, TheFileTravelsInThirtyOnePiecesAndARemainder) {
  for (uint32_t size : {31000u, 31030u}) {
    SCOPED_TRACE(size);
    wire_ = Wire{};
    data_dir().write("SAVE/RESYNC.DAT", std::vector<uint8_t>(size, 7));
    as_host([size] { ASSERT_EQ(resync_send_file("SAVE\\RESYNC.DAT", size, 0), 1); });
    std::vector<uint32_t> expected(31, 1000);
    if (size % 31) expected.push_back(30);
    EXPECT_EQ(wire_.sizes(), expected);
  }
  ErrorCapture errors;
  wire_ = Wire{};
  as_host([] { EXPECT_EQ(resync_send_file("SAVE\\RESYNC.DAT", 31030, 0), 0); }, 0);  // player 1 refuses
  EXPECT_TRUE(errors.saw("Unable to send game structure packet(1) in resync to player 1"));
  wire_ = Wire{};
  as_host([] {
    EXPECT_EQ(resync_send_file("SAVE\\RESYNC.DAT", 40000, 0), 0);  // the file is shorter
    EXPECT_EQ(resync_send_file("SAVE\\NONE.DAT", 31000, 0), 0);
  });
  EXPECT_TRUE(errors.saw("Unable to read resync file"));
  EXPECT_TRUE(errors.saw("Unable to open resync file"));
}

// Refusals leave every machine with its own game, out-of-sync bits cleared.
TEST_F(Resync, RefusedTransfersLeaveTheReceiversOwnGame) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> messages;  // what arrives, in order
    bool all_computers;
    const char* report;
  };
  auto size_word = [](uint32_t s) {
    return std::vector<uint8_t>{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  };
  std::vector<std::vector<uint8_t>> garbage{size_word(31 * 100)};
  for (int i = 0; i < 31; ++i) garbage.emplace_back(100, uint8_t(i * 37));
  const Case cases[] = {
      {"pieces above the scratch buffer", {size_word(31 * 65536 + 31)}, false, "max_packet_size for resync > scratch size"},
      {"nothing arrives", {}, false, "Unable to receive compressed file size from player 0"},
      {"no human host", {}, true, "Unable to receive compressed file size from player -1"},
      {"not a stream", garbage, false, "Decompressed resync to wrong size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    local_player_number = 1;
    if (c.all_computers)
      for (Player& p : game.players) p.flags |= kPlayerComputer;
    game.game_turn = 55;
    game.header.network_flags |= kOutOfSync;
    ErrorCapture errors;
    as_receiver(c.messages, [] { resync_game(); });
    EXPECT_TRUE(errors.saw(c.report));
    EXPECT_EQ(pv(game.game_turn), 55u);
    EXPECT_NE(game.players[0].flags & kPlayerInUse, 0);
    EXPECT_EQ(game.header.network_flags & kOutOfSync, 0);
    for (Player& p : game.players) p.flags &= static_cast<uint8_t>(~kPlayerComputer);
  }
}

}  // namespace
