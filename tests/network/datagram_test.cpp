// The datagram layer, over the real UDP sockets and the in-process network alike: the
// same calls must behave the same on both, or the network tests prove nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/datagram.h"
#include "host/datagram_injector.h"
#include "host/null/datagram_null.h"

namespace {

using host::DatagramAddress;

// Each DatagramLayer test runs once per Backend: the fixture installs the in-process network when
// the parameter asks for it and otherwise leaves the calls on the UDP sockets, so the test bodies
// are the same for both. Sockets opened through the fixture are remembered and closed after the
// test. Two tests stand apart from the backends: one parses address text, the other runs the
// injector over the in-process network and compares what arrives for equal and for different
// seeds.
struct Backend {
  const char* name;
  bool in_process;
};
// GoogleTest finds this by argument-dependent lookup and prints the backend's name for the
// parameter instead of its raw bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

class DatagramLayer : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam().in_process) host::null::datagram_null_install();
  }
  void TearDown() override {
    // The sockets are closed while the network they were opened on is still installed.
    for (auto s : open_sockets) host::datagram_close(s);
    if (GetParam().in_process) host::null::datagram_null_uninstall();
  }
  // Only sockets that really opened are remembered, so TearDown never closes kNoSocket.
  host::DatagramSocket open(DatagramAddress a, bool reuse) {
    const auto s = host::datagram_open(a, reuse);
    if (s != host::kNoSocket) open_sockets.push_back(s);
    return s;
  }
  // Waits a little for a datagram (the real network delivers at once on loopback).
  host::Received receive(host::DatagramSocket s, void* buffer, uint32_t capacity, uint32_t* size,
                         DatagramAddress* from) {
    // The result of the wait is not looked at: if nothing came in time, the receive below says so
    // itself.
    host::datagram_wait(&s, 1, 200);
    return host::datagram_receive(s, buffer, capacity, size, from);
  }
  std::vector<host::DatagramSocket> open_sockets;
};

TEST_P(DatagramLayer, SendsBetweenSocketsAndReportsTheSender) {
  // Port 0 leaves the choice of a free port to the layer, so the real one has to be read back
  // before anyone can send to it.
  const auto a = open({host::kLoopbackAddress, 0}, false);
  const auto b = open({host::kLoopbackAddress, 0}, false);
  ASSERT_NE(a, host::kNoSocket);
  DatagramAddress a_at, b_at;
  ASSERT_TRUE(host::datagram_local_address(a, &a_at));
  ASSERT_TRUE(host::datagram_local_address(b, &b_at));
  EXPECT_EQ(a_at.ip, host::kLoopbackAddress);
  EXPECT_NE(a_at.port, 0);
  EXPECT_NE(a_at.port, b_at.port);

  uint8_t buffer[64];
  uint32_t size = 0;
  DatagramAddress from;
  // Asked directly, not through the waiting helper: an empty socket answers kNothing.
  EXPECT_EQ(host::datagram_receive(b, buffer, sizeof buffer, &size, &from), host::Received::kNothing);
  ASSERT_TRUE(host::datagram_send(a, "hello", 5, b_at));
  ASSERT_EQ(receive(b, buffer, sizeof buffer, &size, &from), host::Received::kDatagram);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
  EXPECT_EQ(from, a_at);
}

TEST_P(DatagramLayer, ALongerDatagramIsReportedTruncated) {
  const auto a = open({host::kLoopbackAddress, 0}, false);
  const auto b = open({host::kLoopbackAddress, 0}, false);
  DatagramAddress b_at;
  ASSERT_TRUE(host::datagram_local_address(b, &b_at));
  std::vector<uint8_t> big(700, 0x5A);
  ASSERT_TRUE(host::datagram_send(a, big.data(), uint32_t(big.size()), b_at));
  uint8_t buffer[618];
  uint32_t size = 0;
  DatagramAddress from;
  EXPECT_EQ(receive(b, buffer, sizeof buffer, &size, &from), host::Received::kTruncated);
  // The truncated datagram is used up whole: the 82 bytes that did not fit in 618 do not turn up
  // as a second one.
  EXPECT_EQ(host::datagram_receive(b, buffer, sizeof buffer, &size, &from), host::Received::kNothing);
}

TEST_P(DatagramLayer, EverySocketSharingAPortHearsABroadcast) {
  const auto first = open({host::kAnyAddress, 0}, true);
  ASSERT_NE(first, host::kNoSocket);
  DatagramAddress shared;
  ASSERT_TRUE(host::datagram_local_address(first, &shared));
  const auto second = open({host::kAnyAddress, shared.port}, true);
  ASSERT_NE(second, host::kNoSocket);
  // Sharing takes consent from each side: an open without reuse is refused on a port already held
  // by sockets that allow it.
  EXPECT_EQ(host::datagram_open({host::kAnyAddress, shared.port}, false), host::kNoSocket);

  const auto sender = open({host::kLoopbackAddress, 0}, false);
  ASSERT_TRUE(host::datagram_send(sender, "all", 3, {0x7FFFFFFFu, shared.port}));
  for (const auto s : {first, second}) {
    uint8_t buffer[16];
    uint32_t size = 0;
    DatagramAddress from;
    EXPECT_EQ(receive(s, buffer, sizeof buffer, &size, &from), host::Received::kDatagram);
    EXPECT_EQ(size, 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, DatagramLayer,
                         ::testing::Values(Backend{"udp", false}, Backend{"in_process", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatagramAddresses, ParsesDottedQuadsOnly) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {"127.0.0.1", true, 0x7F000001u}, {"10.1.2.255", true, 0x0A0102FFu}, {"0.0.0.0", true, 0},
      {"256.0.0.1", false, 0},          {"1.2.3", false, 0},               {"1.2.3.4.5", false, 0},
      {"1.2.3.4 ", false, 0},           {"", false, 0},                    {"a.b.c.d", false, 0},
      {"1..2.3", false, 0},             {"0001.2.3.4", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 0;
    EXPECT_EQ(host::parse_ipv4(c.text, &v), c.ok) << c.text;
    // The value is compared only after a successful parse; a failed one promises nothing about v.
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(DatagramInjector, LosesAndReordersTheSameWayForASeed) {
  // Each run installs its own network and injector, so runs differ only by their seed.
  auto run = [](uint32_t seed) {
    host::null::datagram_null_install();
    host::datagram_injector_install({seed, 10, 10});
    const auto a = host::datagram_open({host::kLoopbackAddress, 0}, false);
    const auto b = host::datagram_open({host::kLoopbackAddress, 0}, false);
    DatagramAddress b_at;
    host::datagram_local_address(b, &b_at);
    std::vector<int> arrived;
    // The payload is the send index and the receiver is drained after each send, so a datagram
    // that was overtaken shows up as a smaller number after a larger one.
    for (int i = 0; i < 400; ++i) {
      host::datagram_send(a, &i, sizeof i, b_at);
      int v = 0;
      uint32_t size = 0;
      DatagramAddress from;
      while (host::datagram_receive(b, &v, sizeof v, &size, &from) == host::Received::kDatagram) arrived.push_back(v);
    }
    const host::InjectorCounts counts = host::datagram_injector_counts();
    host::datagram_injector_uninstall();
    // Whatever arrives only once the injector is gone is collected too, so that the size check
    // covers all 400 sends.
    int v = 0;
    uint32_t size = 0;
    DatagramAddress from;
    while (host::datagram_receive(b, &v, sizeof v, &size, &from) == host::Received::kDatagram) arrived.push_back(v);
    host::null::datagram_null_uninstall();
    EXPECT_GT(counts.lost, 20u);
    EXPECT_GT(counts.reordered, 15u);
    // Reordered datagrams come late but still come, once each: with 40 lost, exactly 360 must
    // arrive.
    EXPECT_EQ(arrived.size(), 400 - counts.lost);
    int out_of_order = 0;
    // Counts drops between neighbours: 1, 3, 2, 4 has one.
    for (size_t i = 1; i < arrived.size(); ++i) out_of_order += arrived[i] < arrived[i - 1];
    EXPECT_GT(out_of_order, 10);
    return arrived;
  };
  EXPECT_EQ(run(7), run(7));
  // A different seed must change the outcome, or the equality above would also hold for an
  // injector that ignores its seed.
  EXPECT_NE(run(7), run(8));
}

}  // namespace
