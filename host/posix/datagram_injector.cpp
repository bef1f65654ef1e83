// The fault injector's work: outgoing datagrams lost or held back at seeded random on
// their way to the sockets beneath it, and the counts of what it did.
#include "host/datagram_injector.h"

#include <map>
#include <mutex>
#include <vector>

#include "host/clock.h"
#include "host/datagram.h"

namespace host {
namespace {

// A datagram held back to go out after the socket's next one.
struct Held {
  // A copy of the payload, since the sender may reuse its buffer as soon as send returns.
  std::vector<uint8_t> bytes;
  DatagramAddress to;
  uint32_t since_ms = 0;
};

// In milliseconds. A datagram with no successor goes out at the first receive or wait after this
// age.
constexpr uint32_t kLongestHold = 20;

// The mutex guards the random state, the held datagrams and the counts. A null inner means the
// injector is not installed, and the map allows one held datagram per socket.
struct Injector {
  std::mutex mutex;
  const DatagramOps* inner = nullptr;
  InjectorSettings settings;
  uint64_t state = 1;
  std::map<DatagramSocket, Held> held;
  InjectorCounts counts;
};
Injector injector;

// Advances the shared state, so the caller must hold the mutex. The result runs from 0 to 99.
uint32_t roll_percent() {
  // splitmix64: a fixed sequence for a seed on every machine
  uint64_t z = (injector.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return uint32_t((z ^ (z >> 31)) % 100u);
}

// Needs the mutex held. The send result is dropped because the sender was already told true when
// the datagram was held.
void release(DatagramSocket s) {
  const auto it = injector.held.find(s);
  if (it == injector.held.end()) return;
  injector.inner->send(s, it->second.bytes.data(), uint32_t(it->second.bytes.size()), it->second.to);
  injector.held.erase(it);
}

void release_old() {
  // The unsigned difference stays right when the clock wraps: held at 0xFFFFFFF6 and checked at
  // 10, the age is 20.
  const uint32_t now = clock_ms();
  // The due sockets are gathered first because release erases from the map being walked.
  std::vector<DatagramSocket> due;
  for (const auto& [s, h] : injector.held)
    if (now - h.since_ms >= kLongestHold) due.push_back(s);
  for (const DatagramSocket s : due) release(s);
}

bool injected_send(DatagramSocket s, const void* data, uint32_t size, DatagramAddress to) {
  std::lock_guard lock(injector.mutex);
  // With rolls below 100, a setting of 0 loses nothing and 100 loses everything. The sender sees
  // success, as with a real loss.
  if (roll_percent() < injector.settings.loss_percent) {
    ++injector.counts.lost;
    return true;
  }
  // The roll comes before the look at held, so the number of draws does not depend on what is
  // waiting.
  if (roll_percent() < injector.settings.reorder_percent && injector.held.count(s) == 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    injector.held[s] = Held{std::vector<uint8_t>(bytes, bytes + size), to, clock_ms()};
    ++injector.counts.reordered;
    return true;
  }
  ++injector.counts.passed;
  const bool sent = injector.inner->send(s, data, size, to);
  // Releasing after the send makes the swap: with A held, sending B puts B on the wire first, then
  // A.
  release(s);
  return sent;
}

Received injected_receive(DatagramSocket s, void* buffer, uint32_t capacity, uint32_t* size, DatagramAddress* from) {
  {
    std::lock_guard lock(injector.mutex);
    release_old();
  }
  return injector.inner->receive(s, buffer, capacity, size, from);
}

bool injected_wait(const DatagramSocket* sockets, int count, uint32_t ms) {
  {
    // The lock ends before the inner wait, which may block and would otherwise stall every sender.
    std::lock_guard lock(injector.mutex);
    release_old();
  }
  return injector.inner->wait(sockets, count, ms);
}

void injected_close(DatagramSocket s) {
  std::lock_guard lock(injector.mutex);
  // Dropped unsent, so it cannot leave through a later socket that gets the same number.
  injector.held.erase(s);
  injector.inner->close(s);
}

DatagramSocket injected_open(DatagramAddress bind, bool reuse) { return injector.inner->open(bind, reuse); }
bool injected_local_address(DatagramSocket s, DatagramAddress* out) { return injector.inner->local_address(s, out); }

const DatagramOps injected_ops{injected_open,  injected_close,    injected_local_address,
                               injected_send,  injected_receive,  injected_wait};

}  // namespace

void datagram_injector_install(const InjectorSettings& settings) {
  std::lock_guard lock(injector.mutex);
  // A repeated install keeps the first inner table; taking the current one would make the injector
  // forward to itself without end.
  if (injector.inner == nullptr) injector.inner = datagram_ops();
  injector.settings = settings;
  injector.state = settings.seed;
  injector.held.clear();
  injector.counts = {};
  set_datagram_ops(&injected_ops);
}

// Sends out what is still held before the inner table returns, so nothing is lost by uninstalling.
void datagram_injector_uninstall() {
  std::lock_guard lock(injector.mutex);
  if (injector.inner == nullptr) return;
  while (!injector.held.empty()) release(injector.held.begin()->first);
  set_datagram_ops(injector.inner);
  injector.inner = nullptr;
}

// Leaves the random sequence, the counts and the held datagrams as they are.
void datagram_injector_set(uint32_t loss_percent, uint32_t reorder_percent) {
  std::lock_guard lock(injector.mutex);
  injector.settings.loss_percent = loss_percent;
  injector.settings.reorder_percent = reorder_percent;
}

InjectorCounts datagram_injector_counts() {
  std::lock_guard lock(injector.mutex);
  return injector.counts;
}

}  // namespace host
