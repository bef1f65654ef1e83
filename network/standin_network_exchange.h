#pragma once
// STAND-IN for the lock-step exchange of the network transport, until the transport
// is built. The exchange buffer holds one block per network slot; an exchange keeps
// the local block and lets a test-installed peer source fill the other in-use slots
// (the in-process network). Without a peer source nothing arrives from others.
#include <cstdint>

struct NetPlayerInfo {
  uint32_t in_use;  // non-zero: a player occupies the slot
};
inline constexpr int kNetworkSlots = 4;
extern NetPlayerInfo net_player_info[kNetworkSlots];
// The network slot of this machine.
extern int net_local_slot;

int KyNetwork_ChangeExchangeBuffer(void* buffer, uint32_t block_size);
int KyNetwork_Exchange(void* local_block);

// Fills the blocks of the other in-use slots; returns 0, or -1 for a failed exchange.
using ExchangePeerSource = int (*)(uint8_t* buffer, uint32_t block_size, int local_slot, void* context);
void set_exchange_peer_source(ExchangePeerSource source, void* context);
