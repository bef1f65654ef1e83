#pragma once
// Datagram sockets: non-blocking UDP over IPv4 with broadcast, and the in-process
// network of the tests behind the same calls. Addresses are plain numbers in host
// byte order, so the network code never meets a socket header; the back end in force
// is a table of operations, like the clock's, that a test or a fault injector replaces.
#include <cstdint>

namespace host {

struct DatagramAddress {
  uint32_t ip = 0;    // IPv4 address, host byte order (0x7F000001 is 127.0.0.1)
  uint16_t port = 0;  // UDP port, host byte order
  bool operator==(const DatagramAddress&) const = default;
};

inline constexpr uint32_t kAnyAddress = 0;                 // bind: every local address
inline constexpr uint32_t kLoopbackAddress = 0x7F000001u;  // 127.0.0.1

using DatagramSocket = int32_t;
inline constexpr DatagramSocket kNoSocket = -1;

enum class Received {
  kNothing,    // nothing waiting
  kDatagram,   // one datagram read whole
  kTruncated,  // one datagram read, longer than the buffer: its tail is lost
  kError,
};

struct DatagramOps {
  // Opens a non-blocking socket that may send broadcasts, bound to `bind` (port 0: the
  // system picks one). `reuse`: others may bind the same port too, and every one of them
  // hears a broadcast to it.
  DatagramSocket (*open)(DatagramAddress bind, bool reuse);
  void (*close)(DatagramSocket socket);
  // The address the socket is bound to, as its peers see it when it was bound to one.
  bool (*local_address)(DatagramSocket socket, DatagramAddress* out);
  // Sends one datagram; false when it could not be handed to the network.
  bool (*send)(DatagramSocket socket, const void* data, uint32_t size, DatagramAddress to);
  // Reads one waiting datagram without blocking; *size is what was stored.
  Received (*receive)(DatagramSocket socket, void* buffer, uint32_t capacity, uint32_t* size,
                      DatagramAddress* from);
  // Waits until one of the sockets has a datagram or `ms` milliseconds have passed; true
  // when one has.
  bool (*wait)(const DatagramSocket* sockets, int count, uint32_t ms);
};

DatagramSocket datagram_open(DatagramAddress bind, bool reuse);
void datagram_close(DatagramSocket socket);
bool datagram_local_address(DatagramSocket socket, DatagramAddress* out);
bool datagram_send(DatagramSocket socket, const void* data, uint32_t size, DatagramAddress to);
Received datagram_receive(DatagramSocket socket, void* buffer, uint32_t capacity, uint32_t* size,
                          DatagramAddress* from);
bool datagram_wait(const DatagramSocket* sockets, int count, uint32_t ms);

// The operations in force; set_datagram_ops(nullptr) restores the real UDP sockets.
const DatagramOps* datagram_ops();
void set_datagram_ops(const DatagramOps* ops);
const DatagramOps* real_datagram_ops();

// "a.b.c.d" to an address in host byte order; false for anything else.
bool parse_ipv4(const char* text, uint32_t* out);

}  // namespace host
