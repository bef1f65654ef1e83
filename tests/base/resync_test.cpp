// The base build's resynchronisation on a started kit level, all machines in one
// process over the in-memory transport: the host's run sends to peers that note what
// arrives, and a receiver's run (another local player, another structure) gets it from
// a peer that sends it again.
#include "base/resync_by_packets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/PACKET.h"
#include "kernel/resync.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"
#include "network/paged_transfer.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tests/kernel/level_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Arrival {
  int slot;
  Bytes bytes;
};

size_t offset_in_game(const void* field) {
  return size_t(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&game));
}

std::unique_ptr<GameStructure> copy_of_game() {
  auto copy = std::make_unique<GameStructure>();
  std::memcpy(copy.get(), &game, sizeof game);
  return copy;
}

class ResyncBase : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    game.level_campaign.current_level = 1;
    game.players[0].kind = kPlayerKindGaoler;
    ASSERT_EQ(network_start_game(), 1);
    game.players[1].flags = kPlayerInUse;  // two more humans
    game.players[2].flags = kPlayerInUse;
  }
  void TearDown() override {
    local_player_number = 0;
    leave_level = false;
  }

  // Runs `host` as player 0 while players 1 and 2, peers, take every block they are
  // sent; player 1 refuses them all when `refusing`.
  void as_host(const std::function<void()>& host, bool refusing = false) {
    MemoryPeers session(0x07, 0);
    session.run_peers([this, refusing](MemoryPeers& peers, int slot) {
      Bytes buffer(kResyncPieceBytes + 1);
      const uint32_t room = slot == 1 && refusing ? 0 : kResyncPieceBytes;
      while (!peers.game_done()) {
        const int32_t n = KyNetwork_Receive(0, buffer.data(), room);
        if (n > 0) arrivals_.push_back({slot, Bytes(buffer.begin(), buffer.begin() + n)});
      }
    });
    ASSERT_TRUE(session.run(net_player_info, &net_local_slot, host));
  }
  // Runs `receiver` as player 1 while player 0, a peer, sends `pieces` in turn.
  void as_receiver(const std::vector<Bytes>& pieces, const std::function<void()>& receiver) {
    MemoryPeers session(0x07, 1);
    session.run_peers([&pieces](MemoryPeers&, int slot) {
      if (slot != 0) return;
      for (const Bytes& p : pieces)
        if (KyNetwork_Send(1, p.data(), uint32_t(p.size())) != 0) return;
    });
    ASSERT_TRUE(session.run(net_player_info, &net_local_slot, receiver));
  }
  std::vector<Bytes> pieces_for(int slot) const {
    std::vector<Bytes> out;
    for (const Arrival& a : arrivals_)
      if (a.slot == slot) out.push_back(a.bytes);
    return out;
  }
  // Player 1's machine: its own game, recording state and view, all unlike the host's.
  void become_receiver() {
    local_player_number = 1;
    game.game_turn = 17;
    game.dungeons[0].total_gold = 5;
    std::memset(game.packet_recording + kResyncKeptRecordingFrom, 0x5C, kResyncKeptRecordingBytes);
    Player& me = game.players[1];
    me.view_x = 140, me.view_y = 0, me.view_width = 500, me.view_height = 400;  // beside the side panel
    const uint8_t spare[4] = {1, 2, 3, 4};  // bytes of the kept GUI block that the refresh leaves alone
    std::memcpy(game.front_end_values.spare, spare, 4);
    game.header.network_flags |= kOutOfSync;
  }
  std::vector<Arrival> arrivals_;
};

// The host sends 32 pieces of 43,201 bytes and one of 5, each to both clients before
// the next, and its own game stays as it was but for the out-of-sync bits.
TEST_F(ResyncBase, TheHostSendsEachPieceToBothClientsInOrder) {
  game.game_turn = 4321;
  game.header.network_flags |= kOutOfSync | kSeedOutOfSync;
  as_host([] { resync_game(); });
  EXPECT_EQ(game.header.network_flags & (kOutOfSync | kSeedOutOfSync), 0);
  EXPECT_EQ(pv(game.game_turn), 4321u);
  ASSERT_EQ(arrivals_.size(), 2 * kResyncPieceCount);
  size_t total = 0;
  for (size_t i = 0; i < arrivals_.size(); ++i) {
    const uint32_t expected = i / 2 < 32 ? kResyncPieceBytes : 5;
    EXPECT_EQ(arrivals_[i].slot, int(1 + i % 2)) << i;
    EXPECT_EQ(arrivals_[i].bytes.size(), expected) << i;
    total += arrivals_[i].bytes.size();
  }
  EXPECT_EQ(total, 2 * size_t{1382437});
}

// A client that refuses every piece costs one report per piece; the other still gets them all.
TEST_F(ResyncBase, AFailedSendToOneClientStillServesTheOther) {
  ErrorCapture errors;
  as_host([] { resync_game(); }, true);
  EXPECT_EQ(pieces_for(1).size(), 0u);
  EXPECT_EQ(pieces_for(2).size(), kResyncPieceCount);
  EXPECT_TRUE(errors.saw("Unable to send game structure packet(0) in resync to player 1"));
  EXPECT_TRUE(errors.saw("Unable to send game structure packet(32) in resync to player 1"));
}

TEST_F(ResyncBase, AClientTakesTheHostsGameAndKeepsWhatIsItsOwn) {
  game.game_turn = 4321;
  game.dungeons[0].total_gold = 9999;
  game.players[1].view_x = 3;  // the client's window as the host last knew it
  game.players[1].view_y = 7;
  game.players[1].view_width = 11;
  as_host([] { resync_game(); });
  const std::unique_ptr<GameStructure> host = copy_of_game();

  become_receiver();
  const std::unique_ptr<GameStructure> own = copy_of_game();
  as_receiver(pieces_for(1), [] { resync_game(); });
  EXPECT_EQ(pv(game.game_turn), 4321u);
  EXPECT_EQ(pv(game.dungeons[0].total_gold), 9999);
  const Player& mine = game.players[1];
  const Player& was = own->players[1];
  EXPECT_EQ((std::vector<int>{mine.view_x, mine.view_y, mine.view_width, mine.view_height}),
            (std::vector<int>{was.view_x, was.view_y, was.view_width, was.view_height}));
  EXPECT_EQ(std::memcmp(game.front_end_values.spare, own->front_end_values.spare, 4), 0);
  EXPECT_EQ(std::memcmp(game.packet_recording + kResyncKeptRecordingFrom, own->packet_recording + kResyncKeptRecordingFrom,
                        kResyncKeptRecordingBytes),
            0);
  EXPECT_EQ(std::memcmp(game.packet_recording, host->packet_recording, kResyncKeptRecordingFrom), 0);
  EXPECT_EQ(std::memcmp(game.things, host->things, sizeof game.things), 0);
  EXPECT_EQ(std::memcmp(game.map, host->map, sizeof game.map), 0);
  EXPECT_EQ(std::memcmp(game.dungeons, host->dungeons, sizeof game.dungeons), 0);
  EXPECT_EQ(std::memcmp(&game.players[0], &host->players[0], sizeof(Player)), 0);
  EXPECT_EQ(game.header.network_flags & (kOutOfSync | kSeedOutOfSync), 0);
  EXPECT_FALSE(leave_level);
}

// A piece that never comes, or a structure the load check refuses, leaves the client
// its own game; a missed piece keeps it out of step so that it asks again, a refused
// structure ends the game.
TEST_F(ResyncBase, AMissedPieceOrARefusedStructureLeavesTheClientsOwnGame) {
  as_host([] { resync_game(); });
  std::vector<Bytes> missing = pieces_for(1);
  missing.pop_back();
  std::vector<Bytes> bad = pieces_for(1);
  const size_t at = offset_in_game(&game.players[0].packet_slot);
  bad[at / kResyncPieceBytes][at % kResyncPieceBytes] = 200;
  struct Case {
    const char* name;
    std::vector<Bytes> pieces;
    const char* report;
    bool out_of_sync, leaves;
  } const cases[] = {
      {"the last piece missed", missing, "Unable to receive game structure packet(32) in resync (rc = 0, expecting 5)",
       true, false},
      {"a packet slot out of range", bad, "Resynchronised game refused: indices out of range", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    become_receiver();
    leave_level = false;
    ErrorCapture errors;
    as_receiver(c.pieces, [] { resync_game(); });
    EXPECT_TRUE(errors.saw(c.report));
    EXPECT_EQ(pv(game.game_turn), 17u);
    EXPECT_EQ(pv(game.dungeons[0].total_gold), 5);
    EXPECT_EQ((game.header.network_flags & kOutOfSync) != 0, c.out_of_sync);
    EXPECT_EQ(leave_level, c.leaves);
  }
}

// Without a human player there is no host: nothing is sent or taken.
TEST_F(ResyncBase, NoHostSkipsTheTransfer) {
  for (Player& p : game.players) p.flags |= kPlayerComputer;
  game.game_turn = 55;
  game.header.network_flags |= kOutOfSync;
  as_host([] { resync_game_by_packets(); });
  EXPECT_TRUE(arrivals_.empty());
  EXPECT_EQ(pv(game.game_turn), 55u);
  for (Player& p : game.players) p.flags &= uint8_t(~kPlayerComputer);
}

}  // namespace
