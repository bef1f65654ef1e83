// The lock-step exchange: every machine hands in its block for the turn and gets
// back every active player's block. Several players meet at a host that collects
// and broadcasts the composite; two players on a cable send each other their blocks.
// The base build's two-player exchange is more patient with a slow peer (a short pause
// before each answer, rate-limited requests for any gap, a capped retry wait, a third
// block resent); its differences are marked by kBaseBuild, all else is shared.
#include "network/lockstep_exchange.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/net_debug.h"
#include "network/network_state.h"
#include "programs/variant.h"

namespace {

constexpr uint32_t kGiveUpRetries = 100;
constexpr uint32_t kCleanExchangesPerUpdate = 50;
constexpr uint32_t kWaitGrowth = 100;
// A peer found gone must stay so over this many looks at the queue in a row, so that
// whatever it sent while this machine stood still is read first.
constexpr uint32_t kSilentLooks = 32;

constexpr bool kBaseBuild = !variant::kExpansion;
constexpr uint32_t kAnswerPauseMs = 2;
constexpr uint32_t kGapRequestGapMs = 2000;
constexpr uint32_t kCounterRequestGapMs = 4000;
constexpr uint32_t kTwoPlayerWaitCapMs = 2000;

NetworkState& st(void* user) { return *static_cast<NetworkState*>(user); }

bool is_host(const NetworkState& s) { return s.localPlayerId == s.hostId; }

// The slot of the active player with this id, or -1.
int active_slot(const NetworkState& s, uint32_t id) {
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    if (s.players[i].active && s.players[i].id == id) return int(i);
  return -1;
}

// Whether a block under the unknown number from this slot's player is one the host
// has already played (a host that never learnt a number itself cannot tell).
bool block_taken_before(const NetworkState& s, int slot) {
  return s.sequenceNumber != kUnknownSequence && s.blockTaken[slot] && s.blockTakenFrom[slot] == s.players[slot].id;
}

void note_block_taken(NetworkState& s, int slot) {
  s.blockTaken[slot] = 1;
  s.blockTakenFrom[slot] = s.players[slot].id;
}

void write_single_stub(const NetworkState& s, uint8_t* block) {
  ServiceProvider::EncodeMessageStub(block, s.exchangeBlockSize - kStubBytes, kMsgUserData, s.sequenceNumber);
}

void advance_sequence(NetworkState& s) {
  if (s.sequenceNumber != kUnknownSequence) s.sequenceNumber = (s.sequenceNumber + 1) % kUnknownSequence;
}

void finish_exchange(NetworkState& s) {
  s.localBlock = nullptr;
  advance_sequence(s);
  ++s.exchangesCompleted;
}

void adaptive_update(NetworkState& s, uint32_t& longest, uint32_t factor, uint32_t took) {
  longest = s.exchangeCount == 0 ? took : std::max(longest, took);
  if (++s.exchangeCount < kCleanExchangesPerUpdate) return;
  s.exchangeCount = 0;
  s.baseWait = std::max(factor * longest, kStartBaseWait);
}

void send_to_self_delete(NetworkState& s, uint32_t id) {
  uint8_t message[8];
  ServiceProvider::BuildDeletePlayerMessage(message, id);
  s.provider->Send(s.localPlayerId, message);
}

// --- Bounded silence ----------------------------------------------------------------
// The ladder of time-outs waits hours for a peer before it gives it up. A peer its
// transport reports gone, or one that answers no request (a live peer answers each at
// once) while nothing at all comes from it for the silence limit, is given up at once,
// by the same path. Counting from the first request, not from the exchange's start,
// keeps a peer that simply had nothing to send (the wait before the first request can
// be long) from counting as silent.

}  // namespace

bool network_peer_silent(const NetworkState& s, uint32_t id, uint32_t since) {
  if (s.provider == nullptr || elapsed_since(since) <= s.silenceLimit) return false;
  uint32_t heard = 0;
  return !s.provider->HeardFrom(id, &heard) || elapsed_since(heard) > s.silenceLimit;
}

bool network_peer_gone(const NetworkState& s, uint32_t id, uint32_t since) {
  return s.provider == nullptr || s.provider->PeerGone(id) || network_peer_silent(s, id, since);
}

namespace {

constexpr uint32_t kSilentRequests = 6;

void start_silence_clock(NetworkState& s) {
  for (uint32_t& n : s.timesAsked) n = 0;
  s.silentLooks = 0;
}

// Whether anything came from the slot's player since its first unanswered request.
bool heard_since_asked(const NetworkState& s, int slot) {
  uint32_t heard = 0;
  return s.provider->HeardFrom(s.players[slot].id, &heard) &&
         elapsed_since(heard) <= elapsed_since(s.firstAsked[slot]);
}

// Requests are counted from the first one after the player was last heard from.
void note_asked(NetworkState& s, int slot) {
  if (slot < 0 || slot >= int(kNetPlayerSlots)) return;
  if (s.timesAsked[slot] > 0 && heard_since_asked(s, slot)) s.timesAsked[slot] = 0;
  if (s.timesAsked[slot]++ == 0) s.firstAsked[slot] = network_now();
}

bool peer_gone(const NetworkState& s, int slot) {
  if (slot < 0 || slot >= int(kNetPlayerSlots)) return false;
  const uint32_t id = s.players[slot].id;
  if (s.provider->PeerGone(id)) return true;
  return s.timesAsked[slot] >= kSilentRequests && !heard_since_asked(s, slot) &&
         network_peer_silent(s, id, s.firstAsked[slot]);
}

// Counts the looks that found some awaited peer gone; true once enough in a row did.
bool gone_for_good(NetworkState& s, bool found_gone) {
  s.silentLooks = found_gone ? s.silentLooks + 1 : 0;
  return s.silentLooks >= kSilentLooks;
}

bool missing_player_gone(const NetworkState& s) {
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    if (s.players[i].active && !s.players[i].received && peer_gone(s, int(i))) return true;
  return false;
}

void retry_wait(NetworkState& s, uint32_t r) {
  s.exchangeStart = network_now();
  s.waitLimit = (r + 1) * s.baseWait;
  s.baseWait += kWaitGrowth;
}

// --- Several players ---------------------------------------------------------

int multi_start(NetworkState& s, uint8_t* local_block) {
  s.provider->Receive(kMaskAddPlayer | kMaskDeletePlayer);
  if (s.localPlayerIndex >= s.maxPlayers || s.exchangeBlockSize < kStubBytes) return -1;
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    if (s.players[i].active) s.players[i].received = 0;
  std::memmove(s.exchangeBuffer + s.localPlayerIndex * s.exchangeBlockSize, local_block, s.exchangeBlockSize);
  s.players[s.localPlayerIndex].received = 1;
  s.localBlock = local_block;
  s.exchangeStart = network_now();
  s.waitLimit = s.baseWait;
  s.compositeReceived = 0;
  s.hostChangePending = 0;
  start_silence_clock(s);
  if (is_host(s)) return 0;
  write_single_stub(s, local_block);
  return s.provider->Send(s.hostId, local_block) == 0 ? 0 : -1;
}

bool all_received(const NetworkState& s) {
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    if (s.players[i].active && !s.players[i].received) return false;
  return true;
}

// Removes on every machine, this one included, each player whose block never came
// (or, with `gone_only`, each of them that is gone).
void give_up_on_missing(NetworkState& s, bool gone_only) {
  uint32_t missing[kNetPlayerSlots];
  uint32_t count = 0;
  for (uint32_t i = 0; i < s.maxPlayers; ++i) {
    const NetPlayer& p = s.players[i];
    if (p.active && !p.received && (!gone_only || peer_gone(s, int(i)))) missing[count++] = p.id;
  }
  for (uint32_t m = 0; m < count; ++m) {
    uint8_t message[8];
    ServiceProvider::BuildDeletePlayerMessage(message, missing[m]);
    uint32_t receivers[kNetPlayerSlots];
    uint32_t n = 0;
    for (uint32_t i = 0; i < s.maxPlayers; ++i)
      if (s.players[i].active && s.players[i].id != missing[m]) receivers[n++] = s.players[i].id;
    for (uint32_t r = 0; r < n; ++r) s.provider->Send(receivers[r], message);
  }
}

void request_missing_blocks(NetworkState& s) {
  uint8_t message[8];
  ServiceProvider::BuildRequestExchangeMessage(message, s.hostId, s.sequenceNumber);
  for (uint32_t i = 0; i < s.maxPlayers; ++i) {
    if (!s.players[i].active || s.players[i].received) continue;
    s.provider->Send(s.players[i].id, message);
    note_asked(s, int(i));
  }
}

int HostDataCollection(NetworkState& s) {
  for (uint32_t r = 0;;) {
    if (all_received(s) || s.compositeReceived) {
      if (r == 0) adaptive_update(s, s.longestExchange, 4, elapsed_since(s.exchangeStart));
      return 0;
    }
    const bool gone = gone_for_good(s, missing_player_gone(s));
    if (gone || elapsed_since(s.exchangeStart) > s.waitLimit) {
      ++r;
      if (r > kGiveUpRetries) give_up_on_missing(s, false);
      else if (gone) give_up_on_missing(s, true);
      request_missing_blocks(s);
      retry_wait(s, r);
    }
    s.provider->Receive(kMaskAll);
  }
}

int HostDataBroadcast(NetworkState& s) {
  const uint32_t size = s.maxPlayers * s.exchangeBlockSize;
  ServiceProvider::EncodeMessageStub(s.exchangeBuffer, size - kStubBytes, kMsgUserData, s.sequenceNumber);
  std::memcpy(s.compositeBuffer, s.exchangeBuffer, size);
  int result = 0;
  for (uint32_t i = 0; i < s.maxPlayers; ++i) {
    if (!s.players[i].active || i == s.localPlayerIndex) continue;
    if (s.provider->Send(s.players[i].id, s.exchangeBuffer) != 0) result = -1;
  }
  std::memcpy(s.lastCompositeCopy, s.exchangeBuffer, size);
  return result;
}

// The composite this machine last played, kept for a peer that asks for it: a host
// killed while it broadcast leaves some players a turn ahead of the others, and only
// they hold the composite the others still need.
void keep_composite(NetworkState& s) {
  std::memcpy(s.compositeBuffer, s.exchangeBuffer, s.maxPlayers * s.exchangeBlockSize);
}

bool send_kept_composite(NetworkState& s, uint32_t receiver, uint32_t sequence) {
  const uint32_t size = s.maxPlayers * s.exchangeBlockSize;
  if (s.compositeBuffer == nullptr || size < kStubBytes || message_size(s.compositeBuffer) != size ||
      stub_sequence(read_u32le(s.compositeBuffer)) != sequence)
    return false;
  return s.provider->Send(receiver, s.compositeBuffer) == 0;
}

// A client after the host changed: collect as the new host, or send the block to it.
bool follow_new_host(NetworkState& s, int& result) {
  s.hostChangePending = 0;
  // The new host has had nothing to say to this machine yet, and the wait grown for the
  // host before would hold back the first request to it (or from it) for minutes.
  start_silence_clock(s);
  s.exchangeStart = network_now();
  s.waitLimit = s.baseWait;
  if (is_host(s)) {
    result = HostDataCollection(s) != 0 ? -1 : HostDataBroadcast(s);
    return true;
  }
  write_single_stub(s, s.localBlock);
  s.provider->Send(s.hostId, s.localBlock);
  return false;
}

int client_complete(NetworkState& s) {
  // `r` counts the time-outs of the host now waited for; a new host is waited for
  // afresh (asked for the composite, given up only when it too is gone).
  uint32_t waited_host = s.hostId;
  bool clean = true;
  for (uint32_t r = 0;;) {
    s.provider->Receive(kMaskAll);
    // A composite taken before the host changed ends the exchange all the same: the
    // players still waiting for it get it from this machine.
    if (s.compositeReceived) {
      keep_composite(s);
      if (clean) adaptive_update(s, s.longestExchange, 4, elapsed_since(s.exchangeStart));
      return 0;
    }
    if (s.hostId != waited_host) {
      waited_host = s.hostId;
      r = 0;
      clean = false;
      s.hostChangePending = 1;
    }
    if (s.hostChangePending) {
      int result = 0;
      if (follow_new_host(s, result)) return result;
    }
    // A host that is gone, or already out of the table with no other announced, is
    // given up without waiting out the ladder.
    const bool host_here = active_slot(s, s.hostId) >= 0;
    const bool host_gone = gone_for_good(s, host_here && peer_gone(s, active_slot(s, s.hostId)));
    if (host_here && !host_gone && elapsed_since(s.exchangeStart) <= s.waitLimit) continue;
    ++r;
    clean = false;
    if (!host_here || host_gone) r = std::max(r, kGiveUpRetries + 1);
    // The silent host is already out of this machine's table and no other host was
    // announced: nobody is left to complete the exchange with, so it fails.
    if (r > kGiveUpRetries + 1 && active_slot(s, s.hostId) < 0) return -1;
    if (r > kGiveUpRetries) {
      send_to_self_delete(s, s.hostId);
      s.hostChangePending = 1;
    } else {
      uint8_t message[8];
      ServiceProvider::BuildRequestCompositeMessage(message, s.localPlayerId, s.sequenceNumber);
      s.provider->Send(s.hostId, message);
      note_asked(s, active_slot(s, s.hostId));
    }
    retry_wait(s, r);
  }
}

int multi_complete(NetworkState& s) {
  if (s.localBlock == nullptr) return -1;
  int result = is_host(s) ? (HostDataCollection(s) != 0 ? -1 : HostDataBroadcast(s)) : client_complete(s);
  finish_exchange(s);
  return result;
}

// --- Two players ---------------------------------------------------------------

bool remote_active(const NetworkState& s) {
  return s.remotePlayerIndex < s.maxPlayers && s.players[s.remotePlayerIndex].active;
}

int two_player_start(NetworkState& s, uint8_t* local_block) {
  if (!remote_active(s)) s.provider->Receive(kMaskAddPlayer);
  s.compositeReceived = 0;
  if (remote_active(s)) {
    s.provider->Receive(kMaskAll);
    s.provider->Receive(kMaskRequestExchangeData);
  }
  if (s.localPlayerIndex >= s.maxPlayers || s.exchangeBlockSize < kStubBytes) return -1;
  std::memmove(s.exchangeBuffer + s.localPlayerIndex * s.exchangeBlockSize, local_block, s.exchangeBlockSize);
  if (!remote_active(s)) return 0;
  start_silence_clock(s);
  write_single_stub(s, local_block);
  if (s.provider->Send(s.remotePlayerId, local_block) != 0) return -1;
  s.twoPlayerStart = network_now();
  s.twoPlayerWait = s.fixedTimeout ? s.fixedTimeout : s.baseWait;
  std::memcpy(s.previousMessage, s.lastMessage, s.exchangeBlockSize);
  std::memcpy(s.lastMessage, local_block, s.exchangeBlockSize);
  return 0;
}

}  // namespace

uint32_t two_player_wait(const NetworkState& s, uint32_t r) {
  if (s.fixedTimeout) return s.fixedTimeout;
  uint32_t wait = s.baseWait;
  if (r == 3) wait = 2 * s.baseWait;
  if (r >= 4) wait = 4 * (r - 3) * s.baseWait;
  if constexpr (kBaseBuild) wait = std::min(wait, kTwoPlayerWaitCapMs);
  return wait;
}

namespace {

int two_player_complete(NetworkState& s, const uint8_t* local_block) {
  if (!remote_active(s)) return 0;
  for (uint32_t r = 0;;) {
    s.provider->Receive(kMaskAll);
    if (s.compositeReceived) {
      if (r == 0) adaptive_update(s, s.longestTwoPlayerExchange, 3, elapsed_since(s.twoPlayerStart));
      break;
    }
    const bool gone = gone_for_good(s, peer_gone(s, int(s.remotePlayerIndex)));
    if (gone || elapsed_since(s.twoPlayerStart) > s.twoPlayerWait) {
      ++r;
      if (gone || r > kGiveUpRetries) {
        send_to_self_delete(s, s.remotePlayerId);
        return -1;
      }
      uint8_t message[8];
      ServiceProvider::BuildRequestExchangeMessage(message, s.localPlayerId, s.sequenceNumber);
      s.provider->Send(s.remotePlayerId, message);
      note_asked(s, int(s.remotePlayerIndex));
      s.twoPlayerStart = network_now();
      s.twoPlayerWait = two_player_wait(s, r);
    }
    if (!remote_active(s)) break;
  }
  if (kBaseBuild && local_block != nullptr) std::memcpy(completed_block(s), local_block, s.exchangeBlockSize);
  advance_sequence(s);
  ++s.exchangesCompleted;
  return 0;
}

bool holds_block(const NetworkState& s, const uint8_t* message) {
  return message_size(message) == s.exchangeBlockSize && stub_type(read_u32le(message)) == kMsgUserData;
}

void pause_before_answer() {
  if constexpr (kBaseBuild) host::sleep_ms(kAnswerPauseMs);
}

bool two_player_accepts(NetworkState& s, uint32_t sequence) {
  if (is_host(s)) {
    // A block of a side that has not yet seen the host's sequence (15) is not taken:
    // which of the host's turns it belongs to is known only once that side has taken
    // a host block, and taking it for whatever turn the host is in leaves the two
    // sides a turn or more apart for good when the host's first block was lost.
    return sequence == s.sequenceNumber;
  }
  if (s.sequenceNumber != kUnknownSequence) return sequence == s.sequenceNumber;
  s.sequenceNumber = sequence;
  uint32_t last_length = 0, last_type = 0;
  ServiceProvider::DecodeMessageStub(s.lastMessage, &last_length, &last_type, nullptr);
  ServiceProvider::EncodeMessageStub(s.lastMessage, last_length, last_type, sequence);
  return true;
}

void send_request_exchange(NetworkState& s) {
  uint8_t message[8];
  ServiceProvider::BuildRequestExchangeMessage(message, s.localPlayerId, s.sequenceNumber);
  s.provider->Send(s.remotePlayerId, message);
}

// A block that was not taken: the one after ours means ours was lost, so ask for it.
// The base build asks for any other gap too, but at most once every two seconds.
void request_for_gap(NetworkState& s, uint32_t sequence) {
  if (sequence != (s.sequenceNumber + 1) % kUnknownSequence) {
    if (!kBaseBuild) return;
    if (s.gapRequestMade && elapsed_since(s.lastGapRequest) <= kGapRequestGapMs) return;
    s.gapRequestMade = 1;
    s.lastGapRequest = network_now();
  }
  send_request_exchange(s);
}

const uint8_t* pick_resend_block(const NetworkState& s, uint32_t sequence) {
  // Either side not yet synchronised: the current block tells it the sequence.
  if (s.sequenceNumber == kUnknownSequence || sequence == kUnknownSequence) return s.lastMessage;
  if (holds_block(s, s.previousMessage) && stub_sequence(read_u32le(s.previousMessage)) == sequence)
    return s.previousMessage;
  if (holds_block(s, s.lastMessage) && stub_sequence(read_u32le(s.lastMessage)) == sequence) return s.lastMessage;
  return nullptr;
}

// The base build's pacing of the resend-request callback: its first call starts the clock.
void note_first_resend_request(NetworkState& s) {
  if (!kBaseBuild || s.resendRequestNoted) return;
  s.resendRequestNoted = 1;
  s.lastResendRequest = network_now();
}

// Nothing to resend: the base build asks back, at most every four seconds, for the
// block this side is missing itself.
void counter_request(NetworkState& s) {
  if (!kBaseBuild || elapsed_since(s.lastResendRequest) < kCounterRequestGapMs) return;
  s.lastResendRequest = network_now();
  send_request_exchange(s);
}

// Asked for the block after this side's: the other side took this side's block and
// moved on, so its block for this exchange was lost; it is asked for at once (so a
// side that is there always answers a request, which the bounded silence relies on).
void ask_back_when_behind(NetworkState& s, uint32_t sequence) {
  if (kBaseBuild || s.sequenceNumber == kUnknownSequence || sequence != (s.sequenceNumber + 1) % kUnknownSequence)
    return;
  send_request_exchange(s);
}

}  // namespace

// --- Callbacks -------------------------------------------------------------------

namespace {

// A request for the exchange after this client's: the host has moved on, so the
// composite that ends this client's exchange was lost; it is asked for at once (so a
// client that is there always answers the host, which the bounded silence relies on).
void ask_for_missed_composite(NetworkState& s, uint32_t sequence) {
  if (is_host(s) || s.compositeReceived || s.sequenceNumber == kUnknownSequence ||
      sequence != (s.sequenceNumber + 1) % kUnknownSequence)
    return;
  uint8_t message[8];
  ServiceProvider::BuildRequestCompositeMessage(message, s.localPlayerId, s.sequenceNumber);
  s.provider->Send(s.hostId, message);
}

// Whether a player's block belongs to this machine's exchange (a client takes blocks
// too: they come to it when their senders found it host before it did). Its number
// must be the exchange's: a player a turn behind or ahead after the host died sends
// the block of another turn. A joiner sends under the unknown number until its first
// composite: once one of its blocks was taken, another such block is its first one
// again (answering a request for a later exchange), and taking it would play it a
// second time.
bool block_of_this_exchange(const NetworkState& s, int slot, uint32_t sequence) {
  if (sequence == kUnknownSequence) return !block_taken_before(s, slot);
  return sequence == s.sequenceNumber;
}

// Whether a composite ends this machine's exchange: from its host under the exchange's
// number (a joiner takes its number from its first one); at a host, from a player that
// already played this exchange with the host before, who died while it broadcast: the
// others played that composite, so this exchange must be it, not one collected anew.
bool composite_of_this_exchange(NetworkState& s, uint32_t sender, uint32_t sequence) {
  if (is_host(s)) return sequence == s.sequenceNumber && sequence != kUnknownSequence;
  if (sender != s.hostId) return false;
  if (s.sequenceNumber == kUnknownSequence) s.sequenceNumber = sequence;
  return sequence == s.sequenceNumber;
}

}  // namespace

void* UserDataMsgCallback(uint32_t sender, uint32_t length, uint32_t sequence, void* user) {
  NetworkState& s = st(user);
  const uint32_t block = s.exchangeBlockSize;
  if (block == 0 || s.exchangeBuffer == nullptr || s.localBlock == nullptr) return nullptr;
  const int slot = active_slot(s, sender);
  if (sender == s.localPlayerId || slot < 0) return nullptr;
  if (length == block) {
    if (!block_of_this_exchange(s, slot, sequence)) return nullptr;
    note_block_taken(s, slot);
    s.players[slot].received = 1;
    return s.exchangeBuffer + uint32_t(slot) * block;
  }
  if (length != s.maxPlayers * block || !composite_of_this_exchange(s, sender, sequence)) return nullptr;
  s.compositeReceived = 1;
  return s.exchangeBuffer;
}

void RequestExchangeDataMsgCallback(uint32_t requester, uint32_t sequence, void* user) {
  NetworkState& s = st(user);
  // A block goes only to a player of the session: anyone else who asks learns the
  // player's input of the turn.
  if (s.localBlock == nullptr || active_slot(s, requester) < 0) return;
  // A joiner that has not yet had a composite cannot tell whether the host took its
  // block in an earlier exchange (and this request is for the next one) or lost it:
  // it sends the block again under the unknown number and lets the host judge.
  if (s.sequenceNumber != kUnknownSequence && sequence != s.sequenceNumber) {
    // Asked for the exchange this machine played last: the asker is a new host that
    // never got the composite of the host before, so it gets the one played here.
    if (!send_kept_composite(s, requester, sequence)) ask_for_missed_composite(s, sequence);
    return;
  }
  write_single_stub(s, s.localBlock);
  s.provider->Send(requester, s.localBlock);
}

void RequestCompositeExchangeDataMsgCallback(uint32_t requester, uint32_t sequence, void* user) {
  NetworkState& s = st(user);
  if (s.compositeBuffer == nullptr || active_slot(s, requester) < 0) return;
  // A player that has not yet found itself host after the host died answers with the
  // composite it played, when that is the one asked for.
  if (!is_host(s)) {
    send_kept_composite(s, requester, sequence);
    return;
  }
  // A joiner takes its number from the first composite it gets: one from before the
  // host took its block would set it an exchange behind.
  if (sequence == kUnknownSequence && s.sequenceNumber != kUnknownSequence) {
    const int slot = active_slot(s, requester);
    if (slot < 0 || !block_taken_before(s, slot)) return;
  }
  const uint32_t size = s.maxPlayers * s.exchangeBlockSize;
  if (size < kStubBytes || message_size(s.compositeBuffer) != size) return;  // nothing broadcast yet
  const uint32_t previous = (s.sequenceNumber + kUnknownSequence - 1) % kUnknownSequence;
  if (sequence != s.sequenceNumber && sequence != previous)
    net_debug_print("  Warning: composite asked for sequence %u, at %u\n", sequence, s.sequenceNumber);
  s.provider->Send(requester, s.compositeBuffer);
}

void* TwoPlayerCallback(uint32_t sender, uint32_t length, uint32_t sequence, void* user) {
  NetworkState& s = st(user);
  pause_before_answer();
  if (length != s.exchangeBlockSize || s.exchangeBuffer == nullptr || sender != s.remotePlayerId) return nullptr;
  if (two_player_accepts(s, sequence)) {
    s.compositeReceived = 1;
    return s.exchangeBuffer + s.remotePlayerIndex * s.exchangeBlockSize;
  }
  request_for_gap(s, sequence);
  return nullptr;
}

void TwoPlayerReqExDataMsgCallback(uint32_t requester, uint32_t sequence, void* user) {
  NetworkState& s = st(user);
  note_first_resend_request(s);
  pause_before_answer();
  const uint8_t* picked = pick_resend_block(s, sequence);
  if (picked != nullptr && holds_block(s, picked)) {
    if (s.provider->Send(requester, picked) == 0 && kBaseBuild) s.lastResendRequest = network_now();
    if (picked == s.previousMessage) {
      s.provider->Send(requester, s.lastMessage);
      if (kBaseBuild && holds_block(s, completed_block(s))) s.provider->Send(requester, completed_block(s));
    }
  } else {
    counter_request(s);
    ask_back_when_behind(s, sequence);
  }
  s.twoPlayerStart = network_now();
}

// --- Interface -------------------------------------------------------------------

int KyNetwork_StartExchange(void* local_block) {
  NetworkState& s = network_state();
  if (s.provider == nullptr || local_block == nullptr || s.exchangeBuffer == nullptr) return -1;
  auto* block = static_cast<uint8_t*>(local_block);
  return s.twoPlayerMode ? two_player_start(s, block) : multi_start(s, block);
}

int KyNetwork_CompleteExchange(void* local_block) {
  NetworkState& s = network_state();
  if (s.provider == nullptr) return -1;
  return s.twoPlayerMode ? two_player_complete(s, static_cast<const uint8_t*>(local_block)) : multi_complete(s);
}

bool KyNetwork_PlayerGone(uint32_t slot) {
  const NetworkState& s = network_state();
  if (slot >= s.maxPlayers || !s.players[slot].active) return true;
  return network_peer_gone(s, s.players[slot].id, network_now() - s.silenceLimit - 1);
}

void KyNetwork_SetSilenceLimit(uint32_t ms) { network_state().silenceLimit = ms != 0 ? ms : kDefaultSilenceLimit; }

int KyNetwork_Exchange(void* local_block) {
  if (KyNetwork_StartExchange(local_block) != 0) {
    network_state().localBlock = nullptr;
    return -1;
  }
  return KyNetwork_CompleteExchange(local_block);
}
