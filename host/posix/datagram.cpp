// The real datagram sockets over the system's UDP sockets, and the switch that puts
// another network (the tests' in-process one, the fault injector) in their place.
#include "host/datagram.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace host {
namespace {

// Opens, sends on, reads and polls non-blocking IPv4 UDP sockets, and sends each datagram_ call
// through a table of functions held in an atomic pointer. Replacing the table takes effect from
// the next call. DatagramAddress holds host byte order, and the two converters here are where it
// meets the network order of the system's structures.
sockaddr_in to_sockaddr(DatagramAddress a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(a.ip);
  sa.sin_port = htons(a.port);
  return sa;
}

DatagramAddress from_sockaddr(const sockaddr_in& sa) {
  return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

bool set_option(int fd, int option, int value) {
  return setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0;
}

// The options are set before bind because address reuse is judged when the socket is bound. Any
// failing step closes the descriptor, so kNoSocket leaves nothing open.
DatagramSocket real_open(DatagramAddress bind_to, bool reuse) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  const sockaddr_in sa = to_sockaddr(bind_to);
  const bool ok = set_option(fd, SO_BROADCAST, 1) && (!reuse || set_option(fd, SO_REUSEADDR, 1)) &&
                  bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  if (!ok) {
    ::close(fd);
    return kNoSocket;
  }
  return fd;
}

void real_close(DatagramSocket s) {
  if (s >= 0) ::close(s);
}

bool real_local_address(DatagramSocket s, DatagramAddress* out) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET) return false;
  *out = from_sockaddr(sa);
  return true;
}

// True means the system took the whole datagram, not that it arrived.
bool real_send(DatagramSocket s, const void* data, uint32_t size, DatagramAddress to) {
  const sockaddr_in sa = to_sockaddr(to);
  for (;;) {
    // MSG_NOSIGNAL makes a broken socket an error return instead of a signal that could end the
    // process.
    const ssize_t n = sendto(s, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n == static_cast<ssize_t>(size)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;  // a full send buffer loses the datagram, as the network may
  }
}

Received real_receive(DatagramSocket s, void* buffer, uint32_t capacity, uint32_t* size, DatagramAddress* from) {
  sockaddr_in sa{};
  // recvmsg is used for its msg_flags, which tell whether the datagram was cut to fit the buffer.
  iovec iov{buffer, capacity};
  msghdr msg{};
  msg.msg_name = &sa;
  msg.msg_namelen = sizeof sa;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  for (;;) {
    // Zero is a datagram without payload, not an end of stream, and is reported as a datagram.
    const ssize_t n = recvmsg(s, &msg, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A refused earlier send shows up here on some systems; it is no datagram.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED) return Received::kNothing;
      return Received::kError;
    }
    *size = static_cast<uint32_t>(n);
    *from = from_sockaddr(sa);
    // A truncated datagram still fills in size and from; size then counts only the bytes that
    // fitted.
    return (msg.msg_flags & MSG_TRUNC) != 0 ? Received::kTruncated : Received::kDatagram;
  }
}

bool real_wait(const DatagramSocket* sockets, int count, uint32_t ms) {
  pollfd fds[8];
  if (count > 8) count = 8;
  for (int i = 0; i < count; ++i) fds[i] = {sockets[i], POLLIN, 0};
  for (;;) {
    const int n = poll(fds, static_cast<nfds_t>(count), static_cast<int>(ms));
    if (n < 0 && errno == EINTR) continue;
    // A timeout and a failed poll both give false. True does not say which socket is ready, so the
    // caller has to try them.
    return n > 0;
  }
}

const DatagramOps real_ops{real_open, real_close, real_local_address, real_send, real_receive, real_wait};
std::atomic<const DatagramOps*> current{&real_ops};

}  // namespace

const DatagramOps* datagram_ops() { return current.load(); }
// Only the pointer is kept, so the table must outlive its use. Null brings the real sockets back.
void set_datagram_ops(const DatagramOps* ops) { current.store(ops ? ops : &real_ops); }
// Gives the system's table even while another one is installed.
const DatagramOps* real_datagram_ops() { return &real_ops; }

DatagramSocket datagram_open(DatagramAddress bind, bool reuse) { return current.load()->open(bind, reuse); }
void datagram_close(DatagramSocket socket) { current.load()->close(socket); }
bool datagram_local_address(DatagramSocket socket, DatagramAddress* out) {
  return current.load()->local_address(socket, out);
}
bool datagram_send(DatagramSocket socket, const void* data, uint32_t size, DatagramAddress to) {
  return current.load()->send(socket, data, size, to);
}
Received datagram_receive(DatagramSocket socket, void* buffer, uint32_t capacity, uint32_t* size,
                          DatagramAddress* from) {
  return current.load()->receive(socket, buffer, capacity, size, from);
}
bool datagram_wait(const DatagramSocket* sockets, int count, uint32_t ms) {
  return current.load()->wait(sockets, count, ms);
}

bool parse_ipv4(const char* text, uint32_t* out) {
  uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *text++ != '.') return false;
    int digits = 0;
    uint32_t octet = 0;
    // A fourth digit is let in just so that the check below can refuse it, which also keeps octet
    // far from overflow on long runs of digits.
    while (*text >= '0' && *text <= '9' && digits < 4) {
      octet = octet * 10 + uint32_t(*text++ - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || octet > 255) return false;
    value = (value << 8) | octet;
  }
  // Anything after the fourth part, such as a port or a space, makes the text invalid.
  if (*text != '\0') return false;
  *out = value;
  return true;
}

}  // namespace host
