// The exchange of exchange_bench.h over the session transport on loopback, against
// round trips of datagrams of a composite's size.
#include <thread>

#include "bench/network/exchange_bench.h"
#include "host/session_service.h"
#include "network/session_settings.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Every member is static, so the exchange template works on the type alone and no object has to
// outlive the detached echo threads.
struct SessionService {
  using Socket = host::ProbeSocket;
  static constexpr Socket kNone = host::kNoProbe;
  static constexpr size_t kPacketBytes = 1 + 4 + exchange_bench::kPlayers * exchange_bench::kBlock;
  static constexpr int kLooks = 200;
  static constexpr uint32_t kLookPauseMs = 0;  // a look waits out the discovery itself

  // Apart from other runs on this machine; the children echo on the ports after it.
  static uint16_t discovery_port() { return static_cast<uint16_t>(30000 + getpid() % 20000); }
  // The settings go in before any network call, so that enumeration and init both run with this
  // run's discovery port. A failed enumeration gives -1; otherwise the result is init's own.
  static int start(uint8_t* buffer, NetPlayerInfo* info, uint32_t players, uint32_t block, uint16_t discovery) {
    SessionSettings settings;
    settings.discovery_port = discovery;
    set_session_settings(&settings);
    if (KyNetwork_EnumerateServices([](const char*, void*) {}, nullptr) != 0) return -1;
    return KyNetwork_Init(kServiceSessionFirst, kApplicationGuid, players, buffer, block, info, nullptr);
  }
  static uint16_t open_echo(uint16_t discovery, uint32_t child) {
    // With discovery port 35123, child 2 echoes on 35125. Child 0 would land on the discovery port
    // itself, so children count from 1.
    const uint16_t port = static_cast<uint16_t>(discovery + child);
    const Socket echo = host::session_service().probe_open({kLoopback, port}, false);
    // Port 0 doubles as the failure result, since discovery ports start at 30000.
    if (echo == host::kNoProbe) return 0;
    // The loop has no exit and keeps its socket until the process ends. The socket is captured by
    // value because this call returns while the thread runs. An empty look yields instead of
    // sleeping, which would add to the round trip.
    std::thread([echo] {
      uint8_t b[1024];
      for (;;) {
        uint32_t size = 0;
        host::SessionAddress from;
        if (host::session_service().probe_receive(echo, b, sizeof b, &size, &from))
          host::session_service().probe_send(echo, b, size, from);
        else
          std::this_thread::yield();
      }
    }).detach();
    return port;
  }
  static Socket open_plain() { return host::session_service().probe_open({kLoopback, 0}, false); }
  static void close(Socket s) { host::session_service().probe_close(s); }
  static void send(Socket s, const uint8_t* data, uint32_t size, uint16_t port) {
    host::session_service().probe_send(s, data, size, {kLoopback, port});
  }
  // The size and sender are dropped: true says only that a datagram came, not which child sent it.
  static bool receive(Socket s, uint8_t* buffer, uint32_t capacity) {
    uint32_t size = 0;
    host::SessionAddress from;
    return host::session_service().probe_receive(s, buffer, capacity, &size, &from);
  }
};

void BM_SessionExchangeVersusRoundTrip(benchmark::State& state) {
  exchange_bench::exchange_versus_round_trip<SessionService>(state);
}
BENCHMARK(BM_SessionExchangeVersusRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
