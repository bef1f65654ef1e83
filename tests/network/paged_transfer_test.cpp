// The paged transfer between two machines over the in-memory transport, and against
// a peer that speaks raw commands.
#include <gtest/gtest.h>

#include <vector>

#include "network/paged_transfer.h"
#include "tests/network/net_fixture.h"

namespace {

// One kMsgUnidirectional message as the post hook saw it, kept so that a test can check the
// traffic after the session has ended.
struct Command {
  uint32_t from, to, code;
  std::vector<uint32_t> fields;  // u32s after the command (for DATA: the page, then the size)
};

// The command is the u32 at offset 4, right behind the message stub.
enum : uint32_t { kRTS = 0, kCTS = 1, kDATA = 2, kEND = 3, kABORT = 4 };

class PagedTransfer : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    session_.network().set_post_hook([this](uint32_t from, uint32_t to, const uint8_t* m, uint32_t size) {
      if (stub_type(read_u32le(m)) != kMsgUnidirectional || size < 8) return true;
      Command c{from, to, read_u32le(m + 4), {}};
      // A DATA message has 12 bytes before its page bytes: stub, command and page number. One of
      // 524 bytes is therefore recorded as its page and 512.
      if (c.code == kDATA) c.fields = {read_u32le(m + 8), size - 12};
      else
        for (uint32_t at = 8; at + 4 <= size; at += 4) c.fields.push_back(read_u32le(m + at));
      commands_.push_back(c);
      return true;
    });
  }
  // Picks by code alone and keeps the posting order, whichever slot sent the command.
  std::vector<Command> sent(uint32_t code) const {
    std::vector<Command> out;
    for (const Command& c : commands_)
      if (c.code == code) out.push_back(c);
    return out;
  }
  // A raw command from slot 1 to slot 0.
  void post_raw(uint32_t code, const std::vector<uint32_t>& fields, const std::vector<uint8_t>& bytes = {}) {
    std::vector<uint8_t> body = u32s({code});
    for (uint32_t f : fields) {
      const std::vector<uint8_t> w = u32s({f});
      body.insert(body.end(), w.begin(), w.end());
    }
    body.insert(body.end(), bytes.begin(), bytes.end());
    const std::vector<uint8_t> m = message(kMsgUnidirectional, 0, body);
    session_.network().post(1, 0, m.data(), uint32_t(m.size()), true);
  }
  // Waits for the next command sent to slot 1; false when the other side is done.
  bool next_command(uint32_t& code, std::vector<uint32_t>& fields, const bool& done) {
    // Polls until a unidirectional message arrives and skips other types. `done` is a reference
    // because the other slot sets it while this loop runs.
    uint8_t m[kMaxMessageBytes];
    for (;;) {
      // Copied before the read: if the other side posts its last command and finishes during an
      // empty read, the loop goes round once more and still finds that command.
      const bool finished = done;  // a read of an empty queue lets the other side run
      // ReadMessage takes the room in `size` and leaves the message's length there, so it is set
      // anew on each round.
      uint32_t from = 0, size = sizeof m;
      if (network_provider()->ReadMessage(&from, m, &size) && stub_type(read_u32le(m)) == kMsgUnidirectional) {
        code = read_u32le(m + 4);
        fields.clear();
        // Stops at offset 16, so at most two fields come back: both ends of a CTS, but only the
        // total and page size of an RTS.
        for (uint32_t at = 8; at + 4 <= size && at < 16; at += 4) fields.push_back(read_u32le(m + at));
        return true;
      }
      if (finished) return false;
    }
  }
  MemoryPeers session_{0x03, 0};
  std::vector<Command> commands_;
};

std::vector<uint8_t> pattern(uint32_t size) {
  std::vector<uint8_t> v(size);
  // i * 7 alone repeats every 256 bytes, which would make all 512-byte pages equal and hide
  // swapped ones. The i / 251 term tells them apart: byte 0 is 0, byte 512 is 2.
  for (uint32_t i = 0; i < size; ++i) v[i] = uint8_t(i * 7 + i / 251);
  return v;
}

TEST_F(PagedTransfer, ABlockTravelsInWindowsOfFourPages) {
  // 43201 = 84 * 512 + 193, so there are 85 pages, numbered 0 to 84, and the last carries 193
  // bytes. In windows of four that takes 22 CTS, the last one for page 84 alone.
  const std::vector<uint8_t> data = pattern(43201);
  std::vector<uint8_t> received(50000);
  // The starting values 1 and -2 differ from the expected results, so a call that never returned a
  // value would show.
  int sent_result = 1;
  int32_t received_size = -2;
  ASSERT_TRUE(run_session(session_, [&](int slot) {
    if (slot == 0) sent_result = KyNetwork_Send(1, data.data(), uint32_t(data.size()));
    else received_size = KyNetwork_Receive(0, received.data(), uint32_t(received.size()));
  }));
  EXPECT_EQ(sent_result, 0);
  ASSERT_EQ(received_size, 43201);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), received.begin()));
  const std::vector<Command> cts = sent(kCTS);
  ASSERT_EQ(cts.size(), 22u);
  for (uint32_t w = 0; w < 22; ++w)
    EXPECT_EQ(cts[w].fields, (std::vector<uint32_t>{4 * w, std::min(4 * w + 3, 84u)})) << w;
  const std::vector<Command> pages = sent(kDATA);
  ASSERT_EQ(pages.size(), 85u);
  EXPECT_EQ(pages.back().fields, (std::vector<uint32_t>{84, 193}));
  // The fields are the total, the page size and the window, which is one less than the pages a CTS
  // opens: 3 gives pages 0 to 3.
  EXPECT_EQ(sent(kRTS)[0].fields, (std::vector<uint32_t>{43201, 512, 3}));
  EXPECT_EQ(sent(kEND).size(), 1u);
}

TEST_F(PagedTransfer, FiveBytesGoInOnePageAndABufferOneByteShortIsRefused) {
  struct Case {
    uint32_t size, capacity;
    int send_result;
    int32_t receive_result;
    size_t pages;
  } const cases[] = {{5, 5, 0, 5, 1}, {43201, 43200, -1, 0, 0}};
  // Each case gets its own session and command list, so the codes of one do not mix with those of
  // the other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    MemoryPeers session(0x03, 0);
    std::vector<Command> commands;
    session.network().set_post_hook([&commands](uint32_t from, uint32_t to, const uint8_t* m, uint32_t size) {
      // The single field here is the length of the whole message, not the page and size that the
      // fixture's hook records.
      if (stub_type(read_u32le(m)) == kMsgUnidirectional) commands.push_back({from, to, read_u32le(m + 4), {size}});
      return true;
    });
    const std::vector<uint8_t> data = pattern(c.size);
    std::vector<uint8_t> received(c.capacity);
    int sent_result = 1;
    int32_t received_size = -2;
    ASSERT_TRUE(run_session(session, [&](int slot) {
      if (slot == 0) sent_result = KyNetwork_Send(1, data.data(), c.size);
      else received_size = KyNetwork_Receive(0, received.data(), c.capacity);
    }));
    EXPECT_EQ(sent_result, c.send_result);
    EXPECT_EQ(received_size, c.receive_result);
    std::vector<uint32_t> codes;
    for (const Command& cmd : commands) codes.push_back(cmd.code);
    if (c.pages == 1) {
      EXPECT_EQ(codes, (std::vector<uint32_t>{kRTS, kCTS, kDATA, kEND}));
      EXPECT_EQ(commands[2].fields[0], 17u);  // 12 bytes of header and the 5
      EXPECT_EQ(received, data);
    } else {
      // The receiver refuses on seeing the total in the RTS, before any page travels; the sender
      // then returns -1 and the receiver 0.
      EXPECT_EQ(codes, (std::vector<uint32_t>{kRTS, kABORT}));
    }
  }
}

// The sender against a raw receiver: a CTS running backwards is ignored, one past
// the block's last page ends the send.
TEST_F(PagedTransfer, TheSenderIgnoresABackwardCtsAndStopsAtOnePastTheBlock) {
  // Twenty full pages, so the last valid page number is 19.
  const std::vector<uint8_t> data = pattern(20 * 512);
  int result = 1;
  bool done = false;
  ASSERT_TRUE(run_session(session_, [&](int slot) {
    if (slot == 0) {
      result = KyNetwork_Send(1, data.data(), uint32_t(data.size()));
      done = true;
      return;
    }
    uint32_t code;
    std::vector<uint32_t> fields;
    ASSERT_TRUE(next_command(code, fields, done));
    ASSERT_EQ(code, kRTS);
    // Both answers are queued at once: the first range ends before it starts, the second reaches
    // page 200 of a block that ends at 19.
    post_raw(kCTS, {7, 3});
    post_raw(kCTS, {0, 200});
    // Reading on lets the sender run and take the two answers; the loop ends once it is done and
    // the queue is empty.
    while (next_command(code, fields, done)) {
    }
  }));
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(sent(kDATA).empty());
}

// The receiver against a raw sender: every unacceptable request is answered with
// ABORT and the receive ends with 0 at once.
TEST_F(PagedTransfer, AnUnacceptableRequestToSendIsAbortedAndNeverHangs) {
  // Each row spoils one value of an otherwise acceptable request, several by just one: 513 over
  // 512, 1001 over the buffer's 1000, window 4 over 3.
  struct Case {
    const char* name;
    uint32_t total, page, window;
  } const cases[] = {
      {"page size 0", 100, 0, 3},       {"page size 513", 100, 513, 3}, {"total 0", 0, 512, 3},
      {"above the capacity", 1001, 512, 3}, {"window 4", 100, 512, 4},  {"window far out", 100, 512, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPeers session(0x03, 0);
    int32_t result = -2;
    uint32_t started = 0, ended = 0;
    std::vector<uint32_t> answers;
    bool done = false;
    ASSERT_TRUE(run_session(session, [&](int slot) {
      std::vector<uint8_t> buffer(1000);
      if (slot == 0) {
        // Both readings enclose only the receive, so the difference is the time it spent on the
        // fake clock.
        started = host::null::fake_clock_now();
        result = KyNetwork_Receive(1, buffer.data(), 1000);
        ended = host::null::fake_clock_now();
        done = true;
        return;
      }
      std::vector<uint8_t> body = u32s({kRTS, c.total, c.page, c.window});
      const std::vector<uint8_t> m = message(kMsgUnidirectional, 0, body);
      session.network().post(1, 0, m.data(), uint32_t(m.size()), true);
      uint8_t raw[kMaxMessageBytes];
      for (;;) {
        const bool finished = done;  // a read of an empty queue lets the receiver run
        uint32_t from = 0, size = sizeof raw;
        if (network_provider()->ReadMessage(&from, raw, &size)) {
          if (stub_type(read_u32le(raw)) == kMsgUnidirectional) answers.push_back(read_u32le(raw + 4));
        } else if (finished) {
          break;
        }
      }
    }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(answers, std::vector<uint32_t>{kABORT});
    // Together with the single ABORT this shows that the refusal came at once and not after
    // waiting for further commands.
    EXPECT_LT(ended - started, 100u);
  }
}

// Commands from another player, and pages of the wrong length, are not taken.
TEST_F(PagedTransfer, OnlyTheSlotsPlayerIsHeardAndOnlyWholePages) {
  int32_t result = -2;
  bool done = false;
  std::vector<uint8_t> buffer(600);
  ASSERT_TRUE(run_session(session_, [&](int slot) {
    if (slot == 0) {
      result = KyNetwork_Receive(1, buffer.data(), 600);
      done = true;
      return;
    }
    // This request would be acceptable by itself, but its one-byte pages and window 0 would lead
    // to a CTS other than the {0, 1} expected below.
    const std::vector<uint8_t> stranger = message(kMsgUnidirectional, 0, u32s({kRTS, 600, 1, 0}));
    session_.network().post(7, 0, stranger.data(), uint32_t(stranger.size()), true);  // not slot 1
    // 600 bytes make a page of 512 and one of 88, so the window of four is cut to pages 0 and 1.
    post_raw(kRTS, {600, 512, 3});
    uint32_t code;
    std::vector<uint32_t> fields;
    ASSERT_TRUE(next_command(code, fields, done));
    ASSERT_EQ(code, kCTS);
    EXPECT_EQ(fields, (std::vector<uint32_t>{0, 1}));
    // The short page must neither count as page 0 nor end the receive; 0xAA in the buffer would
    // betray that it was taken.
    post_raw(kDATA, {0}, std::vector<uint8_t>(511, 0xAA));  // one byte short
    // Page 1 comes before the good page 0, so the order within a window must not matter.
    post_raw(kDATA, {1}, std::vector<uint8_t>(88, 0xBB));
    post_raw(kDATA, {0}, std::vector<uint8_t>(512, 0xCC));
    ASSERT_TRUE(next_command(code, fields, done));
    EXPECT_EQ(code, kEND);
  }));
  EXPECT_EQ(result, 600);
  EXPECT_EQ(buffer[0], 0xCC);
  EXPECT_EQ(buffer[511], 0xCC);
  EXPECT_EQ(buffer[512], 0xBB);
  // One CTS covered both pages, and the dropped short page did not cause a second.
  EXPECT_EQ(sent(kCTS).size(), 1u);
}

}  // namespace
