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

// Puts a datagram straight into the queue of the socket bound at `to`, as if `from`
// had sent it: a fuzzer or a test speaks from any address without a socket there.
void datagram_null_deliver(DatagramAddress to, DatagramAddress from, const void* data, uint32_t size);

// Called by a wait that finds nothing queued, before it sleeps: a test that plays
// several machines on one thread runs the others from here. Null: none.
using DatagramIdle = void (*)(void* context);
void datagram_null_set_idle(DatagramIdle idle, void* context);

}  // namespace host::null
