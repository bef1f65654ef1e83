/*
 * Checks and forwards block exchanges and transfers to callbacks installed by the program. The
 * exchange buffer must be set before the first exchange; it stays the caller's and must outlive
 * its use here. Without a peer source an exchange succeeds and changes nothing, while a transfer
 * without its callback fails.
 */
#include "network/standin_network_exchange.h"

NetPlayerInfo net_player_info[kNetworkSlots];
int net_local_slot = 0;

namespace {
uint8_t* exchange_buffer = nullptr;
uint32_t exchange_block = 0;
ExchangePeerSource peer_source = nullptr;
void* peer_context = nullptr;
TransferPeer transfer_peer{};
}  // namespace

int KyNetwork_ChangeExchangeBuffer(void* buffer, uint32_t block_size) {
  if (buffer == nullptr || block_size == 0) return -1;
  exchange_buffer = static_cast<uint8_t*>(buffer);
  exchange_block = block_size;
  return 0;
}

int KyNetwork_Exchange(void* local_block) {
  if (exchange_buffer == nullptr || local_block == nullptr) return -1;
  if (net_local_slot < 0 || net_local_slot >= kNetworkSlots) return -1;
  // Slots lie one after another: with blocks of 64 bytes, slot 2 starts at byte 128.
  uint8_t* own = exchange_buffer + exchange_block * static_cast<uint32_t>(net_local_slot);
  if (own != local_block) return -1;  // the local block must lie at the local slot
  if (peer_source == nullptr) return 0;
  return peer_source(exchange_buffer, exchange_block, net_local_slot, peer_context);
}

void set_exchange_peer_source(ExchangePeerSource source, void* context) {
  peer_source = source;
  peer_context = context;
}

int KyNetwork_Send(int player, const void* buffer, uint32_t length) {
  if (transfer_peer.send == nullptr || buffer == nullptr || length == 0) return -1;
  return transfer_peer.send(player, buffer, length, transfer_peer.context);
}

int32_t KyNetwork_Receive(int player, void* buffer, uint32_t length) {
  // Unlike a send, a receive of length 0 is passed on to the peer.
  if (transfer_peer.receive == nullptr || buffer == nullptr) return -1;
  return transfer_peer.receive(player, buffer, length, transfer_peer.context);
}

// The callbacks are copied, so the caller's struct may go away, but its context must stay valid.
void set_transfer_peer(const TransferPeer* peer) { transfer_peer = peer != nullptr ? *peer : TransferPeer{}; }
