// The session service over ENet: a node is an ENet host with one channel, and the
// discovery sockets are ENet's plain datagram sockets.
#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/posix/back_ends.h"
#include "host/session_service.h"

namespace host {
namespace {

std::mutex nodes_mutex;
std::vector<ENetHost*> nodes;  // index = node handle; null when free

bool enet_ready() {
  static const bool ready = enet_initialize() == 0;
  return ready;
}

ENetAddress to_enet(SessionAddress a) {
  ENetAddress out{};
  out.host = htonl(a.ip);
  out.port = a.port;
  return out;
}

SessionAddress from_enet(const ENetAddress& a) { return {ntohl(a.host), a.port}; }

ENetHost* node_host(SessionNode node) {
  std::lock_guard lock(nodes_mutex);
  if (node < 0 || static_cast<size_t>(node) >= nodes.size()) return nullptr;
  return nodes[static_cast<size_t>(node)];
}

ENetPeer* node_peer(ENetHost* h, uint32_t peer) {
  if (h == nullptr || peer >= h->peerCount) return nullptr;
  return &h->peers[peer];
}

// What a peer may make a node hold. ENet's own limits (32 MB a packet, 32 MB waiting per
// peer) let anyone who can connect fill the memory of a machine that reads its packets at
// the pace of a game's turns. The largest packet the session transport sends is a welcome
// of 32 members (1,382 bytes); what arrives beyond the waiting bound is dropped
// unacknowledged, so a peer's reliable packets wait on its side until this one reads.
constexpr size_t kLargestPacketBytes = 4096;
constexpr size_t kWaitingBytesPerPeer = 64 * 1024;

SessionNode enet_open(SessionAddress bind, uint32_t max_peers, uint32_t per_address) {
  if (!enet_ready()) return kNoNode;
  const ENetAddress address = to_enet(bind);
  ENetHost* h = enet_host_create(&address, max_peers, 1, 0, 0);
  if (h == nullptr) return kNoNode;
  h->maximumPacketSize = kLargestPacketBytes;
  h->maximumWaitingData = kWaitingBytesPerPeer;
  // ENet gives a connect a peer before its handshake is answered and keeps it half a
  // minute when it never is; without this bound one address could hold every peer.
  h->duplicatePeers = per_address;
  std::lock_guard lock(nodes_mutex);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == nullptr) {
      nodes[i] = h;
      return static_cast<SessionNode>(i);
    }
  }
  nodes.push_back(h);
  return static_cast<SessionNode>(nodes.size() - 1);
}

void enet_close(SessionNode node) {
  ENetHost* h = node_host(node);
  if (h == nullptr) return;
  for (size_t i = 0; i < h->peerCount; ++i) {
    if (h->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&h->peers[i], 0);
  }
  enet_host_flush(h);
  enet_host_destroy(h);
  std::lock_guard lock(nodes_mutex);
  nodes[static_cast<size_t>(node)] = nullptr;
}

bool enet_local_address(SessionNode node, SessionAddress* out) {
  ENetHost* h = node_host(node);
  if (h == nullptr) return false;
  ENetAddress a{};
  if (enet_socket_get_address(h->socket, &a) != 0) return false;
  *out = from_enet(a);
  return true;
}

// The game's once-only packets are a few small ones a turn that the exchange waits
// for; ENet's throttle would drop them whenever round trips vary, so it never closes.
void keep_throttle_open(ENetPeer* p) {
  enet_peer_throttle_configure(p, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
  p->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
}

int32_t enet_connect(SessionNode node, SessionAddress to, uint32_t data) {
  ENetHost* h = node_host(node);
  if (h == nullptr) return -1;
  const ENetAddress address = to_enet(to);
  ENetPeer* p = enet_host_connect(h, &address, 1, data);
  if (p == nullptr) return -1;
  return static_cast<int32_t>(p - h->peers);
}

void enet_disconnect(SessionNode node, uint32_t peer) {
  if (ENetPeer* p = node_peer(node_host(node), peer)) enet_peer_disconnect(p, 0);
}

bool enet_send(SessionNode node, uint32_t peer, const void* data, uint32_t size, bool reliable) {
  ENetPeer* p = node_peer(node_host(node), peer);
  if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr) return false;
  if (enet_peer_send(p, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool enet_service_one(SessionNode node, uint32_t ms, SessionEvent* event, void* buffer, uint32_t capacity) {
  ENetHost* h = node_host(node);
  *event = {};
  if (h == nullptr) return false;
  ENetEvent e{};
  const int r = enet_host_service(h, &e, ms);
  if (r < 0) return false;
  if (r == 0) return true;
  event->peer = static_cast<uint32_t>(e.peer - h->peers);
  event->from = from_enet(e.peer->address);
  event->data = e.data;
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
      keep_throttle_open(e.peer);
      event->kind = SessionEventKind::kConnect;
      break;
    case ENET_EVENT_TYPE_DISCONNECT: event->kind = SessionEventKind::kDisconnect; break;
    case ENET_EVENT_TYPE_RECEIVE: {
      const size_t n = e.packet->dataLength < capacity ? e.packet->dataLength : capacity;
      std::copy_n(e.packet->data, n, static_cast<uint8_t*>(buffer));
      event->kind = SessionEventKind::kPacket;
      event->size = static_cast<uint32_t>(n);
      event->truncated = e.packet->dataLength > capacity;
      enet_packet_destroy(e.packet);
      break;
    }
    default: break;
  }
  return true;
}

ProbeSocket enet_probe_open(SessionAddress bind, bool reuse) {
  if (!enet_ready()) return kNoProbe;
  ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (s == ENET_SOCKET_NULL) return kNoProbe;
  enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1);
  if (reuse) enet_socket_set_option(s, ENET_SOCKOPT_REUSEADDR, 1);
  const ENetAddress address = to_enet(bind);
  if (enet_socket_bind(s, &address) != 0) {
    enet_socket_destroy(s);
    return kNoProbe;
  }
  return static_cast<ProbeSocket>(s);
}

void enet_probe_close(ProbeSocket socket) {
  if (socket != kNoProbe) enet_socket_destroy(static_cast<ENetSocket>(socket));
}

bool enet_probe_send(ProbeSocket socket, const void* data, uint32_t size, SessionAddress to) {
  const ENetAddress address = to_enet(to);
  ENetBuffer b{const_cast<void*>(data), size};
  return enet_socket_send(static_cast<ENetSocket>(socket), &address, &b, 1) == static_cast<int>(size);
}

bool enet_probe_receive(ProbeSocket socket, void* buffer, uint32_t capacity, uint32_t* size,
                        SessionAddress* from) {
  ENetAddress address{};
  ENetBuffer b{buffer, capacity};
  const int n = enet_socket_receive(static_cast<ENetSocket>(socket), &address, &b, 1);
  if (n <= 0) return false;  // nothing, an error, or a datagram longer than the buffer (-1)
  *size = static_cast<uint32_t>(n);
  *from = from_enet(address);
  return true;
}

constexpr SessionServiceOps kEnetOps = {
    enet_open,          enet_close,       enet_local_address, enet_connect,
    enet_disconnect,    enet_send,        enet_service_one,   enet_probe_open,
    enet_probe_close,   enet_probe_send,  enet_probe_receive,
};

}  // namespace

const SessionServiceOps& default_session_service() { return kEnetOps; }

}  // namespace host
