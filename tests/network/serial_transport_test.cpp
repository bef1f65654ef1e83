// The serial cable's frames, the port table under them and the modem's dialogue, over
// the in-memory cable of host/null (and a pseudo-terminal for the raw-mode check).
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/null/fake_clock.h"
#include "host/null/serial_null.h"
#include "host/serial.h"
#include "network/KyNetwork.h"
#include "network/modem_sp.h"
#include "network/paged_transfer.h"
#include "network/serial_ports.h"
#include "network/serial_sp.h"
#include "tests/network/serial_streams.h"

namespace {

// Everything the device at `path` was given to send, in order.
std::string all_written(const char* path) {
  std::string out;
  for (const auto& e : host::null::serial_null_log(path))
    if (e.what.rfind("write ", 0) == 0) out += e.what.substr(6);
  return out;
}

int count_of(const std::string& haystack, const Bytes& needle) {
  const std::string n(reinterpret_cast<const char*>(needle.data()), needle.size());
  int count = 0;
  for (size_t at = haystack.find(n); at != std::string::npos; at = haystack.find(n, at + n.size())) ++count;
  return count;
}

bool eventually(const std::function<bool()>& done, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

struct FramingCase {
  const char* what;
  Bytes stream;
  std::vector<std::string> delivered;
};

TEST(SerialFrames, TheAssemblersFindEveryGoodFrameInTheStream) {
  const Bytes hello = message(0, "hello");
  const Bytes world = message(0, "world");
  Bytes cut = plain_frame(hello);
  cut.erase(cut.begin() + 7);  // a byte lost on the line
  Bytes inner_code(kGuaranteedStart, kGuaranteedStart + 4);
  const Bytes holder = message(0, std::string(reinterpret_cast<const char*>(inner_code.data()), 4) + "tail");
  Bytes oversized = message(0, std::string(1026, 'x'));
  Bytes bad_sum = plain_frame(hello);
  bad_sum.back() ^= 1;
  const FramingCase cases[] = {
      {"noise before a frame", Bytes{0x00, 0x1E, 0xCA, 0x04, 0x1B, 0x99} + plain_frame(world), {"world"}},
      {"a frame cut by a lost byte", cut + plain_frame(world), {"world"}},
      {"a start code inside a body", plain_frame(holder) + plain_frame(world), {std::string("\x1E\xCA\x67\x72tail"), "world"}},
      {"a body longer than a receiver takes", plain_frame(oversized) + plain_frame(world), {"world"}},
      {"a wrong sum", bad_sum + plain_frame(world), {"world"}},
      {"a guaranteed frame between plain ones",
       plain_frame(hello) + guaranteed_frame(0, world) + plain_frame(hello), {"hello", "world", "hello"}},
      {"an acknowledgement is no message", ack_frame(0) + plain_frame(world), {"world"}},
  };
  for (const FramingCase& c : cases) {
    SerialSP sp(nullptr);
    sp.FeedBytes(c.stream.data(), static_cast<uint32_t>(c.stream.size()));
    EXPECT_EQ(read_all(sp), c.delivered) << c.what;
  }
}

// What the corrupted-cable runs rely on: one changed byte anywhere past the start code,
// by any amount, costs that frame and never hands out a changed message.
TEST(SerialFrames, EveryOneByteChangeOfAFrameIsFoundAndTheNextFrameStillArrives) {
  const Bytes block = message(0, "thirteen byte");
  const Bytes next = plain_frame(message(0, "next"));
  for (const Bytes& frame : {plain_frame(block), guaranteed_frame(5, block)}) {
    for (size_t at = 4; at < frame.size(); ++at) {
      for (int mask = 1; mask < 256; ++mask) {
        Bytes changed = frame;
        changed[at] ^= static_cast<uint8_t>(mask);
        const Bytes stream = changed + next;
        SerialSP sp(nullptr);
        sp.FeedBytes(stream.data(), static_cast<uint32_t>(stream.size()));
        ASSERT_EQ(read_all(sp), std::vector<std::string>{"next"}) << "byte " << at << " ^ " << mask;
      }
    }
  }
}

// A frame is found the same whether the line gives its bytes one at a time or many
// at once, in damaged streams too: bodies that hold start codes or their first bytes,
// bytes changed, lost or doubled, frames cut short, a frame inside another's body.
TEST(SerialFrames, DamagedStreamsGiveTheSameMessagesWholeAsByteByByte) {
  std::mt19937 random(74);
  for (int round = 0; round < 400; ++round) {
    const Bytes stream = damaged_stream(random);
    ASSERT_EQ(messages_fed_whole(stream), messages_fed_byte_by_byte(stream)) << "round " << round;
  }
}

TEST(SerialFrames, APeekedFrameIsReadAgainAndASmallBufferKeepsIt) {
  SerialSP sp(nullptr);
  const Bytes stream = plain_frame(message(0, "first")) + plain_frame(message(0, "second"));
  sp.FeedBytes(stream.data(), static_cast<uint32_t>(stream.size()));
  uint8_t buffer[64];
  uint32_t sender = 0;
  uint32_t size = 3;
  EXPECT_EQ(sp.PeekMessage(&sender, buffer, &size), 0);
  EXPECT_EQ(size, 9u) << "the size the message needs";
  size = sizeof buffer;
  ASSERT_NE(sp.PeekMessage(&sender, buffer, &size), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 4, size - 4), "first");
  EXPECT_EQ(read_all(sp), (std::vector<std::string>{"first", "second"}));
}

// A provider on one end of cable 0 with the test playing the other end.
class SerialCable : public ::testing::Test {
 protected:
  void SetUp() override {
    host::null::serial_null_install();
    host::serial_set_device_path(0, "pair:0:a");
    host::serial_set_device_path(1, "pair:0:b");
  }
  void TearDown() override {
    host::serial_reset_device_paths();
    host::null::serial_null_uninstall();
  }
  static void send_from_far_end(const Bytes& bytes) {
    host::null::serial_null_inject("pair:0:a", bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  static Bytes written_by_provider() { return host::null::serial_null_take("pair:0:b"); }
};

TEST_F(SerialCable, AGuaranteedFrameReceivedTwiceIsDeliveredOnceAndAcknowledgedTwice) {
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  const Bytes frame = guaranteed_frame(0, message(0, "once"));
  send_from_far_end(frame + frame);
  std::vector<std::string> got;
  EXPECT_TRUE(eventually([&] {
    for (const std::string& s : read_all(sp)) got.push_back(s);
    return count_of(all_written("pair:0:a"), ack_frame(0)) == 2;
  }));
  EXPECT_EQ(got, std::vector<std::string>{"once"});
  EXPECT_EQ(sp.ReceiveSequence(), 1);
}

// A body of 1,025 bytes is the longest a receiver takes: such a frame is acknowledged
// (and, too long for any reader, dropped), and one longer is not.
TEST_F(SerialCable, ABodyOf1025BytesIsTakenAndOneLongerIsNot) {
  for (const uint32_t body : {1025u, 1026u}) {
    SCOPED_TRACE(body);
    SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
    SerialSP sp(&link);
    ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
    written_by_provider();
    send_from_far_end(guaranteed_frame(0, message(0, std::string(body, 'x'))) + guaranteed_frame(1, message(0, "next")));
    EXPECT_TRUE(eventually([&] {
      sp.Receive(kMaskAll);
      return count_of(all_written("pair:0:a"), ack_frame(1)) == 1;
    }));
    EXPECT_EQ(count_of(all_written("pair:0:a"), ack_frame(0)), body == 1025 ? 1 : 0);
    sp.Release();
    host::null::serial_null_uninstall();
    host::null::serial_null_install();
  }
}

TEST_F(SerialCable, AfterASenderGaveUpTheNextNewSequenceIsDeliveredNotTakenForARepeat) {
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  // The receiver expects 1 and sees 3: a sender that gave up on frames whose
  // acknowledgements were lost. Only 0 (just before the expected one) is a repeat.
  send_from_far_end(guaranteed_frame(0, message(0, "zero")) + guaranteed_frame(3, message(0, "three")) +
                    guaranteed_frame(3, message(0, "three")));
  std::vector<std::string> got;
  ASSERT_TRUE(eventually([&] {
    for (const std::string& s : read_all(sp)) got.push_back(s);
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, (std::vector<std::string>{"zero", "three"}));
  EXPECT_EQ(sp.ReceiveSequence(), 4);
}

TEST_F(SerialCable, AGuaranteedSendWaitsForItsAcknowledgementAndGivesUpAfterEightRepeats) {
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  const Bytes m = message(0, "hi");
  send_from_far_end(ack_frame(0));
  EXPECT_EQ(sp.SendMessage(1, m.data(), kSendGuaranteed), 0);
  EXPECT_EQ(sp.SendSequence(), 1);
  EXPECT_TRUE(eventually([] { return !written_by_provider().empty(); }));

  host::null::fake_clock_install();
  EXPECT_EQ(sp.SendMessage(1, m.data(), kSendGuaranteed), -1);
  EXPECT_EQ(sp.SendSequence(), 2) << "the frame may have arrived: the next goes under the next sequence";
  host::null::fake_clock_uninstall();
  EXPECT_TRUE(eventually([&] { return count_of(all_written("pair:0:a"), guaranteed_frame(1, m)) == 9; }))
      << "the frame and eight repeats";
}

// A damaged length byte can hold the lone assembler in a frame for a kilobyte of slow
// requests; the far end is still heard, so the exchange does not give it up for silent.
TEST_F(SerialCable, BytesInsideAFrameWithADamagedLengthStillCountAsWordFromTheFarEnd) {
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  uint32_t heard = 0;
  EXPECT_FALSE(sp.HeardFrom(1, &heard));
  Bytes start(kGuaranteedStart, kGuaranteedStart + 4);
  start.push_back(0);  // sequence
  start.insert(start.end(), {0x00, 0x03, 0x00, 0x00, 'a', 'b'});  // a stub that claims 768 bytes
  send_from_far_end(start);
  EXPECT_TRUE(eventually([&] {
    EXPECT_TRUE(read_all(sp).empty());
    return sp.HeardFrom(1, &heard);
  }));
}

// A sender whose acknowledgements were all lost gives up on a frame that did arrive;
// the receiver takes a frame under that sequence again for a repeat (fed sequence 0
// "zero", 0 "next", 5 "five" it reads "zero" and "five"), so the sender's next message
// must go under the next sequence, and then both arrive.
TEST_F(SerialCable, AfterAGiveUpTheNextMessageGoesUnderTheNextSequenceAndArrives) {
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP sender(&link);
  ASSERT_EQ(sender.Init(nullptr, nullptr, nullptr, nullptr), 0);
  host::null::fake_clock_install();
  const Bytes zero = message(0, "zero"), next = message(0, "next");
  EXPECT_EQ(sender.SendMessage(1, zero.data(), kSendGuaranteed), -1);
  host::null::fake_clock_uninstall();
  send_from_far_end(ack_frame(1));
  EXPECT_EQ(sender.SendMessage(1, next.data(), kSendGuaranteed), 0);
  std::string sent;
  ASSERT_TRUE(eventually([&] {
    sent = all_written("pair:0:a");
    return count_of(sent, guaranteed_frame(1, next)) == 1;
  }));
  EXPECT_EQ(count_of(sent, guaranteed_frame(0, next)), 0);

  host::serial_set_device_path(2, "pair:1:a");
  SerialLinkSettings far_link{2, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP receiver(&far_link);
  ASSERT_EQ(receiver.Init(nullptr, nullptr, nullptr, nullptr), 0);
  host::null::serial_null_inject("pair:1:a", reinterpret_cast<const uint8_t*>(sent.data()),
                                 static_cast<uint32_t>(sent.size()));
  std::vector<std::string> got;
  EXPECT_TRUE(eventually([&] {
    for (const std::string& s : read_all(receiver)) got.push_back(s);
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, (std::vector<std::string>{"zero", "next"}));
}

TEST_F(SerialCable, AFullSendRingGivesAShortWriteAndTheSendFails) {
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP sp(&link);
  host::null::serial_null_stall("pair:0:a", true);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  const Bytes filler(kSerialRingBytes - 10, 0x55);  // the stalled device takes none of it
  EXPECT_EQ(serial_port_write(0, filler.data(), static_cast<uint32_t>(filler.size())),
            static_cast<int32_t>(filler.size()));
  EXPECT_EQ(serial_port_write(0, filler.data(), 30), 10) << "only the room left; nothing pending is overwritten";
  const Bytes m = message(0, "late");
  EXPECT_EQ(sp.SendMessage(1, m.data(), kSendPlain), -1);
  host::null::serial_null_stall("pair:0:a", false);
  EXPECT_TRUE(eventually([] { return written_by_provider().size() == kSerialRingBytes; }));
}

TEST_F(SerialCable, ClosingTheLastPortEndsTheReaderAtOnce) {
  ASSERT_EQ(serial_port_open(0), 0);
  EXPECT_EQ(serial_port_open(0), -1) << "a port already open";
  const auto start = std::chrono::steady_clock::now();
  serial_port_close(0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_FALSE(serial_port_is_open(0));
  EXPECT_EQ(serial_port_open(8), -1);
}

// Host and joiner on the two ends of one cable, each pumped by its own thread.
TEST_F(SerialCable, AJoinerAndAHostExchangeAddPlayerMessagesAndData) {
  SerialLinkSettings host_link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  SerialLinkSettings join_link{1, 9600, 3, 0, nullptr, nullptr, nullptr, nullptr};
  SerialSP host_sp(&host_link);
  SerialSP join_sp(&join_link);
  ASSERT_EQ(host_sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(join_sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(host_sp.Start("cable", "Hosta", 2, nullptr), 0);
  std::atomic<bool> joined{false};
  std::thread host_pump([&] {
    while (!joined.load()) {
      host_sp.LookForSystemMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ServiceProviderSession session{};
  const int join_result = join_sp.Start(&session, "Joiner", nullptr);
  joined.store(true);
  host_pump.join();
  ASSERT_EQ(join_result, 0);
  ASSERT_EQ(join_sp.PlayerCount(), 2u);
  EXPECT_STREQ(join_sp.Players()[0].name, "Hosta");
  EXPECT_EQ(host_sp.PlayerCount(), 2u);

  const Bytes m = message(0, "turn");
  ASSERT_EQ(join_sp.SendMessage(0, m.data(), kSendPlain), 0);
  std::vector<std::string> got;
  EXPECT_TRUE(eventually([&] {
    for (const std::string& s : read_all(host_sp)) got.push_back(s);
    return !got.empty();
  }));
  EXPECT_EQ(got, std::vector<std::string>{"turn"});

  // Leaving sends a guaranteed delete: the host must be reading meanwhile.
  std::atomic<bool> left{false};
  std::thread host_reads([&] {
    while (!left.load()) {
      host_sp.Receive(kMaskAll);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  EXPECT_EQ(join_sp.Stop(), 0);
  left.store(true);
  host_reads.join();
  EXPECT_EQ(host_sp.PlayerCount(), 1u) << "the joiner's delete reached the host";
}

// Two whole network machines, one on each end of the cable, each in a thread of its
// own. Every paged command over the cable is guaranteed, and a send waits for its
// acknowledgement by reading: the answer to it that arrives meanwhile must not be lost.
TEST_F(SerialCable, PagedBlocksCrossTheCableWhileEachSendWaitsForItsAcknowledgement) {
  constexpr uint32_t kSize = 43201, kBlocks = 3;
  Bytes data(kSize);
  for (uint32_t i = 0; i < kSize; ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 509);
  std::atomic<int> started{0};
  auto machine = [&](uint32_t port, const std::function<void()>& work) {
    uint8_t exchange[2 * 17] = {};
    NetPlayerInfo info[2] = {};
    SerialLinkSettings link{port, 115200, 4, 0, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(KyNetwork_Init(kServiceSerial, kApplicationGuid, 2, exchange, 17, info, &link), 0);
    uint32_t local = 9;
    ServiceProviderSession session{};
    if (port == 0) ASSERT_EQ(KyNetwork_Create("cable", "host", &local, nullptr), 0);
    else ASSERT_TRUE(eventually([&] { return started.load() > 0 && KyNetwork_Join(&session, "join", &local, nullptr) == 0; }));
    started.fetch_add(1);
    EXPECT_TRUE(eventually([&] {
      network_provider()->Receive(kMaskAll);
      return network_player(1 - local) != nullptr && network_player(1 - local)->active;
    }));
    work();
    KyNetwork_Stop();
  };
  std::vector<int> sent;
  std::vector<Bytes> received;
  std::thread host([&] {
    machine(0, [&] {
      for (uint32_t b = 0; b < kBlocks; ++b) sent.push_back(KyNetwork_Send(1, data.data(), kSize));
    });
  });
  std::thread joiner([&] {
    machine(1, [&] {
      for (uint32_t b = 0; b < kBlocks; ++b) {
        Bytes got(kSize);
        const int32_t n = KyNetwork_Receive(0, got.data(), kSize);
        got.resize(n > 0 ? uint32_t(n) : 0);
        received.push_back(got);
      }
    });
  });
  host.join();
  joiner.join();
  EXPECT_EQ(sent, std::vector<int>(kBlocks, 0));
  ASSERT_EQ(received.size(), kBlocks);
  for (const Bytes& got : received) EXPECT_TRUE(got == data) << "a block of " << got.size() << " bytes";
}

TEST(SerialDevice, RawModePassesEveryByteValueThroughAPseudoTerminal) {
  int master = -1;
  int slave = -1;
  char path[128];
  ASSERT_EQ(openpty(&master, &slave, path, nullptr, nullptr), 0);
  const host::SerialHandle h = host::serial_open(path);
  ASSERT_NE(h, host::kNoSerial);
  ASSERT_TRUE(host::serial_set_speed(h, 115200));
  host::serial_set_lines(h, true, true);  // a pseudo-terminal has no lines: no failure
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(write(master, all, sizeof all), 256);
  Bytes got;
  ASSERT_TRUE(eventually([&] {
    uint8_t buffer[300];
    const int32_t n = host::serial_read(h, buffer, sizeof buffer);
    if (n > 0) got.insert(got.end(), buffer, buffer + n);
    return got.size() >= 256;
  }));
  EXPECT_EQ(got, Bytes(all, all + 256));
  ASSERT_EQ(host::serial_write(h, all, 256), 256);
  fcntl(master, F_SETFL, O_NONBLOCK);
  Bytes back;
  ASSERT_TRUE(eventually([&] {
    uint8_t buffer[300];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) back.insert(back.end(), buffer, buffer + n);
    return back.size() >= 256;
  }));
  EXPECT_EQ(back, Bytes(all, all + 256));
  host::serial_close(h);
  close(slave);
  close(master);
}

TEST(SerialSettings, EachPortsDeviceComesFromItsLineOrStaysTheDefault) {
  host::serial_reset_device_paths();
  const std::string text =
      "# ports of this machine\n"
      "com1 = /dev/ttyUSB0\r\n"
      "  COM3\t=\t/dev/serial/by-id/usb-x  \n"
      "com9 = /dev/ttyS9\n"
      "com2 =\n"
      "com4 /dev/no-equals\n";
  EXPECT_EQ(serial_ports_apply_settings(text.data(), static_cast<uint32_t>(text.size())), 2);
  EXPECT_STREQ(host::serial_device_path(0), "/dev/ttyUSB0");
  EXPECT_STREQ(host::serial_device_path(1), "/dev/ttyS1");
  EXPECT_STREQ(host::serial_device_path(2), "/dev/serial/by-id/usb-x");
  EXPECT_STREQ(host::serial_device_path(3), "/dev/ttyS3");
  EXPECT_EQ(host::serial_device_path(8), nullptr);
  host::serial_reset_device_paths();
}

// --- The modem ----------------------------------------------------------------

TEST(ModemResponses, LinesAreMatchedWholeWithoutRegardToCase) {
  const struct {
    const char* line;
    int code;
  } cases[] = {{"OK", 1},        {"ok", 1},         {"0", 1},           {"CONNECT 9600", 2}, {"connect 31200", 2},
               {"CONNECT", 2},   {"12", 2},         {"RING", 3},        {"BUSY", 4},         {"7", 4},
               {"ERROR", 5},     {"NO CARRIER", 6}, {"No Dial Tone", 7}, {"OKAY", 0},        {"", 0},
               {"ATZ", 0}};
  for (const auto& c : cases) EXPECT_EQ(CommHandler::modem_response_code(c.line), c.code) << c.line;
}

TEST(ModemResponses, TheDialCommandIsBoundedAndTakesOnlyDialCharacters) {
  char out[kModemLineChars + 1];
  EXPECT_TRUE(CommHandler::build_dial_command("ATDT", "0123 456,*#W", out));
  EXPECT_STREQ(out, "ATDT0123 456,*#W");
  EXPECT_FALSE(CommHandler::build_dial_command("ATDT", "555;ATH", out));
  EXPECT_TRUE(CommHandler::build_dial_command("ATDT", std::string(75, '5').c_str(), out));
  EXPECT_FALSE(CommHandler::build_dial_command("ATDT", std::string(76, '5').c_str(), out));
}

// A modem on the far end of cable 0: answers each command line by a table.
class FakeModem {
 public:
  explicit FakeModem(std::function<std::string(const std::string&)> answer) : answer_(std::move(answer)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeModem() {
    stop_.store(true);
    thread_.join();
  }

 private:
  void Run() {
    std::string line;
    while (!stop_.load()) {
      for (const uint8_t b : host::null::serial_null_take("pair:0:b")) {
        if (b != '\r') {
          line.push_back(static_cast<char>(b));
          continue;
        }
        const std::string reply = answer_(line);
        line.clear();
        if (reply.empty()) continue;
        const std::string bytes = "\r\n" + reply + "\r\n";
        host::null::serial_null_inject("pair:0:a", bytes.data(), static_cast<uint32_t>(bytes.size()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::function<std::string(const std::string&)> answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ModemLink : public SerialCable {
 protected:
  SerialLinkSettings link{0, 9600, 4, 0, nullptr, nullptr, nullptr, nullptr};
  ModemOptions options{};
  void SetUp() override {
    SerialCable::SetUp();
    link.linkType = kLinkModem;
    // Every fake modem here answers at once or never (where an abort ends the wait):
    // the waits only bound a slow machine's answer.
    options.responseWaitSeconds = 10;
    options.dialWaitSeconds = 10;
    std::strcpy(options.phoneNumber, "5551234");
  }
  static std::string commands_sent() { return all_written("pair:0:a"); }
};

TEST_F(ModemLink, ABusyLineFailsWithItsCodeAndNoHangUp) {
  FakeModem modem([](const std::string& command) { return command == "ATZ" ? "0" : command.rfind("ATDT", 0) == 0 ? "BUSY" : "OK"; });
  static const char kOwnAnswer[] = "ATS0=2";
  link.answerString = kOwnAnswer;
  ModemSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(link.initString, "ATZ") << "the strings in force are shown to the caller";
  EXPECT_EQ(link.answerString, kOwnAnswer) << "a string the caller gave stays the caller's";
  ServiceProviderSession session{};
  EXPECT_EQ(sp.Start(&session, "Caller", &options), -1);
  EXPECT_EQ(options.resultCode, kModemBusy);
  EXPECT_STREQ(options.lastResponse, "BUSY");
  EXPECT_EQ(commands_sent(), "ATZ\rATDT5551234\r") << "no hang-up";
}

TEST_F(ModemLink, AnAbortDuringTheInitEndsTheStartWithMinusSeven) {
  FakeModem modem([](const std::string&) { return std::string(); });
  ModemSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  options.initAbort = [](CommHandler*) { return kAbortedByUser; };
  EXPECT_EQ(sp.Start("session", "Host", 2, &options), -1);
  EXPECT_EQ(options.resultCode, kModemAborted);
}

TEST_F(ModemLink, ADialThatConnectsAtAnUnknownRateJoinsTheSerialSession) {
  // The far end is a modem, then (after CONNECT) the host's serial transport, played
  // here by answering the joiner's add-player frame with the host's.
  std::atomic<bool> connected{false};
  FakeModem modem([&](const std::string& command) {
    if (command.rfind("ATDT", 0) == 0) {
      connected.store(true);
      return std::string("CONNECT 31200");
    }
    return std::string("OK");
  });
  ModemSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  ServiceProviderSession session{};
  std::thread far_host([&] {
    // The joiner's add-player frame first: an acknowledgement before it means nothing.
    ASSERT_TRUE(eventually([&] { return connected.load() && count_of(all_written("pair:0:a"), Bytes(kGuaranteedStart, kGuaranteedStart + 4)) > 0; }, 10000));
    uint8_t add[64];
    const uint32_t length = ServiceProvider::BuildAddPlayerMessage(add, 0, "Hosta");
    const Bytes ack = ack_frame(0);
    const Bytes reply = guaranteed_frame(0, Bytes(add, add + length));
    host::null::serial_null_inject("pair:0:a", ack.data(), static_cast<uint32_t>(ack.size()));
    host::null::serial_null_inject("pair:0:a", reply.data(), static_cast<uint32_t>(reply.size()));
  });
  const int result = sp.Start(&session, "Caller", &options);
  far_host.join();
  ASSERT_EQ(result, 0);
  EXPECT_EQ(options.resultCode, kModemConnect);
  EXPECT_STREQ(options.lastResponse, "CONNECT 31200");
  EXPECT_EQ(sp.PlayerCount(), 2u);

  // Leaving: the host acknowledges the joiner's delete, then the modem hangs up.
  std::thread acknowledges([&] {
    const Bytes start(kGuaranteedStart, kGuaranteedStart + 4);
    if (eventually([&] { return count_of(all_written("pair:0:a"), start) >= 2; })) send_from_far_end(ack_frame(1));
  });
  EXPECT_EQ(sp.Stop(), 0);
  acknowledges.join();
  EXPECT_NE(all_written("pair:0:a").find("ATS0=0\r"), std::string::npos) << "hung up";
}

// The joiner's add-player frame may already wait in the host's port when the host
// starts its session: on a cable when the joiner chose to join first, over modems when
// the call came in as soon as the host's modem was set to answer. The host reads it
// while it lists its own players; every machine must still give the host the first
// slot and the joiner the second, or both play as the second.
TEST_F(ModemLink, AJoinerHeardBeforeTheHostListsItselfTakesTheSecondSlot) {
  uint8_t add[64];
  const uint32_t length = ServiceProvider::BuildAddPlayerMessage(add, 1, "Caller");
  // The joiner's frame and its acknowledgement of the host's answer, as they arrive.
  const Bytes joiner = guaranteed_frame(0, Bytes(add, add + length)) + ack_frame(0);
  const struct {
    const char* what;
    uint32_t service;
  } cases[] = {{"cable", kServiceSerial}, {"modem", kServiceModem}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host::null::serial_null_install();
    uint8_t exchange[2 * 17] = {};
    NetPlayerInfo info[2] = {};
    ASSERT_EQ(KyNetwork_Init(c.service, kApplicationGuid, 2, exchange, 17, info, &link), 0);
    std::unique_ptr<FakeModem> modem;
    if (c.service == kServiceModem) {
      modem = std::make_unique<FakeModem>([&](const std::string& command) {
        if (command != "ATS0=1") return std::string("OK");
        return "OK\r\n\r\nRING\r\n\r\nCONNECT 9600\r\n" + std::string(joiner.begin(), joiner.end());
      });
    } else {
      send_from_far_end(joiner);
      ASSERT_TRUE(eventually([] { return host::null::serial_null_unread("pair:0:a") == 0; })) << "in the port";
    }
    uint32_t local = 9;
    const int created = KyNetwork_Create("cable", "Hosta", &local, c.service == kServiceModem ? &options : nullptr);
    const NetPlayer first = *network_player(0), second = *network_player(1);
    send_from_far_end(ack_frame(1));  // the joiner's acknowledgement of the host's leaving
    EXPECT_TRUE(eventually([] { return host::null::serial_null_unread("pair:0:a") == 0; }));
    host::null::fake_clock_install();  // and the modem's pauses in hanging up pass at once
    KyNetwork_Stop();
    host::null::fake_clock_uninstall();
    ASSERT_EQ(created, 0);
    EXPECT_EQ(local, 0u);
    EXPECT_TRUE(first.active && first.id == 0 && std::strcmp(first.name, "Hosta") == 0) << first.id << " " << first.name;
    EXPECT_TRUE(second.active && second.id == 1 && std::strcmp(second.name, "Caller") == 0) << second.id << " " << second.name;
    EXPECT_STREQ(info[0].name, "Hosta");
    EXPECT_STREQ(info[1].name, "Caller");
    modem.reset();
  }
}

TEST_F(ModemLink, HangingUpKeepsItsOrderAndPauses) {
  ModemSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  const size_t before = host::null::serial_null_log("pair:0:a").size();
  host::null::fake_clock_install(1000);
  sp.Handler()->responseWaitMs = 200;
  EXPECT_EQ(sp.Handler()->modem_hang_up(), -1);
  host::null::fake_clock_uninstall();
  std::vector<std::string> steps;
  std::vector<uint32_t> times;
  const auto log = host::null::serial_null_log("pair:0:a");
  for (size_t i = before; i < log.size(); ++i) {
    steps.push_back(log[i].what);
    times.push_back(log[i].ms - 1000);
  }
  ASSERT_EQ(steps, (std::vector<std::string>{"lines dtr=0 rts=1", "lines dtr=1 rts=1", "write +++\r", "write ATH\r",
                                             "write ATS0=0\r", "lines dtr=0 rts=0"}));
  EXPECT_EQ(times[0], 1000u) << "a second's pause first";
  EXPECT_EQ(times[1] - times[0], 50u) << "DTR dropped for 50 ms";
  EXPECT_GE(times[3] - times[2], 1000u + 200u) << "a second, then the reply's wait";
}

// A modem line full of lines that mean nothing (noise, a chatty modem) must not hold the
// wait past its abort check or its time: each such line is followed by both.
TEST_F(ModemLink, LinesThatMeanNothingDoNotHoldTheWait) {
  ModemSP sp(&link);
  ASSERT_EQ(sp.Init(nullptr, nullptr, nullptr, nullptr), 0);
  CommHandler& h = *sp.Handler();
  std::string noise;
  for (int i = 0; i < 200; ++i) noise += "NOISE\r\n";
  // Waits until the port's reader has every byte of the noise, its first line taken.
  auto noise_waiting = [&] {
    send_from_far_end(Bytes(noise.begin(), noise.end()));
    ASSERT_TRUE(eventually([&] { return h.ReadByte() == 'N'; }));
    for (int i = 1; i < 7; ++i) h.ReadByte();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  auto bytes_left = [&] {
    int left = 0;
    while (h.ReadByte() >= 0) ++left;
    return left;
  };

  noise_waiting();
  h.currentAbort = [](CommHandler*) { return kAbortedByUser; };
  EXPECT_EQ(h.modem_wait_connect(10000), kAbortedByUser);
  // A line ends at its carriage return: its line feed is left for the next read.
  EXPECT_EQ(bytes_left(), 198 * 7 + 1) << "the abort is asked after the first line";

  // Each look at the abort check lets a millisecond pass: a wait of 5 ms ends mid-noise.
  noise_waiting();
  h.currentAbort = [](CommHandler*) {
    host::null::fake_clock_advance(1);
    return 0;
  };
  host::null::fake_clock_install(1000);
  EXPECT_EQ(h.modem_wait_connect(5), -1);
  host::null::fake_clock_uninstall();
  EXPECT_EQ(bytes_left(), (199 - 6) * 7 + 1) << "the wait ends after its sixth line";
}
}  // namespace
