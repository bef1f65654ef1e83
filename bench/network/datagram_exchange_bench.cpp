// One lock-step exchange of four players over loopback UDP (this process hosts, three
// child processes join) against a plain UDP round trip of the same bytes between the
// same processes: the host sends each child one 542-byte datagram and waits for its
// echo. The ratio is exchange time over round-trip time; the goal is at most 2.5.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/datagram.h"
#include "network/KyNetwork.h"
#include "network/datagram_settings.h"
#include "network/ipx_packets.h"

namespace {

constexpr uint32_t kPlayers = 4;
constexpr uint32_t kBlock = 17;
constexpr uint8_t kStop = 0xEE;  // in byte 4 of the host's block: the children leave

std::string session_name() { return "bench" + std::to_string(getpid()); }

int start_network(uint8_t* buffer, NetPlayerInfo* info) {
  static const DatagramSettings settings;  // loopback
  set_datagram_settings(&settings);
  return KyNetwork_Init(kServiceDatagram, kApplicationGuid, kPlayers, buffer, kBlock, info, nullptr);
}

uint32_t active_players() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kPlayers; ++i)
    if (const NetPlayer* p = network_player(i); p && p->active) ++n;
  return n;
}

// A child: echoes every datagram on its own socket, and joins the session to exchange
// until the host says stop.
[[noreturn]] void child(int report_fd, const std::string& session) {
  alarm(120);
  const host::DatagramSocket echo = host::datagram_open({host::kLoopbackAddress, 0}, false);
  host::DatagramAddress at;
  host::datagram_local_address(echo, &at);
  if (write(report_fd, &at.port, sizeof at.port) != sizeof at.port) _exit(1);
  std::thread([echo] {
    uint8_t b[1024];
    for (;;) {
      uint32_t size = 0;
      host::DatagramAddress from;
      if (host::datagram_wait(&echo, 1, 100) &&
          host::datagram_receive(echo, b, sizeof b, &size, &from) == host::Received::kDatagram)
        host::datagram_send(echo, b, size, from);
    }
  }).detach();
  uint8_t buffer[kPlayers * kBlock] = {};
  NetPlayerInfo info[kPlayers] = {};
  if (start_network(buffer, info) != 0) _exit(1);
  struct Found {
    const std::string* name;
    ServiceProviderSession s;
    bool any;
  } f{&session, {}, false};
  for (int i = 0; i < 2000 && !f.any; ++i) {
    KyNetwork_EnumerateSessions([](const ServiceProviderSession* s, void* u) {
      auto* found = static_cast<Found*>(u);
      if (*found->name == s->name) found->s = *s, found->any = true;
    }, &f);
    host::sleep_ms(5);
  }
  uint32_t local = 0;
  if (!f.any || KyNetwork_Join(&f.s, "child", &local, nullptr) != 0) _exit(1);
  uint8_t block[kBlock] = {};
  while (buffer[4] != kStop) KyNetwork_Exchange(block);
  KyNetwork_Stop();
  _exit(0);
}

struct Session {
  std::vector<pid_t> children;
  std::vector<uint16_t> echo_ports;
  uint8_t buffer[kPlayers * kBlock] = {};
  NetPlayerInfo info[kPlayers] = {};
  host::DatagramSocket plain = host::kNoSocket;
  bool ready = false;

  Session() {
    const std::string session = session_name();
    int fds[2];
    if (pipe(fds) != 0) return;
    for (uint32_t i = 1; i < kPlayers; ++i) {
      const pid_t pid = fork();
      if (pid == 0) child(fds[1], session);
      children.push_back(pid);
    }
    for (uint32_t i = 1; i < kPlayers; ++i) {
      uint16_t port = 0;
      if (read(fds[0], &port, sizeof port) == sizeof port) echo_ports.push_back(port);
    }
    close(fds[0]);
    close(fds[1]);
    uint32_t local = 0;
    if (start_network(buffer, info) != 0 || KyNetwork_Create(session.c_str(), "host", &local, nullptr) != 0) return;
    const uint32_t start = host::clock_ms();
    while (active_players() < kPlayers && host::clock_ms() - start < 30000) network_provider()->Receive(kMaskAll);
    plain = host::datagram_open({host::kLoopbackAddress, 0}, false);
    ready = active_players() == kPlayers && echo_ports.size() == kPlayers - 1;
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
    host::datagram_close(plain);
  }

  // The same bytes a four-player exchange moves: one full data packet to each child and
  // one back from each.
  void round_trip() {
    uint8_t packet[sizeof(IPXDataPacket)] = {};
    for (const uint16_t port : echo_ports) host::datagram_send(plain, packet, sizeof packet, {host::kLoopbackAddress, port});
    size_t back = 0;
    while (back < echo_ports.size()) {
      uint32_t size = 0;
      host::DatagramAddress from;
      if (host::datagram_receive(plain, packet, sizeof packet, &size, &from) == host::Received::kDatagram) ++back;
      else host::datagram_wait(&plain, 1, 1);
    }
  }
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_ExchangeVersusRoundTrip(benchmark::State& state) {
  static Session session;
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
BENCHMARK(BM_ExchangeVersusRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
