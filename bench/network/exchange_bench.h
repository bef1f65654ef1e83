#pragma once
// One lock-step exchange of four players (this process hosts, three child processes
// join) against a plain UDP round trip of the same bytes between the same processes:
// the host sends each child one datagram of a composite's size and waits for its echo.
// The ratio is exchange time over round-trip time. The transport is the template's
// argument: a record of static calls that start the network and move plain datagrams
// (datagram_exchange_bench.cpp, session_exchange_bench.cpp).
//
//   struct Transport {
//     using Socket = ...;  static constexpr Socket kNone;
//     static constexpr size_t kPacketBytes;     // the bytes of a round trip's datagram
//     static constexpr int kLooks;              // how often a child looks for the session
//     static constexpr uint32_t kLookPauseMs;   // and how long it waits between looks
//     static uint16_t discovery_port();         // the run's own, or 0 for the transport's
//     static int start(uint8_t* buffer, NetPlayerInfo* info, uint32_t players, uint32_t block, uint16_t discovery);
//     static uint16_t open_echo(uint16_t discovery, uint32_t child);  // echoes on a thread; its port, 0 none
//     static Socket open_plain();  static void close(Socket);
//     static void send(Socket, const uint8_t*, uint32_t size, uint16_t port);
//     static bool receive(Socket, uint8_t*, uint32_t capacity);  // one datagram, or a short wait
//   };
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"

namespace exchange_bench {

inline constexpr uint32_t kPlayers = 4;
inline constexpr uint32_t kBlock = 17;
inline constexpr uint8_t kStop = 0xEE;  // in byte 4 of the host's block: the children leave

inline uint32_t active_players() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kPlayers; ++i)
    if (const NetPlayer* p = network_player(i); p && p->active) ++n;
  return n;
}

// A child: echoes every datagram on its own socket (whose port it reports), and joins
// the session to exchange until the host says stop.
template <class Transport>
[[noreturn]] void child(int report_fd, uint32_t index, const std::string& session, uint16_t discovery) {
  alarm(120);
  const uint16_t port = Transport::open_echo(discovery, index);
  if (port == 0 || write(report_fd, &port, sizeof port) != sizeof port) _exit(1);
  uint8_t buffer[kPlayers * kBlock] = {};
  NetPlayerInfo info[kPlayers] = {};
  if (Transport::start(buffer, info, kPlayers, kBlock, discovery) != 0) _exit(1);
  struct Found {
    const std::string* name;
    ServiceProviderSession s;
    bool any;
  } f{&session, {}, false};
  for (int i = 0; i < Transport::kLooks && !f.any; ++i) {
    KyNetwork_EnumerateSessions([](const ServiceProviderSession* s, void* u) {
      auto* found = static_cast<Found*>(u);
      if (*found->name == s->name) found->s = *s, found->any = true;
    }, &f);
    if (Transport::kLookPauseMs > 0) host::sleep_ms(Transport::kLookPauseMs);
  }
  uint32_t local = 0;
  if (!f.any || KyNetwork_Join(&f.s, "child", &local, nullptr) != 0) _exit(1);
  uint8_t block[kBlock] = {};
  while (buffer[4] != kStop) KyNetwork_Exchange(block);
  KyNetwork_Stop();
  _exit(0);
}

template <class Transport>
struct Session {
  std::vector<pid_t> children;
  std::vector<uint16_t> echo_ports;
  uint8_t buffer[kPlayers * kBlock] = {};
  NetPlayerInfo info[kPlayers] = {};
  typename Transport::Socket plain = Transport::kNone;
  bool ready = false;

  Session() {
    const std::string session = "bench" + std::to_string(getpid());
    const uint16_t discovery = Transport::discovery_port();
    int fds[2];
    if (pipe(fds) != 0) return;
    for (uint32_t i = 1; i < kPlayers; ++i) {
      const pid_t pid = fork();
      if (pid == 0) child<Transport>(fds[1], i, session, discovery);
      children.push_back(pid);
    }
    for (uint32_t i = 1; i < kPlayers; ++i) {
      uint16_t port = 0;
      if (read(fds[0], &port, sizeof port) == sizeof port) echo_ports.push_back(port);
    }
    close(fds[0]);
    close(fds[1]);
    uint32_t local = 0;
    if (Transport::start(buffer, info, kPlayers, kBlock, discovery) != 0 ||
        KyNetwork_Create(session.c_str(), "host", &local, nullptr) != 0)
      return;
    const uint32_t start = host::clock_ms();
    while (active_players() < kPlayers && host::clock_ms() - start < 30000) network_provider()->Receive(kMaskAll);
    plain = Transport::open_plain();
    ready = active_players() == kPlayers && echo_ports.size() == kPlayers - 1 && plain != Transport::kNone;
  }
  ~Session() {
    if (ready) {
      uint8_t block[kBlock] = {};
      block[4] = kStop;
      for (int i = 0; i < 3; ++i) KyNetwork_Exchange(block);
    }
    const uint32_t start = host::clock_ms();
    int status = 0;
    for (const pid_t p : children) {
      while (waitpid(p, &status, WNOHANG) == 0 && host::clock_ms() - start < 15000) {
        if (ServiceProvider* sp = network_provider()) sp->Receive(kMaskAll);
      }
      kill(p, SIGKILL);
      waitpid(p, &status, 0);
    }
    KyNetwork_Stop();
    Transport::close(plain);
  }

  // The bytes an exchange moves: one datagram to each child and one back from each.
  void round_trip() {
    uint8_t packet[Transport::kPacketBytes] = {};
    for (const uint16_t port : echo_ports) Transport::send(plain, packet, sizeof packet, port);
    size_t back = 0;
    while (back < echo_ports.size())
      if (Transport::receive(plain, packet, sizeof packet)) ++back;
  }
};

inline double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

template <class Transport>
void exchange_versus_round_trip(benchmark::State& state) {
  static Session<Transport> session;
  if (!session.ready) {
    state.SkipWithError("the four players did not meet");
    return;
  }
  double exchange = 0, plain = 0;
  uint8_t block[kBlock] = {};
  // A run of exchanges back to back waits a whole round trip each (the children send
  // their next block only once the composite has reached them), as the round trips do.
  constexpr int kRun = 20;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < kRun; ++i) KyNetwork_Exchange(block);
    exchange += seconds_since(t);
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < kRun; ++i) session.round_trip();
    plain += seconds_since(t);
  }
  state.counters["exchange_us"] = exchange * 1e6 / double(state.iterations() * kRun);
  state.counters["round_trip_us"] = plain * 1e6 / double(state.iterations() * kRun);
  state.counters["ratio"] = exchange / plain;
}

}  // namespace exchange_bench
