#pragma once
// The in-process twin of the session service: nodes and discovery sockets of one
// process that reach each other as they would on several machines, each bound to an
// address of its own. Packets never get lost, so a test sees the transport's own
// behaviour; a probe to an address ending in .255 is a broadcast and reaches every
// discovery socket bound to that port. For one thread: a test plays several machines
// by running the others from the idle hook.
#include <cstdint>

#include "host/session_service.h"

namespace host::null {

// Installs an empty network in place of ENet; uninstall restores ENet and frees all.
void session_null_install();
void session_null_uninstall();

// Called (never re-entered) by a service() that finds nothing queued, before it gives
// up: the test runs its other machines here. Null: none.
using SessionIdle = void (*)(void* context);
void session_null_set_idle(SessionIdle idle, void* context);

// Puts a discovery datagram into the queue of the socket bound at `to`, as if `from`
// had sent it, and a packet into a node as if its peer had sent it: a fuzzer speaks
// from anywhere without a machine there.
void session_null_deliver_probe(SessionAddress to, SessionAddress from, const void* data, uint32_t size);
bool session_null_deliver_packet(SessionNode node, uint32_t peer, const void* data, uint32_t size);

}  // namespace host::null
