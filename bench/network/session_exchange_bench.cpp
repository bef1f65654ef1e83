// One lock-step exchange of four players over the session transport on loopback (this
// process hosts, three child processes join) against a plain UDP round trip of the
// same bytes between the same processes: the host sends each child one datagram of a
// composite's size and waits for its echo. The ratio is exchange time over round-trip
// time.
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
#include "host/session_service.h"
#include "network/KyNetwork.h"
#include "network/session_settings.h"

namespace {

constexpr uint32_t kPlayers = 4;
constexpr uint32_t kBlock = 17;
constexpr uint8_t kStop = 0xEE;  // in byte 4 of the host's block: the children leave
constexpr uint32_t kLoopback = 0x7F000001;

std::string session_name() { return "bench" + std::to_string(getpid()); }

int start_network(uint8_t* buffer, NetPlayerInfo* info, uint16_t discovery_port) {
  SessionSettings settings;
  settings.discovery_port = discovery_port;  // apart from other runs on this machine
  set_session_settings(&settings);
  if (KyNetwork_EnumerateServices([](const char*, void*) {}, nullptr) != 0) return -1;
  return KyNetwork_Init(kServiceSessionFirst, kApplicationGuid, kPlayers, buffer, kBlock, info, nullptr);
}

uint32_t active_players() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kPlayers; ++i)
    if (const NetPlayer* p = network_player(i); p && p->active) ++n;
  return n;
}

[[noreturn]] void echo_forever(host::ProbeSocket echo) {
  uint8_t b[1024];
  for (;;) {
    uint32_t size = 0;
    host::SessionAddress from;
    if (host::session_service().probe_receive(echo, b, sizeof b, &size, &from))
      host::session_service().probe_send(echo, b, size, from);
    else
      std::this_thread::yield();
  }
}

// A child: echoes every datagram on its own socket, and joins the session to exchange
// until the host says stop.
[[noreturn]] void child(uint16_t echo_port, const std::string& session, uint16_t discovery_port) {
  alarm(120);
  const host::ProbeSocket echo = host::session_service().probe_open({kLoopback, echo_port}, false);
  if (echo == host::kNoProbe) _exit(1);
  std::thread(echo_forever, echo).detach();
  uint8_t buffer[kPlayers * kBlock] = {};
  NetPlayerInfo info[kPlayers] = {};
  if (start_network(buffer, info, discovery_port) != 0) _exit(1);
  struct Found {
    const std::string* name;
    ServiceProviderSession s;
    bool any;
  } f{&session, {}, false};
  for (int i = 0; i < 200 && !f.any; ++i) {
    KyNetwork_EnumerateSessions([](const ServiceProviderSession* s, void* u) {
      auto* found = static_cast<Found*>(u);
      if (*found->name == s->name) found->s = *s, found->any = true;
    }, &f);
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
  host::ProbeSocket plain = host::kNoProbe;
  bool ready = false;

  Session() {
    const std::string session = session_name();
    const uint16_t discovery_port = static_cast<uint16_t>(30000 + getpid() % 20000);
    for (uint32_t i = 1; i < kPlayers; ++i) {
      echo_ports.push_back(static_cast<uint16_t>(discovery_port + i));
      const pid_t pid = fork();
      if (pid == 0) child(echo_ports.back(), session, discovery_port);
      children.push_back(pid);
    }
    uint32_t local = 0;
    if (start_network(buffer, info, discovery_port) != 0 ||
        KyNetwork_Create(session.c_str(), "host", &local, nullptr) != 0)
      return;
    const uint32_t start = host::clock_ms();
    while (active_players() < kPlayers && host::clock_ms() - start < 30000) network_provider()->Receive(kMaskAll);
    plain = host::session_service().probe_open({kLoopback, 0}, false);
    ready = active_players() == kPlayers && plain != host::kNoProbe;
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
    host::session_service().probe_close(plain);
  }

  // The bytes of a composite to each child and one back from each.
  void round_trip() {
    uint8_t packet[1 + 4 + kPlayers * kBlock] = {};
    for (const uint16_t port : echo_ports) host::session_service().probe_send(plain, packet, sizeof packet, {kLoopback, port});
    size_t back = 0;
    while (back < echo_ports.size()) {
      uint32_t size = 0;
      host::SessionAddress from;
      if (host::session_service().probe_receive(plain, packet, sizeof packet, &size, &from)) ++back;
    }
  }
};

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_SessionExchangeVersusRoundTrip(benchmark::State& state) {
  static Session session;
  if (!session.ready) {
    state.SkipWithError("the four players did not meet");
    return;
  }
  double exchange = 0, plain = 0;
  uint8_t block[kBlock] = {};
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
BENCHMARK(BM_SessionExchangeVersusRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
