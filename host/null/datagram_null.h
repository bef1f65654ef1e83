#pragma once
// The in-process datagram network of the tests: sockets of one process that reach each
// other as UDP sockets on several machines would, each bound to an address of its own
// choosing. A datagram to an address ending in .255 (or 255.255.255.255) is a broadcast
// and reaches every socket bound to that port on all addresses. Safe to use from
// several threads, so each test "machine" may run on its own.
#include <cstdint>

#include "host/datagram.h"

namespace host::null {

// Installs an empty network in place of the real sockets; uninstall restores them and
// closes whatever the network still holds.
void datagram_null_install();
void datagram_null_uninstall();

// Datagrams sent so far (broadcasts counted once), for tests that watch the traffic.
uint64_t datagram_null_sent();

}  // namespace host::null
