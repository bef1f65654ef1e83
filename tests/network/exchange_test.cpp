// The lock-step exchange between machines of one process over the in-memory
// transport: composites, resend requests, the wait ladder, sequence numbers, host
// migration, the two-player mode and the adaptive wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "tests/network/net_fixture.h"

namespace {

constexpr uint32_t kBlock = 12;  // stub, slot, turn

struct Sent {
  uint32_t from, to, type, sequence, size, time;
  uint32_t word;  // the first word after the stub
};

// Notes every message the machines post.
struct Tap {
  std::vector<Sent> sent;
  void attach(MemoryNetwork& network) {
    network.set_post_hook([this](uint32_t from, uint32_t to, const uint8_t* m, uint32_t size) {
      const uint32_t stub = read_u32le(m);
      sent.push_back({from, to, stub_type(stub), stub_sequence(stub), size, host::clock_ms(),
                      size >= 8 ? read_u32le(m + 4) : 0});
      return true;
    });
  }
  int count(uint32_t from, uint32_t to, uint32_t type) const {
    int n = 0;
    for (const Sent& s : sent) n += s.from == from && s.to == to && s.type == type;
    return n;
  }
  int deletes(uint32_t from, uint32_t to, uint32_t named) const {
    int n = 0;
    for (const Sent& s : sent) n += s.from == from && s.to == to && s.type == kMsgDeletePlayer && s.word == named;
    return n;
  }
};

uint8_t* fill_block(uint8_t* buffer, int slot, uint32_t turn) {
  uint8_t* block = buffer + uint32_t(slot) * kBlock;
  write_u32le(block + 4, uint32_t(slot));
  write_u32le(block + 8, turn);
  return block;
}

// Every active slot of the buffer holds that slot's block of `turn`.
void expect_turn(const uint8_t* buffer, uint32_t turn) {
  for (uint32_t i = 0; i < network_max_players(); ++i) {
    if (!network_player(i)->active) continue;
    EXPECT_EQ(read_u32le(buffer + i * kBlock + 4), i) << "turn " << turn;
    EXPECT_EQ(read_u32le(buffer + i * kBlock + 8), turn) << "slot " << i;
  }
}

class Exchange : public NetTest {};

TEST_F(Exchange, FourPlayersAgreeOnEveryCompositeDespiteLossAndReordering) {
  constexpr uint32_t kTurns = 1000;
  MemoryFaults faults;
  faults.seed = 20261216;
  faults.drop_percent = 5;
  faults.reorder_percent = 5;
  MemoryPeers session(0x0F, 0, faults);
  Tap tap;
  tap.attach(session.network());
  std::vector<std::vector<uint8_t>> composites[4];
  int finished = 0;
  ASSERT_TRUE(run_session(session, [&](int slot) {
    uint8_t buffer[4 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    for (uint32_t turn = 0; turn < kTurns; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, turn)), 0);
      expect_turn(buffer, turn);
      composites[slot].emplace_back(buffer, buffer + sizeof buffer);
    }
    ++finished;
    while (finished < 4) network_provider()->Receive(kMaskAll);  // answer late requests
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(network_player(i)->active, 1u);
  }));
  for (int slot = 1; slot < 4; ++slot) EXPECT_EQ(composites[slot], composites[0]) << slot;
  int requests = 0;
  for (const Sent& s : tap.sent)
    requests += s.type == kMsgRequestExchangeData || s.type == kMsgRequestCompositeExchangeData;
  EXPECT_GT(requests, 50);  // the losses were made good by resends
}

// The host asks a silent player again after 250 ms, then after (r + 1) times a
// base that grows by 100 ms, and removes it everywhere at the 101st time-out (the
// ladder alone: the silence limit is put out of its reach).
TEST_F(Exchange, ASilentPlayerIsAskedAlongTheWaitLadderAndRemovedAtThe101stTimeOut) {
  MemoryPeers session(0x0F, 0);
  Tap tap;
  tap.attach(session.network());
  bool host_done = false;
  uint32_t started = 0;
  ASSERT_TRUE(run_session(session, [&](int slot) {
    uint8_t buffer[4 * kBlock] = {};
    KyNetwork_ChangeExchangeBuffer(buffer, kBlock);
    KyNetwork_SetSilenceLimit(0x40000000);
    if (slot == 3) {
      session.network().set_silent(3, true);
      while (!host_done) session.yield();
      return;
    }
    if (slot == 0) {
      started = host::clock_ms();
      EXPECT_EQ(KyNetwork_Exchange(fill_block(buffer, 0, 1)), 0);
      EXPECT_EQ(network_player(3)->active, 0u);
      host_done = true;
      return;
    }
    ASSERT_EQ(KyNetwork_StartExchange(fill_block(buffer, slot, 1)), 0);
    while (!host_done) session.yield();
    ASSERT_EQ(KyNetwork_CompleteExchange(buffer + slot * kBlock), 0);
    expect_turn(buffer, 1);
    EXPECT_EQ(network_player(3)->active, 0u);
  }));
  std::vector<uint32_t> asked;
  for (const Sent& s : tap.sent)
    if (s.from == 0 && s.to == 3 && s.type == kMsgRequestExchangeData) asked.push_back(s.time);
  ASSERT_EQ(asked.size(), 100u);
  uint32_t wait = 250, base = 250, last = started;
  for (uint32_t r = 1; r <= 100; ++r) {
    const uint32_t gap = asked[r - 1] - last;
    EXPECT_GT(gap, wait) << r;
    EXPECT_LE(gap, 2 * wait + 1) << r;
    last = asked[r - 1];
    wait = (r + 1) * base;
    base += 100;
  }
  for (uint32_t to : {1u, 2u}) {
    EXPECT_EQ(tap.deletes(0, to, 3), 1) << to;
    EXPECT_EQ(tap.count(0, to, kMsgUserData), 1) << to;  // the composite
  }
  EXPECT_EQ(tap.count(0, 3, kMsgUserData), 0);
}

// A player that vanishes (sends nothing more) is given up on every machine once it
// answered none of the host's requests for the silence limit, by the ladder's own
// path (the host tells the others), long before the ladder's end; the others' turn
// completes. With a host that vanishes, each client gives it up alike and the lowest
// remaining id hosts the turn.
TEST_F(Exchange, AVanishedPlayerIsGivenUpEverywhereAfterTheSilenceLimit) {
  for (const int vanished : {3, 0}) {
    MemoryPeers session(0x0F, 0);
    Tap tap;
    tap.attach(session.network());
    int finished = 0;
    uint32_t started = 0, took[4] = {};
    ASSERT_TRUE(run_session(session, [&](int slot) {
      uint8_t buffer[4 * kBlock] = {};
      KyNetwork_ChangeExchangeBuffer(buffer, kBlock);
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, 0)), 0);
      if (slot == vanished) {
        session.network().set_silent(uint32_t(vanished), true);
        while (finished < 3) session.yield();
        return;
      }
      if (slot == (vanished == 0 ? 1 : 0)) started = host::clock_ms();
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, 1)), 0);
      took[slot] = host::clock_ms() - started;
      expect_turn(buffer, 1);
      EXPECT_EQ(network_player(uint32_t(vanished))->active, 0u) << slot;
      ++finished;
      while (finished < 3) network_provider()->Receive(kMaskAll);  // answer late requests
    }));
    for (int slot = 0; slot < 4; ++slot) {
      if (slot == vanished) continue;
      EXPECT_GE(took[slot], kDefaultSilenceLimit) << "vanished " << vanished << ", slot " << slot;
      EXPECT_LT(took[slot], 4 * kDefaultSilenceLimit) << "vanished " << vanished << ", slot " << slot;
    }
    if (vanished == 3)
      for (uint32_t to : {1u, 2u}) EXPECT_EQ(tap.deletes(0, to, 3), 1) << to;
  }
}

// The host dies while it broadcasts a turn's composite: the players it reached are a
// turn ahead of the others, and the next host (the lowest remaining id) may be either.
// Every machine plays the composite the host made for that turn, then the same turns.
TEST_F(Exchange, AHostThatDiesWhileItBroadcastsLeavesNoOneATurnApart) {
  constexpr uint32_t kDiesAt = 3, kTurns = 8;
  const std::vector<std::vector<uint32_t>> reached = {{1}, {2}, {3}, {1, 2}, {2, 3}, {1, 3}};
  for (const std::vector<uint32_t>& got : reached) {
    MemoryPeers session(0x0F, 0);
    session.network().set_post_hook([&](uint32_t from, uint32_t to, const uint8_t* m, uint32_t size) {
      if (from != 0 || size != 4 * kBlock || stub_sequence(read_u32le(m)) != kDiesAt) return true;
      return std::find(got.begin(), got.end(), to) != got.end();
    });
    std::vector<uint8_t> played[4][kTurns];  // each slot's buffer after each turn, stubs aside
    int finished = 0;
    ASSERT_TRUE(run_session(session, [&](int slot) {
      uint8_t buffer[4 * kBlock] = {};
      KyNetwork_ChangeExchangeBuffer(buffer, kBlock);
      for (uint32_t turn = 0; turn < kTurns; ++turn) {
        ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, turn)), 0);
        for (uint32_t i = 0; i < 4; ++i)
          played[slot][turn].insert(played[slot][turn].end(), buffer + i * kBlock + 4, buffer + (i + 1) * kBlock);
        if (slot == 0 && turn == kDiesAt) {
          session.network().set_silent(0, true);
          while (finished < 3) session.yield();
          return;
        }
      }
      ++finished;
      while (finished < 3) network_provider()->Receive(kMaskAll);  // answer late requests
    }));
    const std::string reach = "reached " + std::to_string(got.size()) + ", first " + std::to_string(got[0]);
    for (uint32_t turn = 0; turn < kTurns; ++turn)
      for (int slot = 2; slot < 4; ++slot) EXPECT_EQ(played[slot][turn], played[1][turn]) << reach << ", turn " << turn;
    EXPECT_EQ(read_u32le(played[1][kDiesAt].data() + 4), kDiesAt) << reach;  // the dead host's block of its turn
  }
}

// A late copy of the client's block of the turn before reaches the host while it
// collects the next turn: the host plays the client's block of this turn, not the copy.
TEST_F(Exchange, TheHostTakesNoClientBlockOfAnotherTurn) {
  MemoryPeers session(0x03, 0);
  ASSERT_TRUE(run_session(session, [&](int slot) {
    uint8_t buffer[4 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    uint8_t played[kBlock] = {};  // this slot's block of the turn before, stub and all
    for (uint32_t turn = 0; turn < 8; ++turn) {
      uint8_t* block = fill_block(buffer, slot, turn);
      if (slot == 1 && turn == 5) ASSERT_EQ(network_provider()->SendMessage(0, played, kSendPlain), 0);
      ASSERT_EQ(KyNetwork_Exchange(block), 0);
      expect_turn(buffer, turn);
      std::memcpy(played, buffer + slot * kBlock, kBlock);
    }
  }));
}

// The transport carries someone who is no player of the session (it never joined the
// table): its requests for the host's composite and for a client's block, under every
// sequence number, get no answer.
TEST_F(Exchange, ResendRequestsFromSomeoneWhoIsNoPlayerGetNoAnswer) {
  constexpr uint32_t kStranger = 9;
  MemoryPeers session(0x03, 0);
  Tap tap;
  tap.attach(session.network());
  ASSERT_TRUE(run_session(session, [&](int slot) {
    uint8_t buffer[4 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    if (slot == 0) session.network().join(kStranger, "stranger");
    const uint32_t type = slot == 0 ? kMsgRequestCompositeExchangeData : kMsgRequestExchangeData;
    for (uint32_t turn = 0; turn < 6; ++turn) {
      for (uint32_t sequence = 0; sequence <= kUnknownSequence; ++sequence) {
        const std::vector<uint8_t> ask = message(type, sequence, u32s({kStranger}));
        session.network().post(kStranger, network_local_id(), ask.data(), uint32_t(ask.size()), false);
      }
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, turn)), 0);
      expect_turn(buffer, turn);
    }
  }));
  EXPECT_GT(tap.count(kStranger, 0, kMsgRequestCompositeExchangeData), 0);
  EXPECT_EQ(tap.count(0, kStranger, kMsgUserData), 0);
  EXPECT_EQ(tap.count(1, kStranger, kMsgUserData), 0);
}

// A host plays turns 0-8 alone, then a joiner (sequence 15) plays turns 9-15 with it.
// Each machine's sequence number after each of those turns goes into `after`.
void play_host_then_joiner(MemoryNetwork& network, std::vector<uint32_t> (&after)[2]) {
  MachineSet machines(network);
  bool host_alone_done = false, joined = false;
  NetPlayerInfo info[2][4];
  machines.add([&] {
    uint8_t buffer[4 * kBlock] = {};
    ASSERT_EQ(network_init_with_provider(new MemoryProvider(network, 0), 4, buffer, kBlock, info[0]), 0);
    uint32_t index;
    ASSERT_EQ(KyNetwork_Create("s", "Host", &index, nullptr), 0);
    for (uint32_t turn = 0; turn < 9; ++turn) ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, 0, turn)), 0);
    EXPECT_EQ(network_state().sequenceNumber, 9u);
    host_alone_done = true;
    while (!joined || !network_player(1)->active) network_provider()->Receive(kMaskAll);
    for (uint32_t turn = 9; turn < 16; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, 0, turn)), 0);
      expect_turn(buffer, turn);
      after[0].push_back(network_state().sequenceNumber);
    }
    while (network_player(1)->active) network_provider()->Receive(kMaskAll);  // answer late requests
    KyNetwork_Stop();
  });
  machines.add([&] {
    while (!host_alone_done) machines.yield();
    uint8_t buffer[4 * kBlock] = {};
    ASSERT_EQ(network_init_with_provider(new MemoryProvider(network, 1), 4, buffer, kBlock, info[1]), 0);
    uint32_t index;
    ASSERT_EQ(KyNetwork_Join(nullptr, "Joiner", &index, nullptr), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(network_state().sequenceNumber, 15u);
    joined = true;
    for (uint32_t turn = 9; turn < 16; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, 1, turn)), 0);
      expect_turn(buffer, turn);
      after[1].push_back(network_state().sequenceNumber);
    }
    KyNetwork_Stop();
  });
  machines.run();
}

// A joiner starts at sequence 15, is heard whatever its stub says and takes the
// host's number from the first composite; 14 is followed by 0.
TEST_F(Exchange, AJoinerTakesTheHostsSequenceNumberWhichWrapsFrom14To0) {
  MemoryNetwork network;
  std::vector<uint32_t> after[2];
  play_host_then_joiner(network, after);
  const std::vector<uint32_t> expected{10, 11, 12, 13, 14, 0, 1};
  EXPECT_EQ(after[0], expected);
  EXPECT_EQ(after[1], expected);
}

// Until its first composite a joiner cannot tell a request for the exchange that lost
// its block from one for the exchange after the one that took it; nor can it tell an
// old composite from its first. Losses that put each question to it: it must still
// play turn 9 in turn 9 on both machines.
TEST_F(Exchange, AJoinerWhoseFirstMessagesAreLostPlaysInStepWithTheHost) {
  const bool kComposite = true;
  struct Case {
    const char* what;
    bool composite;    // the lost messages from the host to the joiner: composites, or requests
    uint32_t lost;     // how many of them from the host
    bool first_block;  // the joiner's first block is lost too
  } cases[] = {
    // The host took the joiner's block, the composite and the answer to the joiner's
    // request for it are lost: the host's request for turn 10 reaches the joiner first.
    {"composite of the turn that took its block", kComposite, 2, false},
    // The joiner's block and the host's first request are lost: the joiner asks for the
    // composite while the host still holds turn 8's.
    {"block, then the host's request", !kComposite, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryNetwork network;
    uint32_t host_lost = 0, block_lost = 0;
    network.set_post_hook([&](uint32_t from, uint32_t to, const uint8_t* m, uint32_t size) {
      const uint32_t type = stub_type(read_u32le(m));
      if (from == 1 && to == 0 && type == kMsgUserData && c.first_block && block_lost == 0) return !++block_lost;
      if (from != 0 || to != 1 || host_lost >= c.lost) return true;
      const bool composite = type == kMsgUserData && size == 4 * kBlock;
      if (c.composite ? !composite : type != kMsgRequestExchangeData) return true;
      return !++host_lost;
    });
    std::vector<uint32_t> after[2];
    play_host_then_joiner(network, after);
    EXPECT_EQ(host_lost, c.lost);
    EXPECT_EQ(after[1], after[0]);
  }
}

// The host leaves while the others wait on it: the lowest remaining id hosts, and
// the others send it their blocks again.
TEST_F(Exchange, WhenTheHostLeavesTheLowestIdHostsAndTheOthersResendToIt) {
  MemoryPeers session(0x0F, 0);
  Tap tap;
  tap.attach(session.network());
  ASSERT_TRUE(run_session(session, [&](int slot) {
    uint8_t buffer[4 * kBlock] = {};
    KyNetwork_ChangeExchangeBuffer(buffer, kBlock);
    for (uint32_t turn = 0; turn < 3; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, turn)), 0);
      expect_turn(buffer, turn);
    }
    if (slot == 0) {  // wait for every block of the next turn, then leave
      while (tap.count(1, 0, kMsgUserData) + tap.count(2, 0, kMsgUserData) + tap.count(3, 0, kMsgUserData) < 12)
        session.yield();
      return;
    }
    for (uint32_t turn = 3; turn < 8; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, slot, turn)), 0);
      expect_turn(buffer, turn);
    }
    EXPECT_EQ(network_host_id(), 1u);
    EXPECT_EQ(network_player(0)->active, 0u);
  }));
  EXPECT_GE(tap.count(2, 1, kMsgUserData), 5);  // turn 3 sent again to the new host, then turns 4-7
  EXPECT_GE(tap.count(3, 1, kMsgUserData), 5);
}


// A block of sequence 5 while 4 is awaited: the receiver asks for 4, and the sender
// sends its previous block (4) and its last (5) again.
TEST_F(Exchange, TwoPlayersFillAGapWithThePreviousAndTheLastBlock) {
  MemoryNetwork network;
  MachineSet machines(network);
  Tap tap;
  bool dropped = false;
  network.set_post_hook([&](uint32_t from, uint32_t to, const uint8_t* m, uint32_t size) {
    const uint32_t stub = read_u32le(m);
    tap.sent.push_back({from, to, stub_type(stub), stub_sequence(stub), size, host::clock_ms(), 0});
    if (from == 0 && stub_type(stub) == kMsgUserData && stub_sequence(stub) == 4 && !dropped) return !(dropped = true);
    return true;
  });
  two_player_session(network, machines, kBlock, [](int side) {
    uint8_t buffer[2 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    for (uint32_t turn = 0; turn < 10; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, side, turn)), 0);
      expect_turn(buffer, turn);
    }
  });
  std::vector<uint32_t> host_blocks, asked;
  for (const Sent& s : tap.sent) {
    if (s.from == 0 && s.type == kMsgUserData) host_blocks.push_back(s.sequence);
    if (s.from == 1 && s.type == kMsgRequestExchangeData) asked.push_back(s.sequence);
  }
  EXPECT_EQ(asked, std::vector<uint32_t>{4});
  EXPECT_EQ(host_blocks, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9}));
}

// The host's first block lost: the joiner, not yet knowing the host's sequence, asks
// with 15 and is sent the host's current block; the host takes the joiner's block
// only under its own sequence. Both sides then see the same blocks every turn.
TEST_F(Exchange, TwoPlayersAgreeFromTheFirstTurnWhenTheHostsFirstBlockIsLost) {
  MemoryNetwork network;
  MachineSet machines(network);
  bool dropped = false;
  network.set_post_hook([&](uint32_t from, uint32_t, const uint8_t* m, uint32_t) {
    const uint32_t stub = read_u32le(m);
    if (from == 0 && stub_type(stub) == kMsgUserData && !dropped) return !(dropped = true);
    return true;
  });
  two_player_session(network, machines, kBlock, [](int side) {
    uint8_t buffer[2 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    for (uint32_t turn = 0; turn < 6; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, side, turn)), 0);
      expect_turn(buffer, turn);
    }
  });
  EXPECT_TRUE(dropped);
}

// After 50 clean exchanges the first wait becomes four times (two players: three
// times) the slowest of them, never below 250 ms.
TEST_F(Exchange, TheBaseWaitAdaptsToTheSlowestOfFiftyCleanExchanges) {
  struct Case {
    uint32_t slowest_ms;
    bool two_player;
    uint32_t base_wait;
  } const cases[] = {{40, false, 250}, {100, false, 400}, {100, true, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slowest_ms);
    uint32_t host_base = 0;
    std::function<void()> yield;
    auto body = [&](int side) {
      uint8_t buffer[4 * kBlock] = {};
      ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
      for (uint32_t turn = 0; turn < 50; ++turn) {
        if (side == 1) {  // the host waits this long for this turn's block
          yield();  // until the host has started the turn
          host::sleep_ms(turn == 7 ? c.slowest_ms : c.slowest_ms / 2);
        }
        ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, side, turn)), 0);
        if (side == 0 && turn == 48) EXPECT_EQ(network_state().baseWait, 250u);
      }
      if (side == 0) host_base = network_state().baseWait;
    };
    MemoryNetwork network;
    MachineSet machines(network);
    if (c.two_player) {
      yield = [] {  // until the host's block of the turn is here
        uint8_t m[kMaxMessageBytes];
        uint32_t from = 0, size = sizeof m;
        while (!network_provider()->PeekMessage(&from, m, &size)) size = sizeof m;
      };
      two_player_session(network, machines, kBlock, body);
    } else {
      MemoryPeers session(0x03, 0);
      yield = [&session] { session.take_turns(); };
      ASSERT_TRUE(run_session(session, body));
    }
    EXPECT_EQ(host_base, c.base_wait);
  }
}

}  // namespace

namespace {

// A session whose slots 0 and 2 left before the game: the host's leave made slot 1
// host, and the game in slot 3 exchanges with the peer there.
TEST_F(Exchange, PeersTakeTheirSlotsWhenTheSlotsBeforeThemLeftTheSession) {
  MemoryPeers session(0x0A, 3);
  session.answer_exchanges([](int slot, const uint8_t* game_block, uint32_t size, uint8_t* block) {
    write_u32le(block + 4, uint32_t(slot));
    std::memcpy(block + 8, game_block + 8, size - 8);  // the game's turn
    return true;
  });
  NetPlayerInfo info[4];
  int local_slot = -1;
  ASSERT_TRUE(session.run(info, &local_slot, [&] {
    uint8_t buffer[4 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    for (uint32_t turn = 0; turn < 5; ++turn) {
      ASSERT_EQ(KyNetwork_Exchange(fill_block(buffer, 3, turn)), 0);
      expect_turn(buffer, turn);
    }
    EXPECT_EQ(network_host_id(), 1u);
  }));
  EXPECT_EQ(local_slot, 3);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(info[slot].active, slot == 1 || slot == 3 ? 1 : 0) << slot;
}

}  // namespace
