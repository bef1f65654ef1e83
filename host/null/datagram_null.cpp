/*
 * Delivers datagrams between sockets of one process by copying bytes into per-socket queues.
 * Opening a socket gives it a handle and a bound address; a send compares the target with those
 * addresses and queues a copy, which a receive on the matching handle takes out again. All of this
 * state sits in one Network object behind one mutex. The operations are reached through the table
 * null_ops, which must be installed before host code uses sockets.
 */
#include "host/null/datagram_null.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "host/clock.h"

namespace host::null {
namespace {

struct Datagram {
  std::vector<uint8_t> bytes;
  DatagramAddress from;
};

struct Socket {
  DatagramAddress bound;
  bool reuse = false;
  std::deque<Datagram> queue;
};

// Kept small like a real socket's receive buffer: a flood loses datagrams, it does not
// grow without bound.
constexpr size_t kQueueLimit = 256;
constexpr uint16_t kFirstEphemeralPort = 40000;

// The mutex guards every other field. The helpers port_taken, free_port and enqueue do not lock,
// so their callers must hold it.
struct Network {
  std::mutex mutex;
  std::map<DatagramSocket, Socket> sockets;
  DatagramSocket next_socket = 1;
  uint16_t next_port = kFirstEphemeralPort;
  uint64_t sent = 0;
  DatagramIdle idle = nullptr;
  void* idle_context = nullptr;
};
Network network;

bool is_broadcast(uint32_t ip) { return (ip & 0xFFu) == 0xFFu; }

// A socket on all addresses overlaps every single address on the same port, and the other way
// round. An overlap is allowed only if both sockets asked for reuse.
bool port_taken(uint32_t ip, uint16_t port, bool reuse) {
  for (const auto& [id, s] : network.sockets) {
    const bool overlaps = s.bound.port == port && (s.bound.ip == ip || s.bound.ip == kAnyAddress || ip == kAnyAddress);
    if (overlaps && !(reuse && s.reuse)) return true;
  }
  return false;
}

// Hands out ports in turn from 40000 to 60999 and then starts over, so a port just closed is not
// given out again at once. Returns 0 when 20000 tries find nothing free.
uint16_t free_port(uint32_t ip) {
  for (int tries = 0; tries < 20000; ++tries) {
    const uint16_t port = network.next_port;
    network.next_port = network.next_port == 60999 ? kFirstEphemeralPort : uint16_t(network.next_port + 1);
    if (!port_taken(ip, port, false)) return port;
  }
  return 0;
}

DatagramSocket null_open(DatagramAddress bind, bool reuse) {
  std::lock_guard lock(network.mutex);
  if (bind.port == 0) bind.port = free_port(bind.ip);
  // Port 0 here means that free_port found none.
  if (bind.port == 0 || port_taken(bind.ip, bind.port, reuse)) return kNoSocket;
  const DatagramSocket id = network.next_socket++;
  network.sockets[id] = Socket{bind, reuse, {}};
  return id;
}

void null_close(DatagramSocket s) {
  std::lock_guard lock(network.mutex);
  network.sockets.erase(s);
}

bool null_local_address(DatagramSocket s, DatagramAddress* out) {
  std::lock_guard lock(network.mutex);
  const auto it = network.sockets.find(s);
  if (it == network.sockets.end()) return false;
  *out = it->second.bound;
  return true;
}

// A full queue drops the new datagram and keeps the old ones. The sender is not told.
void enqueue(Socket& to, const void* data, uint32_t size, DatagramAddress from) {
  if (to.queue.size() >= kQueueLimit) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  to.queue.push_back({std::vector<uint8_t>(bytes, bytes + size), from});
}

bool null_send(DatagramSocket s, const void* data, uint32_t size, DatagramAddress to) {
  std::lock_guard lock(network.mutex);
  const auto it = network.sockets.find(s);
  // 65507 is the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP
  // header.
  if (it == network.sockets.end() || size > 65507) return false;
  DatagramAddress from = it->second.bound;
  // The receiver needs an address it can answer, and "any address" is not one.
  if (from.ip == kAnyAddress) from.ip = kLoopbackAddress;
  ++network.sent;
  for (auto& [id, socket] : network.sockets) {
    if (socket.bound.port != to.port) continue;
    // A broadcast goes to each socket on all addresses with that port, the sender's own included.
    // Anything else stops at the first match, which is the lowest handle, since the map is ordered
    // by handle.
    if (is_broadcast(to.ip) ? socket.bound.ip == kAnyAddress
                            : (socket.bound.ip == to.ip || socket.bound.ip == kAnyAddress)) {
      enqueue(socket, data, size, from);
      if (!is_broadcast(to.ip)) break;
    }
  }
  return true;  // nobody listening: lost, as UDP loses it
}

Received null_receive(DatagramSocket s, void* buffer, uint32_t capacity, uint32_t* size, DatagramAddress* from) {
  std::lock_guard lock(network.mutex);
  const auto it = network.sockets.find(s);
  if (it == network.sockets.end()) return Received::kError;
  if (it->second.queue.empty()) return Received::kNothing;
  Datagram d = std::move(it->second.queue.front());
  it->second.queue.pop_front();
  // A datagram leaves the queue whole even if the buffer is too small. With 10 bytes queued and a
  // capacity of 4, the caller gets 4 bytes and kTruncated, and the other 6 are gone.
  const uint32_t n = d.bytes.size() < capacity ? uint32_t(d.bytes.size()) : capacity;
  if (n > 0) std::memcpy(buffer, d.bytes.data(), n);
  *size = n;
  *from = d.from;
  return d.bytes.size() > capacity ? Received::kTruncated : Received::kDatagram;
}

// Takes the mutex itself, so null_wait must not hold it when calling this.
bool any_waiting(const DatagramSocket* sockets, int count) {
  std::lock_guard lock(network.mutex);
  for (int i = 0; i < count; ++i) {
    const auto it = network.sockets.find(sockets[i]);
    if (it != network.sockets.end() && !it->second.queue.empty()) return true;
  }
  return false;
}

// The wait sleeps on the host clock, so that a fake clock moves while a loop waits.
bool null_wait(const DatagramSocket* sockets, int count, uint32_t ms) {
  if (any_waiting(sockets, count)) return true;
  DatagramIdle idle = nullptr;
  void* context = nullptr;
  {
    // The callback is copied under the lock but run without it, since it may send or receive on
    // this network and the mutex is not recursive.
    std::lock_guard lock(network.mutex);
    idle = network.idle;
    context = network.idle_context;
  }
  if (idle != nullptr) {
    idle(context);
    if (any_waiting(sockets, count)) return true;
  }
  // Sleeps the full time even if a datagram arrives meanwhile; the queues are looked at again only
  // afterwards.
  if (ms > 0) host::sleep_ms(ms);
  return any_waiting(sockets, count);
}

const DatagramOps null_ops{null_open, null_close, null_local_address, null_send, null_receive, null_wait};

}  // namespace

void datagram_null_install() {
  {
    std::lock_guard lock(network.mutex);
    // next_socket is not reset, so a handle kept from an earlier install does not match a new
    // socket.
    network.sockets.clear();
    network.next_port = kFirstEphemeralPort;
    network.sent = 0;
    network.idle = nullptr;
  }
  host::set_datagram_ops(&null_ops);
}

void datagram_null_uninstall() {
  host::set_datagram_ops(nullptr);
  std::lock_guard lock(network.mutex);
  network.sockets.clear();
}

// Does not touch the sent counter and does not treat a .255 address as a broadcast. If no socket
// matches, the datagram is dropped.
void datagram_null_deliver(DatagramAddress to, DatagramAddress from, const void* data, uint32_t size) {
  std::lock_guard lock(network.mutex);
  for (auto& [id, socket] : network.sockets)
    if (socket.bound.port == to.port && (socket.bound.ip == to.ip || socket.bound.ip == kAnyAddress)) {
      enqueue(socket, data, size, from);
      return;
    }
}

void datagram_null_set_idle(DatagramIdle idle, void* context) {
  std::lock_guard lock(network.mutex);
  network.idle = idle;
  network.idle_context = context;
}

uint64_t datagram_null_sent() {
  std::lock_guard lock(network.mutex);
  return network.sent;
}

}  // namespace host::null
