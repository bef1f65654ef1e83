/*
 * Keeps a whole network in one heap object, net, and serves the session calls from it through
 * kNullOps. A connect, send or disconnect acts at once on the peer slots or event queues of both
 * nodes, and null_service later hands the queued events out one at a time. Probe sockets work
 * alike, with a queue of datagrams each. A call that finds its queue empty runs the idle hook and
 * looks again, so one thread can play several machines. net exists only between install and
 * uninstall, so the other calls belong between those two.
 */
#include "host/null/session_null.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "host/clock.h"

namespace host::null {
namespace {

// One end of a connection. The two ends name each other: if slot 2 of node 0 holds {true, 1, 5},
// slot 5 of node 1 holds {true, 0, 2}. They are set and cleared together, which is why drop_peer
// may index the remote's slots without a check.
struct NullPeer {
  bool inUse = false;
  SessionNode remote = kNoNode;
  uint32_t remotePeer = 0;
};

// Holds its own copy of the payload, so the sender may reuse its buffer as soon as the send
// returns.
struct QueuedEvent {
  SessionEvent event;
  std::vector<uint8_t> bytes;
};

struct NullNode {
  SessionAddress address;
  uint32_t perAddress = 0;
  std::vector<NullPeer> peers;
  std::deque<QueuedEvent> events;
};

struct Datagram {
  SessionAddress from;
  std::vector<uint8_t> bytes;
};

struct NullProbe {
  SessionAddress address;
  std::deque<Datagram> queue;
};

struct NullNetwork {
  std::map<SessionNode, NullNode> nodes;
  std::map<ProbeSocket, NullProbe> probes;
  // Ids count up and are not handed out again after a close, so a stale id finds nothing rather
  // than a newer node.
  SessionNode nextNode = 0;
  ProbeSocket nextProbe = 0;
  // Nodes and probe sockets that bind port 0 draw from this one counter: the first gets 40000, the
  // next 40001.
  uint16_t nextPort = 40000;
  SessionIdle idle = nullptr;
  void* idleContext = nullptr;
  bool inIdle = false;
};

NullNetwork* net = nullptr;

bool matches(SessionAddress bound, SessionAddress to) {
  return bound.port == to.port && (bound.ip == 0 || bound.ip == to.ip);
}

NullNode* node_of(SessionNode node) {
  auto it = net->nodes.find(node);
  return it == net->nodes.end() ? nullptr : &it->second;
}

// With the default arguments the copied range is empty, so connect and disconnect events carry no
// bytes.
void push(NullNode* n, SessionEvent event, const void* data = nullptr, uint32_t size = 0) {
  const auto* p = static_cast<const uint8_t*>(data);
  n->events.push_back({event, std::vector<uint8_t>(p, p + size)});
}

uint16_t pick_port(uint16_t port) { return port != 0 ? port : net->nextPort++; }

SessionNode null_open(SessionAddress bind, uint32_t max_peers, uint32_t per_address) {
  // Two nodes may share a port only with different, non-zero addresses; ip 0 covers them all and
  // so clashes with any.
  if (bind.port != 0) {
    for (auto& [id, n] : net->nodes)
      if (n.address.port == bind.port && (n.address.ip == bind.ip || n.address.ip == 0 || bind.ip == 0))
        return kNoNode;
  }
  const SessionNode id = net->nextNode++;
  NullNode& n = net->nodes[id];
  n.address = {bind.ip, pick_port(bind.port)};
  n.peers.resize(max_peers);
  n.perAddress = per_address;
  return id;
}

// Frees both slots at once, but only the other node hears of it, through a kDisconnect behind
// whatever is already queued there. A free or out-of-range slot is ignored.
void drop_peer(SessionNode node, uint32_t peer) {
  NullNode* n = node_of(node);
  if (n == nullptr || peer >= n->peers.size() || !n->peers[peer].inUse) return;
  const NullPeer p = n->peers[peer];
  n->peers[peer] = {};
  if (NullNode* r = node_of(p.remote)) {
    r->peers[p.remotePeer] = {};
    SessionEvent e;
    e.kind = SessionEventKind::kDisconnect;
    e.peer = p.remotePeer;
    e.from = n->address;
    push(r, e);
  }
}

void null_close(SessionNode node) {
  NullNode* n = node_of(node);
  if (n == nullptr) return;
  // The node must still be in the map here: drop_peer looks it up and puts its address into the
  // remote's event.
  for (uint32_t i = 0; i < n->peers.size(); ++i) drop_peer(node, i);
  net->nodes.erase(node);
}

bool null_local_address(SessionNode node, SessionAddress* out) {
  NullNode* n = node_of(node);
  if (n == nullptr) return false;
  *out = n->address;
  return true;
}

int32_t free_peer(NullNode* n) {
  for (uint32_t i = 0; i < n->peers.size(); ++i)
    if (!n->peers[i].inUse) return static_cast<int32_t>(i);
  return -1;
}

// A node takes no more connections from one address than it was opened with.
bool takes_from(const NullNode& r, SessionAddress from) {
  // Counts live connections by ip alone, ports ignored, and includes those that r opened itself,
  // since a slot does not record who called.
  uint32_t held = 0;
  for (const NullPeer& p : r.peers) {
    const NullNode* other = p.inUse ? node_of(p.remote) : nullptr;
    held += other != nullptr && other->address.ip == from.ip;
  }
  return held < r.perAddress;
}

// The outcome arrives as an event: -1 means only that the node is unknown or has no free slot.
// Success queues kConnect on both sides, with data shown to the remote alone. A refusal still
// returns a slot number and queues kDisconnect for it, but leaves the slot free.
int32_t null_connect(SessionNode node, SessionAddress to, uint32_t data) {
  NullNode* n = node_of(node);
  if (n == nullptr) return -1;
  const int32_t mine = free_peer(n);
  if (mine < 0) return -1;
  SessionEvent e;
  e.peer = static_cast<uint32_t>(mine);
  e.from = to;
  for (auto& [id, r] : net->nodes) {
    if (id == node || !matches(r.address, to)) continue;
    const int32_t theirs = takes_from(r, n->address) ? free_peer(&r) : -1;
    // The first matching node decides; when it is full, no other is tried.
    if (theirs < 0) break;
    n->peers[mine] = {true, id, static_cast<uint32_t>(theirs)};
    r.peers[theirs] = {true, node, static_cast<uint32_t>(mine)};
    e.kind = SessionEventKind::kConnect;
    push(n, e);
    SessionEvent arrived;
    arrived.kind = SessionEventKind::kConnect;
    arrived.peer = static_cast<uint32_t>(theirs);
    arrived.data = data;
    arrived.from = n->address;
    push(&r, arrived);
    return mine;
  }
  e.kind = SessionEventKind::kDisconnect;  // nobody there, or full
  push(n, e);
  return mine;
}

void null_disconnect(SessionNode node, uint32_t peer) { drop_peer(node, peer); }

bool null_send(SessionNode node, uint32_t peer, const void* data, uint32_t size, bool) {
  NullNode* n = node_of(node);
  if (n == nullptr || peer >= n->peers.size() || !n->peers[peer].inUse) return false;
  const NullPeer p = n->peers[peer];
  NullNode* r = node_of(p.remote);
  if (r == nullptr) return false;
  SessionEvent e;
  e.kind = SessionEventKind::kPacket;
  // The receiver knows the sender by its own slot number, not by the one passed in.
  e.peer = p.remotePeer;
  e.size = size;
  e.from = n->address;
  push(r, e, data, size);
  return true;
}

// Takes the oldest event. A packet longer than the buffer is cut and its rest is gone: 1500 bytes
// into 1024 give size 1024 with truncated set.
bool pop(NullNode* n, SessionEvent* event, void* buffer, uint32_t capacity) {
  if (n->events.empty()) return false;
  QueuedEvent q = std::move(n->events.front());
  n->events.pop_front();
  *event = q.event;
  if (event->kind == SessionEventKind::kPacket) {
    const uint32_t size = static_cast<uint32_t>(q.bytes.size());
    const uint32_t kept = size < capacity ? size : capacity;
    std::copy_n(q.bytes.data(), kept, static_cast<uint8_t*>(buffer));
    event->size = kept;
    event->truncated = size > capacity;
  }
  return true;
}

void run_idle() {
  if (net->idle == nullptr || net->inIdle) return;
  net->inIdle = true;
  net->idle(net->idleContext);
  net->inIdle = false;
}

// True with the event left cleared means that nothing came; false means that the node does not
// exist, or that the idle hook closed it.
bool null_service(SessionNode node, uint32_t ms, SessionEvent* event, void* buffer, uint32_t capacity) {
  *event = {};
  if (node_of(node) == nullptr) return false;
  if (pop(node_of(node), event, buffer, capacity)) return true;
  run_idle();
  NullNode* n = node_of(node);  // the idle may have closed it
  if (n == nullptr) return false;
  if (pop(n, event, buffer, capacity)) return true;
  if (ms != 0) host::sleep_ms(ms);
  return true;
}

ProbeSocket null_probe_open(SessionAddress bind, bool reuse) {
  // Only an equal address counts as taken, so unlike nodes, a socket on ip 0 and one on a specific
  // ip can share a port.
  if (!reuse && bind.port != 0) {
    for (auto& [id, p] : net->probes)
      if (p.address == bind) return kNoProbe;
  }
  const ProbeSocket id = net->nextProbe++;
  net->probes[id].address = {bind.ip, pick_port(bind.port)};
  return id;
}

void null_probe_close(ProbeSocket socket) { net->probes.erase(socket); }

bool is_broadcast(uint32_t ip) { return (ip & 0xFFu) == 0xFFu; }

// A broadcast reaches the sockets of its network: the bytes before its trailing 255s
// (127.255.255.255 is 127/8, 192.168.1.255 is 192.168.1/24), and those bound to all.
bool broadcast_reaches(uint32_t broadcast, SessionAddress bound) {
  if (bound.ip == 0) return true;
  uint32_t host_bits = 0xFFu;
  // Widens the mask while the next byte up is 255 too: 0xC0A801FF stays at 0xFF, 0x7FFFFFFF grows
  // to 0xFFFFFF. An address of all 255s ends at 0xFFFFFFFF, and then every bound ip matches.
  while (host_bits != 0xFFFFFFFFu && (broadcast & (host_bits << 8 | 0xFFu)) == (host_bits << 8 | 0xFFu))
    host_bits = host_bits << 8 | 0xFFu;
  return (bound.ip & ~host_bits) == (broadcast & ~host_bits);
}

// True says only that the sending socket exists; a datagram that matches no socket vanishes.
bool null_probe_send(ProbeSocket socket, const void* data, uint32_t size, SessionAddress to) {
  auto it = net->probes.find(socket);
  if (it == net->probes.end()) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  const Datagram d{it->second.address, std::vector<uint8_t>(p, p + size)};
  for (auto& [id, probe] : net->probes) {
    if (id == socket) continue;
    const bool reached = is_broadcast(to.ip) ? probe.address.port == to.port && broadcast_reaches(to.ip, probe.address)
                                             : matches(probe.address, to);
    if (reached) {
      probe.queue.push_back(d);
      if (!is_broadcast(to.ip)) break;  // a unicast reaches one socket, as on a real machine
    }
  }
  return true;
}

bool null_probe_receive(ProbeSocket socket, void* buffer, uint32_t capacity, uint32_t* size,
                        SessionAddress* from) {
  auto it = net->probes.find(socket);
  if (it == net->probes.end()) return false;
  if (it->second.queue.empty()) run_idle();
  // Looked up again because the hook may have closed this very socket.
  it = net->probes.find(socket);
  if (it == net->probes.end() || it->second.queue.empty()) return false;
  Datagram d = std::move(it->second.queue.front());
  it->second.queue.pop_front();
  // The datagram is already off the queue, so one too big for the buffer is dropped whole, not cut
  // as in pop.
  if (d.bytes.size() > capacity) return false;
  std::copy(d.bytes.begin(), d.bytes.end(), static_cast<uint8_t*>(buffer));
  *size = static_cast<uint32_t>(d.bytes.size());
  *from = d.from;
  return true;
}

constexpr SessionServiceOps kNullOps = {
    null_open,       null_close,       null_local_address, null_connect,
    null_disconnect, null_send,        null_service,       null_probe_open,
    null_probe_close, null_probe_send, null_probe_receive,
};

}  // namespace

void session_null_install() {
  // Lets a test install again without an uninstall: ids and ports start over and the idle hook is
  // gone.
  delete net;
  net = new NullNetwork;
  set_session_service(&kNullOps);
}

void session_null_uninstall() {
  // Switched back before the network is freed, so no session call reaches a deleted net through
  // the table.
  set_session_service(nullptr);
  delete net;
  net = nullptr;
}

void session_null_set_idle(SessionIdle idle, void* context) {
  net->idle = idle;
  net->idleContext = context;
}

// No broadcast handling here: the address has to match a socket's own, the first match takes the
// datagram, and without one it is dropped.
void session_null_deliver_probe(SessionAddress to, SessionAddress from, const void* data, uint32_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (auto& [id, probe] : net->probes) {
    if (matches(probe.address, to)) {
      probe.queue.push_back({from, std::vector<uint8_t>(p, p + size)});
      return;
    }
  }
}

// peer is the receiving node's own slot number, and that slot must be connected.
bool session_null_deliver_packet(SessionNode node, uint32_t peer, const void* data, uint32_t size) {
  NullNode* n = node_of(node);
  if (n == nullptr || peer >= n->peers.size() || !n->peers[peer].inUse) return false;
  SessionEvent e;
  e.kind = SessionEventKind::kPacket;
  e.peer = peer;
  e.size = size;
  push(n, e, data, size);
  return true;
}

}  // namespace host::null
