#pragma once
// The lock-step exchange: every machine hands in its block for the turn and gets back
// every active player's block.
#include <cstdint>

#include "network/network_state.h"

// Lock-step exchange: the local block goes in, every active player's block of this
// turn comes back in the exchange buffer (slot i at i x block size).
int KyNetwork_StartExchange(void* local_block);
int KyNetwork_CompleteExchange(void* local_block);
int KyNetwork_Exchange(void* local_block);
// How long a peer may send nothing at all before the exchange gives it up (after
// KyNetwork_Init, which sets 30 s); 0 restores 30 s. For tests, which cannot wait so long.
void KyNetwork_SetSilenceLimit(uint32_t ms);
// Whether nothing came from the player with transport id `id` for the silence limit,
// counted from `since` at the earliest; gone: that, or its transport says it is gone.
bool network_peer_silent(const NetworkState& s, uint32_t id, uint32_t since);
bool network_peer_gone(const NetworkState& s, uint32_t id, uint32_t since);
// Whether the player of this slot is out of the table, reported gone by its transport,
// or silent for the silence limit: for the kernel, which should stop waiting for it.
bool KyNetwork_PlayerGone(uint32_t slot);

// Exchange internals shared by the interface's callbacks (lockstep_exchange.cpp).
void* UserDataMsgCallback(uint32_t sender, uint32_t length, uint32_t sequence, void* user);
void RequestExchangeDataMsgCallback(uint32_t requester, uint32_t sequence, void* user);
void RequestCompositeExchangeDataMsgCallback(uint32_t requester, uint32_t sequence, void* user);
void* TwoPlayerCallback(uint32_t sender, uint32_t length, uint32_t sequence, void* user);
void TwoPlayerReqExDataMsgCallback(uint32_t requester, uint32_t sequence, void* user);
// The two-player wait after the r-th time-out (r >= 1).
uint32_t two_player_wait(const NetworkState& s, uint32_t r);
