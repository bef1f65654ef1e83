// Any packets and discovery datagrams, from members and from strangers, into a host and
// a client that joined it, over the in-process session service. Records of the input:
// a kind byte (bit 0: into the host or the client; bits 1-2: a member's packet, a
// stranger's packet, a discovery datagram (bit 3: padded with zeros to a query's length),
// a discovery answer and settings file to read), a length byte, the bytes. Both machines read what came in after each record; every message
// handed out must be whole, and the queues and member lists stay bounded.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/clock.h"
#include "host/null/session_null.h"
#include "network/KyNetwork.h"
#include "network/session_link.h"
#include "network/session_sp.h"

namespace {

struct Machine {
  SessionServiceProvider provider;
  SessionLink* link = nullptr;
};

SessionLink* links[2];

// A clock that moves only when slept on, as the test clock does, without the moment of
// real time the test clock's sleeps leave for a window thread: there is none here, and
// an input's hundreds of waits made it sleep longer than it ran.
uint32_t clock_now = 0;
const host::ClockOps kClock{[] { return clock_now; }, [](uint32_t ms) { clock_now += ms; }};

void start(Machine* m, int machine) {
  session_link_select_machine(machine);
  m->provider.Init(kApplicationGuid, kSessionServiceGuid, nullptr, nullptr);
  m->link = session_link_acquire();
  links[machine] = m->link;
  const uint32_t pause = 0;
  m->provider.ChangeSettings(kSessionJoinPause, &pause);
  m->provider.ChangeSettings(kSessionLeavePause, &pause);
}

void check(Machine* m) {
  uint8_t buffer[kMaxMessageBytes];
  for (int i = 0; i < 4; ++i) {
    uint32_t sender = 0, size = sizeof buffer;
    if (!m->provider.PeekMessage(&sender, buffer, &size)) {
      if (size > sizeof buffer) m->provider.ReadMessage(&sender, nullptr, &size);
      continue;
    }
    if (size == 0 || size > kMaxMessageBytes) std::abort();
    m->provider.Receive(kMaskAll);
  }
  if (m->link->queue.size() > kMaxQueuedMessages || m->link->peers.size() > kMaxProviderPlayers) std::abort();
}

void feed(Machine* target, uint8_t kind, const uint8_t* bytes, uint32_t size) {
  SessionLink* link = target->link;
  switch (kind >> 1 & 3) {
    case 0:  // from a member
      for (const LinkPeer& p : link->peers)
        if (p.inUse) host::null::session_null_deliver_packet(link->node, p.peer, bytes, size);
      return;
    case 1:  // from a connection number that may be no member's
      host::null::session_null_deliver_packet(link->node, kind >> 3, bytes, size);
      return;
    case 2: {  // a discovery datagram to the host's socket
      host::SessionAddress here{0, link->settings.discovery_port};
      std::vector<uint8_t> datagram(bytes, bytes + size);
      if ((kind & 8) != 0 && datagram.size() < kDiscoveryQueryBytes) datagram.resize(kDiscoveryQueryBytes);
      host::null::session_null_deliver_probe(here, {0x0A000001, 5000}, datagram.data(), uint32_t(datagram.size()));
      return;
    }
    default: {  // a discovery answer, and the same bytes as a settings file
      const SessionSettings settings = parse_session_settings({reinterpret_cast<const char*>(bytes), size});
      if (settings.host_count < 0 || settings.host_count > kMaxListedHosts) std::abort();
      FoundSession found;
      if (decode_discovery_answer(bytes, size, kApplicationGuid, &found) &&
          (found.name[kNetNameBytes - 1] != 0 || found.members.size() > kMaxProviderPlayers))
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  clock_now = 1000;
  host::set_clock(&kClock);
  host::null::session_null_install();
  host::null::session_null_set_idle([](void*) {
    for (SessionLink* l : links)
      if (l != nullptr) session_link_pump(l);
  }, nullptr);
  {
    Machine host, client;
    start(&host, 0);
    host.provider.Start("fuzz", "host", 4, nullptr);
    start(&client, 1);
    ServiceProviderSession entry{};
    client.provider.Enumerate([](const ServiceProviderSession* s, void* u) { *static_cast<ServiceProviderSession*>(u) = *s; },
                              &entry);
    client.provider.Start(&entry, "client", nullptr);
    size_t at = 0;
    while (at + 2 <= size) {
      const uint8_t kind = data[at];
      const uint32_t length = data[at + 1] < size - at - 2 ? data[at + 1] : uint32_t(size - at - 2);
      feed((kind & 1) ? &client : &host, kind, data + at + 2, length);
      at += 2 + length;
      check(&host);
      check(&client);
    }
    host::null::session_null_set_idle(nullptr, nullptr);
    client.provider.Release();
    host.provider.Release();
    session_link_release(client.link);
    session_link_release(host.link);
    links[0] = links[1] = nullptr;
  }
  session_link_select_machine(0);
  host::null::session_null_uninstall();
  host::set_clock(nullptr);
  return 0;
}
