#pragma once
// The network interface's state: one record per machine. The game has one machine,
// so one record; tests and the runner play several machines in one process, each on
// its own thread, so the current record is per thread and can be chosen.
#include <cstdint>

#include "network/KyNetwork.h"

inline constexpr uint32_t kUnknownSequence = 15;
inline constexpr uint32_t kStartBaseWait = 250;
inline constexpr uint32_t kPagedMessageBytes = 524;
inline constexpr uint32_t kDefaultSilenceLimit = 30000;

struct NetworkState {
  ServiceProvider* provider = nullptr;
  uint32_t maxPlayers = 0;
  uint8_t* exchangeBuffer = nullptr;
  uint32_t exchangeBlockSize = 0;
  uint8_t* compositeBuffer = nullptr;
  uint32_t compositeSize = 0;
  NetPlayerInfo* localPlayerInfoPtr = nullptr;
  uint32_t localPlayerId = 0;
  uint32_t hostId = 0;
  uint32_t localPlayerIndex = 0;
  uint32_t sequenceNumber = 0;
  uint32_t expectingPlayerMap = 0;
  uint32_t playerMapFrom = 0;  // the player the map request went to
  uint32_t twoPlayerMode = 0;

  // Exchange timing.
  uint32_t baseWait = kStartBaseWait;
  uint32_t waitLimit = 0;
  uint32_t fixedTimeout = 0;
  uint32_t longestExchange = 0;
  uint32_t longestTwoPlayerExchange = 0;
  uint32_t exchangeCount = 0;
  uint32_t exchangeStart = 0;
  uint32_t compositeReceived = 0;
  uint32_t hostChangePending = 0;
  // Bounded silence: a peer the exchange waits for is given up once its transport
  // reports it gone, or once it answered none of at least three requests of this
  // exchange and nothing at all came from it for `silenceLimit` ms since the first
  // (per slot: when the first went and how many went); the looks in a row that found
  // a peer so.
  uint32_t silenceLimit = kDefaultSilenceLimit;
  uint32_t firstAsked[kNetPlayerSlots] = {};
  uint32_t timesAsked[kNetPlayerSlots] = {};
  uint32_t silentLooks = 0;
  uint8_t* localBlock = nullptr;  // the running exchange's block, for resend requests
  // The host's note of whose blocks it has taken (by slot, with the player's id, so a
  // slot taken over by a new player starts unnoted): a joiner's block under the unknown
  // sequence number belongs to the first exchange that takes one from it, and no other.
  uint32_t blockTakenFrom[kNetPlayerSlots] = {};
  uint8_t blockTaken[kNetPlayerSlots] = {};
  uint8_t lastCompositeCopy[kMaxExchangeBytes] = {};
  uint32_t exchangesCompleted = 0;  // for peers that follow this machine's turns

  // Two-player exchange.
  uint32_t remotePlayerId = 0;
  uint32_t remotePlayerIndex = 0;
  uint8_t lastMessage[kMaxMessageBytes] = {};
  uint8_t previousMessage[kMaxMessageBytes] = {};
  uint32_t twoPlayerStart = 0;
  uint32_t twoPlayerWait = 0;
  // The base build's resend pacing: the last rate-limited gap request, and the last
  // request answered or made by the resend-request callback.
  uint32_t lastGapRequest = 0;
  uint32_t gapRequestMade = 0;
  uint32_t lastResendRequest = 0;
  uint32_t resendRequestNoted = 0;

  // Session services found by KyNetwork_EnumerateServices.
  uint8_t serviceGuids[32][16] = {};
  uint32_t serviceCount = 0;

  ServiceProviderCallbacks callbacks = {};
  NetPlayer players[kNetPlayerSlots] = {};

  // Paged transfer: the one incoming command and its arrival flag.
  uint8_t pagedMessage[kPagedMessageBytes] = {};
  uint32_t pagedArrived = 0;
  uint32_t pagedSender = 0;
};

// The local block of the last completed two-player exchange: the base build resends
// it after the previous and the last block. A two-player game never broadcasts a
// composite, so it lives in the host's composite copy.
inline uint8_t* completed_block(NetworkState& s) { return s.lastCompositeCopy; }
inline uint32_t elapsed_since(uint32_t start) { return network_now() - start; }
