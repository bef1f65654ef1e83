// The base build's two-player exchange: its paced requests, its capped wait, its
// three-block answer, and the serial transport's single frame assembler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/null/fake_clock.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/serial_sp.h"
#include "tests/network/net_fixture.h"
#include "tests/network/serial_streams.h"

namespace {

constexpr uint32_t kBlock = 12;

struct Sent {
  uint32_t type, sequence;
};

// Every message side 0 sends to side 1.
struct Tap {
  std::vector<Sent> sent;
  void attach(MemoryNetwork& network) {
    network.set_post_hook([this](uint32_t from, uint32_t, const uint8_t* m, uint32_t) {
      const uint32_t stub = read_u32le(m);
      if (from == 0) sent.push_back({stub_type(stub), stub_sequence(stub)});
      return true;
    });
  }
  std::vector<uint32_t> since(size_t mark, uint32_t type) const {
    std::vector<uint32_t> out;
    for (size_t i = mark; i < sent.size(); ++i)
      if (sent[i].type == type) out.push_back(sent[i].sequence);
    return out;
  }
};

// Side 0 plays `turns` exchanges with side 1 and then runs `host_checks` while side 1
// stays in the session without reading.
void after_turns(uint32_t turns, Tap& tap, const std::function<void(NetworkState&)>& host_checks) {
  MemoryNetwork network;
  tap.attach(network);
  MachineSet machines(network);
  bool done = false;
  two_player_session(network, machines, kBlock, [&](int side) {
    uint8_t buffer[2 * kBlock] = {};
    ASSERT_EQ(KyNetwork_ChangeExchangeBuffer(buffer, kBlock), 0);
    for (uint32_t turn = 0; turn < turns; ++turn) {
      uint8_t* block = buffer + side * kBlock;
      write_u32le(block + 8, turn);
      ASSERT_EQ(KyNetwork_Exchange(block), 0);
    }
    if (side == 1) {
      while (!done) machines.yield();
      return;
    }
    host_checks(network_state());
    done = true;
  });
}

class TwoPlayerBase : public NetTest {};

// A block two ahead of the awaited one asks for the awaited block at most once every
// two seconds; the block just after it asks every time.
TEST_F(TwoPlayerBase, GapRequestsArePacedButTheNextBlockAlwaysAsks) {
  Tap tap;
  after_turns(2, tap, [&tap](NetworkState& s) {
    ASSERT_EQ(s.sequenceNumber, 2u);
    // The joiner's first block, still under sequence 15, asked once at the start.
    struct Step {
      uint32_t advance_ms, sequence;
      bool asks;
    } const steps[] = {{2001, 4, true}, {500, 4, false}, {1400, 5, false}, {200, 4, true}, {0, 3, true}, {10, 3, true}};
    for (const Step& step : steps) {
      host::null::fake_clock_advance(step.advance_ms);
      const size_t mark = tap.sent.size();
      EXPECT_EQ(TwoPlayerCallback(1, kBlock, step.sequence, &s), nullptr);
      const std::vector<uint32_t> asked = tap.since(mark, kMsgRequestExchangeData);
      EXPECT_EQ(asked, step.asks ? std::vector<uint32_t>{2} : std::vector<uint32_t>{})
          << "sequence " << step.sequence << " after " << step.advance_ms << " ms";
    }
  });
}

// Asked for the previous block, a side sends it, its last block and the block of its
// last completed exchange; asked for one it no longer holds, it asks back for its own
// missing block, at most every four seconds.
TEST_F(TwoPlayerBase, APreviousBlockIsAnsweredWithThreeBlocksAndAnUnknownOneWithACounterRequest) {
  Tap tap;
  after_turns(3, tap, [&tap](NetworkState& s) {
    ASSERT_EQ(s.sequenceNumber, 3u);
    struct Step {
      uint32_t advance_ms, asked;
      std::vector<uint32_t> blocks, requests;
    } const steps[] = {
        {0, 1, {1, 2, 2}, {}}, {0, 2, {2}, {}}, {0, 9, {}, {}}, {3990, 9, {}, {}}, {10, 9, {}, {3}}, {100, 9, {}, {}},
    };
    for (const Step& step : steps) {
      host::null::fake_clock_advance(step.advance_ms);
      const size_t mark = tap.sent.size();
      TwoPlayerReqExDataMsgCallback(1, step.asked, &s);
      EXPECT_EQ(tap.since(mark, kMsgUserData), step.blocks) << "asked " << step.asked;
      EXPECT_EQ(tap.since(mark, kMsgRequestExchangeData), step.requests) << "asked " << step.asked;
    }
  });
}

// The wait after a time-out grows along the ladder but never past two seconds; a fixed
// time-out is kept as it is.
TEST(TwoPlayerBaseWait, TheLadderIsCappedAtTwoSeconds) {
  struct Case {
    uint32_t base_wait, fixed, r, wait;
  } const cases[] = {{250, 0, 1, 250}, {250, 0, 3, 500},      {250, 0, 4, 1000}, {250, 0, 5, 2000},
                     {250, 0, 10, 2000}, {600, 0, 1, 600}, {600, 0, 4, 2000}, {250, 10000, 10, 10000}};
  auto s = std::make_unique<NetworkState>();
  for (const Case& c : cases) {
    s->baseWait = c.base_wait;
    s->fixedTimeout = c.fixed;
    EXPECT_EQ(two_player_wait(*s, c.r), c.wait) << "r " << c.r << " base " << c.base_wait;
  }
}

Bytes plain_frame(const std::string& body) {
  Bytes f(kPlainStart, kPlainStart + 4);
  f.resize(8 + body.size());
  write_u32le(f.data() + 4, make_message_stub(uint32_t(body.size()), 0, 0));
  std::copy(body.begin(), body.end(), f.begin() + 8);
  const uint16_t sum = frame_sum(f.data(), uint32_t(f.size()));
  f.push_back(uint8_t(sum));
  f.push_back(uint8_t(sum >> 8));
  return f;
}

// One assembler: the bytes a broken frame took are gone, so a frame that began inside
// them is lost too, and the stream is found again at the next start code after them.
TEST(SerialFramesBase, TheSingleAssemblerRecoversOnlyAtTheNextStartCode) {
  Bytes cut = plain_frame("hello");
  cut.erase(cut.begin() + 9);  // a byte of the body lost on the line
  const std::string inner("\x1E\xCA\x67\x72tail");
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<std::string> delivered;
  } const cases[] = {
      {"a frame cut by a lost byte swallows the start of the next",
       cut + plain_frame("world") + plain_frame("again"), {"again"}},
      {"a lone start byte does not swallow the frame's first byte",
       Bytes{0x1B} + plain_frame("world") + plain_frame("again"), {"world", "again"}},
      {"noise that fails before a frame", Bytes{0x00, 0x1E, 0xCA, 0x04, 0x1B, 0x99} + plain_frame("world"), {"world"}},
      {"a start code inside a body", plain_frame(inner) + plain_frame("world"), {inner, "world"}},
  };
  for (const Case& c : cases) {
    SerialSP sp(nullptr);
    sp.FeedBytes(c.stream.data(), uint32_t(c.stream.size()));
    std::vector<std::string> got;
    uint8_t buffer[1100];
    uint32_t sender = 0, size = sizeof buffer;
    while (sp.ReadMessage(&sender, buffer, &size)) {
      got.emplace_back(reinterpret_cast<char*>(buffer) + 4, size - 4);
      size = sizeof buffer;
    }
    EXPECT_EQ(got, c.delivered) << c.what;
  }
}

}  // namespace

namespace {

// The single assembler finds the same frames in damaged streams whether the line gives
// the bytes one at a time or many at once.
TEST(SerialFramesBase, DamagedStreamsGiveTheSameMessagesWholeAsByteByByte) {
  std::mt19937 random(75);
  for (int round = 0; round < 400; ++round) {
    const Bytes stream = damaged_stream(random);
    ASSERT_EQ(messages_fed_whole(stream), messages_fed_byte_by_byte(stream)) << "round " << round;
  }
}

}  // namespace
