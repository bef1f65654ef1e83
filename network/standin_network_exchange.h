#pragma once
// STAND-IN for the lock-step exchange and the block transfers of the network transport,
// until the transport is built. The exchange buffer holds one block per network slot; an exchange keeps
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

// Whole-block transfers to and from one player (the resynchronisation). A test-installed
// transfer peer carries them; without one every transfer fails.
// KyNetwork_Send: 0 when the whole block reached the player, else -1.
// KyNetwork_Receive: the number of bytes received from the player, or -1.
int KyNetwork_Send(int player, const void* buffer, uint32_t length);
int32_t KyNetwork_Receive(int player, void* buffer, uint32_t length);

struct TransferPeer {
  int (*send)(int player, const void* buffer, uint32_t length, void* context);
  int32_t (*receive)(int player, void* buffer, uint32_t length, void* context);
  void* context;
};
void set_transfer_peer(const TransferPeer* peer);  // null: none
