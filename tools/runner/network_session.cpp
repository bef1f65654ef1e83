// The runner's game between processes over the datagram transport or a serial cable:
// this process is one machine with one local player; the host waits for every human to
// join. Over UDP a joiner finds the session by its name, and the addresses are those of
// the data directory's datagram settings file (loopback without one); over a cable the
// two ends are the two players.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/clock.h"
#include "host/serial.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/network_state.h"
#include "network/net_player_slots.h"
#include "network/serial_sp.h"
#include "tools/runner/runner_internal.h"

namespace runner {
namespace {

constexpr uint32_t kLobbyBlockBytes = 12;
constexpr uint32_t kFindSessionFor = 20000;
constexpr uint32_t kWaitForPlayersFor = 60000;

// The game loop sleeps to pace its turns, which must cost nothing here, but the
// transport's waits are on real sockets, so its time-outs need real time: the clock
// follows real time and each sleep moves it on at once (yielding a moment, as the
// fake clock does).
uint32_t real_ms() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

struct RunningClock {
  uint32_t start = 0, real_start = 0, slept = 0;
};
RunningClock running;
uint32_t running_now() { return running.start + (real_ms() - running.real_start) + running.slept; }
void running_sleep(uint32_t ms) {
  running.slept += ms;
  if (ms > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));  // the window thread's turn, as the fake clock gives it
}
const host::ClockOps kRunningClock{running_now, running_sleep};

uint32_t active_players() {
  uint32_t n = 0;
  for (uint32_t i = 0; i < uint32_t(kNetworkSlots); ++i)
    if (const NetPlayer* p = network_player(i); p && p->active) ++n;
  return n;
}

bool find_session(const std::string& name, ServiceProviderSession* out) {
  struct Found {
    const std::string* name;
    ServiceProviderSession* out;
    bool any;
  } found{&name, out, false};
  for (const uint32_t start = host::clock_ms(); !found.any && host::clock_ms() - start < kFindSessionFor;) {
    KyNetwork_EnumerateSessions([](const ServiceProviderSession* s, void* u) {
      auto* f = static_cast<Found*>(u);
      if (!f->any && *f->name == s->name) *f->out = *s, f->any = true;
    }, &found);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return found.any;
}

// Over UDP: the datagram transport, or the session service (whose settings file is
// SAVE\SESSION.CFG), which is service 3 once the services have been listed.
bool start_udp(const Options& o, const std::string& name, uint32_t* index) {
  static uint8_t lobby[kNetworkSlots * kLobbyBlockBytes];
  uint32_t service = kServiceDatagram;
  if (o.session_service) {
    if (KyNetwork_EnumerateServices([](const char*, void*) {}, nullptr) != 0) return false;
    service = kServiceSessionFirst;
  }
  if (KyNetwork_Init(service, kApplicationGuid, kNetworkSlots, lobby, kLobbyBlockBytes, net_player_info,
                     nullptr) != 0)
    return false;
  if (o.net_host) return KyNetwork_Create(o.udp_session.c_str(), name.c_str(), index, nullptr) == 0;
  ServiceProviderSession session{};
  return find_session(o.udp_session, &session) && KyNetwork_Join(&session, name.c_str(), index, nullptr) == 0;
}

// The cable's two ends: the host answers at once; the joiner tries until the host's end
// answers its add-player message.
bool start_serial(const Options& o, const std::string& name, uint32_t* index) {
  static uint8_t lobby[2 * kLobbyBlockBytes];
  static SerialLinkSettings link{};
  link = SerialLinkSettings{0, 115200, 4, 0, nullptr, nullptr, nullptr, nullptr};
  if (!host::serial_set_device_path(0, o.serial_device.c_str()) ||
      KyNetwork_Init(kServiceSerial, kApplicationGuid, 2, lobby, kLobbyBlockBytes, net_player_info, &link) != 0)
    return false;
  if (o.net_host) return KyNetwork_Create("cable", name.c_str(), index, nullptr) == 0;
  ServiceProviderSession session{};
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < kFindSessionFor;)
    if (KyNetwork_Join(&session, name.c_str(), index, nullptr) == 0) return true;
  return false;
}

const char* session_name(const Options& o) {
  return o.serial_device.empty() ? o.udp_session.c_str() : o.serial_device.c_str();
}

bool meet(const Options& o, uint32_t players) {
  const std::string name = "Player " + std::to_string(o.local_player + 1);
  uint32_t index = 0;
  if (!(o.serial_device.empty() ? start_udp(o, name, &index) : start_serial(o, name, &index))) return false;
  // The process tests start the next machine once this line is out, so each joins in
  // the order of the slots.
  std::fprintf(stderr, "gh_runner: in session %s as slot %u\n", session_name(o), index);
  for (const uint32_t start = host::clock_ms(); active_players() < players;) {
    if (host::clock_ms() - start > kWaitForPlayersFor) return false;
    network_provider()->Receive(kMaskAll);
  }
  if (index != o.local_player) {
    std::fprintf(stderr, "gh_runner: the session gave this machine slot %u, not %u\n", index, o.local_player);
    return false;
  }
  // The players have met: as the program does when its network map opens, no one else
  // may join a game that is about to start.
  if (KyNetwork_AllowNewPlayers(0) != 0) std::fprintf(stderr, "gh_runner: joining could not be closed\n");
  net_local_slot = int(index);
  return true;
}

// Over the cable the two sides leave one closing exchange after the last played turn:
// the other side sends its block for it only once it has finished every played turn,
// so neither leaves while the other still waits for a played turn's block (which it
// would then finish alone, unlike this side). Both then answer a while, so the other's
// closing exchange is served too.
constexpr uint32_t kClosingServeMs = 1500;

void play_closing_exchange() {
  const NetworkState& s = network_state();
  if (s.provider == nullptr || s.exchangeBlockSize == 0 || s.exchangeBlockSize > kMaxMessageBytes) return;
  uint8_t block[kMaxMessageBytes] = {};
  KyNetwork_Exchange(block);
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < kClosingServeMs;) {
    network_provider()->Receive(kMaskAll);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void hold_game(uint32_t turn, const std::string& path) {
  std::fprintf(stderr, "gh_runner: holding after turn %u\n", turn);
  while (!std::filesystem::exists(path)) {
    if (ServiceProvider* provider = network_provider()) provider->Receive(kMaskAll);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool run_network_session(const Options& o, uint32_t players, const std::function<void()>& game) {
  running = {o.clock_start_ms, real_ms(), 0};
  host::set_clock(&kRunningClock);
  const bool met = meet(o, players);
  if (!met) {
    std::fprintf(stderr, "gh_runner: the players did not meet in session %s\n", session_name(o));
  } else {
    game();
    if (!o.serial_device.empty()) play_closing_exchange();
  }
  KyNetwork_Stop();
  return met;
}

}  // namespace runner
