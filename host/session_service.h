#pragma once
// The session service: reliable and unreliable packets between connected peers over
// UDP (ENet), and plain datagrams for finding sessions. A node is one endpoint that
// accepts connections and makes them; peers are its connections, numbered by the node.
// Addresses are plain numbers in host byte order, so the network code never meets a
// socket or ENet header; the back end in force is a table of operations that the tests
// replace with the in-process twin of host/null/session_null.h.
#include <cstdint>

namespace host {

struct SessionAddress {
  uint32_t ip = 0;    // IPv4, host byte order (0x7F000001 is 127.0.0.1)
  uint16_t port = 0;  // UDP port, host byte order
  bool operator==(const SessionAddress&) const = default;
};

using SessionNode = int32_t;
inline constexpr SessionNode kNoNode = -1;
using ProbeSocket = int32_t;
inline constexpr ProbeSocket kNoProbe = -1;

enum class SessionEventKind : uint8_t {
  kNothing,     // nothing happened in the wait
  kConnect,     // a connection (ours or a peer's) is up; `data` is the word the connector gave
  kDisconnect,  // a connection ended or could not be made
  kPacket,      // a packet arrived: `size` bytes in the caller's buffer
};

struct SessionEvent {
  SessionEventKind kind = SessionEventKind::kNothing;
  uint32_t peer = 0;
  uint32_t data = 0;
  uint32_t size = 0;
  bool truncated = false;  // a packet longer than the buffer: its tail is lost
  SessionAddress from;     // the peer's address
};

struct SessionServiceOps {
  // A node bound to `bind` (port 0: the system picks one) taking up to `max_peers`, of
  // which at most `per_address` from one IPv4 address: its connections in every state,
  // a handshake that was never answered too, but not those it is still making itself.
  // A connection beyond that is never answered, as one beyond `max_peers` is not.
  SessionNode (*open)(SessionAddress bind, uint32_t max_peers, uint32_t per_address);
  // Ends every connection (the peers are told) and frees the node.
  void (*close)(SessionNode node);
  bool (*local_address)(SessionNode node, SessionAddress* out);
  // Starts a connection carrying `data`; its peer number, or -1. kConnect or
  // kDisconnect follows from service().
  int32_t (*connect)(SessionNode node, SessionAddress to, uint32_t data);
  void (*disconnect)(SessionNode node, uint32_t peer);
  // Reliable packets arrive once and in order; unreliable ones at most once.
  bool (*send)(SessionNode node, uint32_t peer, const void* data, uint32_t size, bool reliable);
  // Sends what is queued and waits up to `ms` for one event.
  bool (*service)(SessionNode node, uint32_t ms, SessionEvent* event, void* buffer, uint32_t capacity);

  // Plain datagrams for session discovery. `reuse`: several sockets may share the port
  // and each hears a broadcast to it.
  ProbeSocket (*probe_open)(SessionAddress bind, bool reuse);
  void (*probe_close)(ProbeSocket socket);
  bool (*probe_send)(ProbeSocket socket, const void* data, uint32_t size, SessionAddress to);
  // One waiting datagram without blocking: false when none (or it was longer than the buffer).
  bool (*probe_receive)(ProbeSocket socket, void* buffer, uint32_t capacity, uint32_t* size,
                        SessionAddress* from);
};

// The operations in force; set_session_service(nullptr) restores the default: ENet where
// the program links host_session, elsewhere operations that open nothing.
const SessionServiceOps& session_service();
void set_session_service(const SessionServiceOps* ops);

// "a.b.c.d" to an address in host byte order; false for anything else.
bool parse_session_ipv4(const char* text, uint32_t* out);

}  // namespace host
