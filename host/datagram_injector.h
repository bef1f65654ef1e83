#pragma once
// A fault injector that sits between the sockets and whatever sends through them: it
// loses and reorders outgoing datagrams at seeded random, over the real sockets or the
// in-process network alike. Tests and the network test programs install it; the game
// never does.
#include <cstdint>

namespace host {

struct InjectorSettings {
  uint32_t seed = 1;
  uint32_t loss_percent = 0;     // datagrams lost, 0..100
  uint32_t reorder_percent = 0;  // datagrams held back until the socket's next send (or 20 ms)
};

// Wraps the datagram operations in force; uninstall puts them back (sending what is
// still held back).
void datagram_injector_install(const InjectorSettings& settings);
void datagram_injector_uninstall();
// Changes the rates of the installed injector (a test may join cleanly, then lose).
void datagram_injector_set(uint32_t loss_percent, uint32_t reorder_percent);

struct InjectorCounts {
  uint64_t passed = 0, lost = 0, reordered = 0;
};
InjectorCounts datagram_injector_counts();

}  // namespace host
