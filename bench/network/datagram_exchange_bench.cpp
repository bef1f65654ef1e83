// The exchange of exchange_bench.h over loopback UDP, against round trips of one full
// data packet (542 bytes); the goal is a ratio of at most 2.5.
#include <thread>

#include "bench/network/exchange_bench.h"
#include "host/datagram.h"
#include "network/datagram_settings.h"
#include "network/ipx_packets.h"

namespace {

// Gives the template in exchange_bench.h its UDP calls: one starts the network, the others move
// plain datagrams on loopback. A child calls open_echo before start, since it reports the echo
// port to its parent before looking for the session. The parent sends from its plain socket to
// those ports and collects the echoes there.
struct Datagrams {
  using Socket = host::DatagramSocket;
  static constexpr Socket kNone = host::kNoSocket;
  static constexpr size_t kPacketBytes = sizeof(IPXDataPacket);
  // With the 5 ms pause after each look, a child searches for about 2,000 x 5 ms = 10 seconds
  // before it gives up.
  static constexpr int kLooks = 2000;
  static constexpr uint32_t kLookPauseMs = 5;

  static uint16_t discovery_port() { return 0; }  // the transport's fixed one
  static int start(uint8_t* buffer, NetPlayerInfo* info, uint32_t players, uint32_t block, uint16_t) {
    static const DatagramSettings settings;  // loopback
    set_datagram_settings(&settings);
    return KyNetwork_Init(kServiceDatagram, kApplicationGuid, players, buffer, block, info, nullptr);
  }
  static uint16_t open_echo(uint16_t, uint32_t) {
    const Socket echo = host::datagram_open({host::kLoopbackAddress, 0}, false);
    host::DatagramAddress at;
    // Port 0 tells the child that there is no echo, and it exits without joining.
    if (echo == host::kNoSocket || !host::datagram_local_address(echo, &at)) return 0;
    std::thread([echo] {
      uint8_t b[1024];
      // The loop has no exit and the thread is detached, so it lasts until the child process ends.
      for (;;) {
        uint32_t size = 0;
        host::DatagramAddress from;
        if (host::datagram_wait(&echo, 1, 100) &&
            host::datagram_receive(echo, b, sizeof b, &size, &from) == host::Received::kDatagram)
          host::datagram_send(echo, b, size, from);
      }
    }).detach();
    return at.port;
  }
  static Socket open_plain() { return host::datagram_open({host::kLoopbackAddress, 0}, false); }
  static void close(Socket s) { host::datagram_close(s); }
  static void send(Socket s, const uint8_t* data, uint32_t size, uint16_t port) {
    host::datagram_send(s, data, size, {host::kLoopbackAddress, port});
  }
  // False means no datagram was taken, after a wait of up to 1 ms, so round_trip simply calls
  // again.
  static bool receive(Socket s, uint8_t* buffer, uint32_t capacity) {
    uint32_t size = 0;
    host::DatagramAddress from;
    if (host::datagram_receive(s, buffer, capacity, &size, &from) == host::Received::kDatagram) return true;
    host::datagram_wait(&s, 1, 1);
    return false;
  }
};

void BM_ExchangeVersusRoundTrip(benchmark::State& state) { exchange_bench::exchange_versus_round_trip<Datagrams>(state); }
BENCHMARK(BM_ExchangeVersusRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
