// Datagrams of any size and content, from any address, into a host and into a player
// that joined it. Each input starts a fresh pair on the in-process network (the join
// runs on one thread: whichever machine waits lets the other one poll) and then
// delivers the input's records: target (byte 0: even the host, odd the client), source
// (byte 1: 0 the host, 1 the client, 2 a stranger, else a loopback port from the
// next two bytes), length (two bytes, little-endian) and that many bytes. After each
// datagram both machines poll and read out what was queued.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/clock.h"
#include "host/datagram.h"
#include "host/null/datagram_null.h"
#include "network/IPXServiceProvider.h"
#include "network/message_stub.h"

namespace {

constexpr uint8_t kGuid[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                               0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
constexpr DatagramSettings kSettings{host::kLoopbackAddress, 0x7FFFFFFFu};

// Time passes only when a machine waits, and at once.
uint32_t now_ms = 0;
uint32_t fake_now() { return now_ms; }
void fake_sleep(uint32_t ms) { now_ms += ms; }
const host::ClockOps kInstantClock{fake_now, fake_sleep};

struct Pair {
  IPXServiceProvider host{kSettings, 4};
  IPXServiceProvider client{kSettings, 4};
  IPXServiceProvider* running = nullptr;  // the machine whose call is under way
};

void drain(IPXServiceProvider& p) {
  uint8_t buffer[kMaxMessageBytes];
  for (int i = 0; i < 40; ++i) {
    uint32_t size = sizeof buffer, sender = 0;
    if (!p.ReadMessage(&sender, buffer, &size)) break;
  }
}

// While one machine waits, the other one polls (never itself: its call is under way).
bool pumping = false;

void run_other(void* context) {
  Pair& pair = *static_cast<Pair*>(context);
  IPXServiceProvider* other = pair.running == &pair.host ? &pair.client : &pair.host;
  if (pumping || pair.running == nullptr || !other->IsInitialised()) return;
  pumping = true;
  IPXServiceProvider* outer = pair.running;
  pair.running = other;
  drain(*other);
  pair.running = outer;
  pumping = false;
}

template <class F>
auto as(Pair& pair, IPXServiceProvider& p, F f) {
  pair.running = &p;
  auto r = f();
  pair.running = nullptr;
  return r;
}

bool join(Pair& pair) {
  if (pair.host.Init(kGuid, nullptr, nullptr, nullptr) != 0 || pair.client.Init(kGuid, nullptr, nullptr, nullptr) != 0)
    return false;
  if (as(pair, pair.host, [&] { return pair.host.Start("fuzz", "host", 4, nullptr); }) != 0) return false;
  ServiceProviderSession found{};
  for (int tries = 0; tries < 8 && found.inUse == 0; ++tries) {
    as(pair, pair.client, [&] {
      return pair.client.Enumerate([](const ServiceProviderSession* s, void* u) {
        *static_cast<ServiceProviderSession*>(u) = *s;
      }, &found);
    });
    as(pair, pair.host, [&] { drain(pair.host); return 0; });
  }
  return found.inUse != 0 && as(pair, pair.client, [&] { return pair.client.Start(&found, "guest", nullptr); }) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::set_clock(&kInstantClock);
  host::null::datagram_null_install();
  {
    Pair pair;
    host::null::datagram_null_set_idle(run_other, &pair);
    if (join(pair)) {
      const host::DatagramAddress addresses[3] = {pair.host.OwnDatagramAddress(), pair.client.OwnDatagramAddress(),
                                                  {0x0A090909u, 999}};
      size_t at = 0;
      while (at + 4 <= size) {
        const bool to_client = data[at] & 1;
        const uint8_t source = data[at + 1];
        const uint32_t length = uint32_t(data[at + 2]) | uint32_t(data[at + 3]) << 8;
        at += 4;
        host::DatagramAddress from = source < 3 ? addresses[source] : host::DatagramAddress{host::kLoopbackAddress, 0};
        if (source >= 3 && at + 2 <= size) {
          from.port = uint16_t(data[at] | data[at + 1] << 8);
          at += 2;
        }
        const uint32_t n = uint32_t(std::min<size_t>(length, size - at));
        IPXServiceProvider& target = to_client ? pair.client : pair.host;
        host::null::datagram_null_deliver(target.OwnDatagramAddress(), from, data + at, n);
        at += n;
        as(pair, target, [&] { drain(target); return 0; });
      }
    }
    as(pair, pair.client, [&] { return pair.client.Release(); });
    as(pair, pair.host, [&] { return pair.host.Release(); });
    host::null::datagram_null_set_idle(nullptr, nullptr);
  }
  host::null::datagram_null_uninstall();
  host::set_clock(nullptr);
  return 0;
}
