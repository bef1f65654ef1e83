/*
 * Keeps the player, session and last-heard tables shared by the transports, and moves messages
 * between a transport's queue and the callback record. Receive peeks at the next message, checks
 * its stub against its size, then either reads it into a buffer that a callback names or reads it
 * into a local array and passes it to Deliver, which checks it and updates the player list before
 * calling upward. Send goes the other way through SendMessage, except that a message for the local
 * player is handled on the spot. Init must run first and the transport must then set initialised,
 * since Receive and Send return -1 until it is set.
 */
#include "network/service_provider.h"

#include <cstring>

#include "host/clock.h"
#include "network/IPXServiceProvider.h"
#include "network/net_debug.h"

namespace {

// These entries stand in until Init supplies a record, so a message that arrives early leaves a
// trace instead of a call through null. The two that return a buffer return null, which makes the
// reader take the message out of the queue and drop it.
void NilAddMsgCallback(uint32_t id, const char* name, void*) {
  net_debug_print("  WARNING network: NilAddMsgCallback(%u, %s) hit\n", id, name);
}
void NilDeleteMsgCallback(uint32_t id, void*) { net_debug_print("  WARNING network: NilDeleteMsgCallback(%u) hit\n", id); }
void NilHostMsgCallback(uint32_t id, void*) { net_debug_print("  WARNING network: NilHostMsgCallback(%u) hit\n", id); }
void NilUserSysMsgCallback(void*) { net_debug_print("  WARNING network: NilUserSysMsgCallback hit\n"); }
void* NilUserDataMsgCallback(uint32_t sender, uint32_t length, uint32_t sequence, void*) {
  net_debug_print("  WARNING network: NilUserDataMsgCallback(%u, %u, %u) hit\n", sender, length, sequence);
  return nullptr;
}
void NilRequestExchangeDataMsgCallback(uint32_t requester, uint32_t sequence, void*) {
  net_debug_print("  WARNING network: NilRequestExchangeDataMsgCallback(%u, %u) hit\n", requester, sequence);
}
void NilRequestCompositeExchangeDataMsgCallback(uint32_t requester, uint32_t sequence, void*) {
  net_debug_print("  WARNING network: NilRequestCompositeExchangeDataMsgCallback(%u, %u) hit\n", requester, sequence);
}
void* NilUnidirectionalMsgCallback(uint32_t sender, uint32_t length, void*) {
  net_debug_print("  WARNING network: NilUnidirectionalMsgCallback(%u, %u) hit\n", sender, length);
  return nullptr;
}
void NilSystemUserMsgCallback(uint32_t sender, const uint8_t*, uint32_t length, void*) {
  net_debug_print("  WARNING network: NilSystemUserMsgCallback(%u, %u) hit\n", sender, length);
}

// Keeps at most bytes - 1 characters and zeroes the rest, so the result is terminated and holds no
// leftovers. With 32 bytes, a 40-character name keeps its first 31. A null name gives an empty
// one.
void copy_name(char* out, const char* name, size_t bytes) {
  size_t n = 0;
  if (name != nullptr)
    while (n + 1 < bytes && name[n] != '\0') ++n;
  if (n > 0) std::memcpy(out, name, n);
  std::memset(out + n, 0, bytes - n);
}

// The remaining types, namely user data, the two exchange requests and user-system messages, go
// out plain.
bool uses_guaranteed_send(uint32_t type) {
  return type == kMsgAddPlayer || type == kMsgDeletePlayer || type == kMsgReserved || type == kMsgSystemUser ||
         type == kMsgUnidirectional;
}

// Reserved and unknown types give 0, so only kMaskAll can make them wanted.
uint32_t mask_bit(uint32_t type) {
  switch (type) {
    case kMsgUserData: return kMaskUserData;
    case kMsgAddPlayer: return kMaskAddPlayer;
    case kMsgDeletePlayer: return kMaskDeletePlayer;
    case kMsgRequestExchangeData: return kMaskRequestExchangeData;
    case kMsgRequestCompositeExchangeData: return kMaskRequestCompositeExchangeData;
    case kMsgUnidirectional: return kMaskUnidirectional;
    case kMsgSystemUser: return kMaskSystemUser;
    case kMsgUserSystem: return kMaskUserSystem;
    default: return 0;
  }
}

}  // namespace

// The entries are matched to the struct by position, so their order must follow its fields. The
// last one is null on purpose: Receive and Deliver test it, and user-system messages are dropped
// while it is unset.
const ServiceProviderCallbacks kNilCallbacks = {
    NilAddMsgCallback,
    NilDeleteMsgCallback,
    NilHostMsgCallback,
    NilUserSysMsgCallback,
    NilUserDataMsgCallback,
    NilRequestExchangeDataMsgCallback,
    NilRequestCompositeExchangeDataMsgCallback,
    NilUnidirectionalMsgCallback,
    NilSystemUserMsgCallback,
    nullptr,
};

ServiceProvider::~ServiceProvider() { net_debug_print("  KyNETWORK : ServiceProvider deleted\n"); }

// Clearing initialised is what stops Receive and Send; the lists and the callback record stay as
// they were. The count stops at 0, so an extra Release does not wrap it.
int ServiceProvider::Release() {
  initialised = 0;
  if (setupCount > 0) --setupCount;
  return 0;
}

int ServiceProvider::AllowNewPlayers(uint32_t) { return 0; }

// Leaves initialised at 0 for the transport to set once its own set-up has worked. A null record
// keeps the one already in force. The heard table is emptied so that times from an earlier session
// do not count for a peer that reuses an id.
int ServiceProvider::Init(const ServiceProviderCallbacks* record, void* user) {
  ++setupCount;
  ClearPlayers();
  ClearSessions();
  userWord = user;
  for (Heard& h : heard) h = {};
  if (record != nullptr) callbacks = record;
  connected = 0;
  initialised = 0;
  return 0;
}

// --- Player and session lists ----------------------------------------------

int ServiceProvider::AddPlayer(uint32_t id, const char* player_name, uint32_t is_local, uint32_t is_host) {
  // A listed id counts as success and keeps its old name and flags.
  if (FindPlayer(id) != nullptr) return 0;
  if (playerCount >= kMaxProviderPlayers) return -1;
  ServiceProviderPlayer& p = players[playerCount++];
  p.id = id;
  p.isLocal = is_local;
  p.isHost = is_host;
  copy_name(p.name, player_name, sizeof p.name);
  return 0;
}

int ServiceProvider::DeletePlayer(uint32_t id) {
  for (uint32_t i = 0; i < playerCount; ++i) {
    if (players[i].id != id) continue;
    // Closes the gap and keeps the order: with 5 players and i = 1, three records move down. A
    // pointer obtained earlier from FindPlayer may afterwards show a different player.
    std::memmove(&players[i], &players[i + 1], (playerCount - i - 1) * sizeof players[0]);
    players[--playerCount] = {};
    return 0;
  }
  return -1;
}

const ServiceProviderPlayer* ServiceProvider::FindPlayer(uint32_t id) const {
  for (uint32_t i = 0; i < playerCount; ++i)
    if (players[i].id == id) return &players[i];
  return nullptr;
}

ServiceProviderSession* ServiceProvider::FindOrAddSession(uint32_t id, const char* session_name) {
  ServiceProviderSession* free_place = nullptr;
  // The scan does not stop at the first free place, because the wanted id may be listed after it.
  // An entry that is found keeps its old name.
  for (ServiceProviderSession& s : sessions) {
    if (s.inUse && s.id == id) return &s;
    if (!s.inUse && free_place == nullptr) free_place = &s;
  }
  if (free_place == nullptr) return nullptr;
  *free_place = {};
  free_place->id = id;
  free_place->inUse = 1;
  copy_name(free_place->name, session_name, sizeof free_place->name);
  return free_place;
}

ServiceProviderSession* ServiceProvider::AddSession(const char* session_name, uint32_t a, uint32_t b, uint32_t c,
                                                    uint32_t d) {
  for (uint32_t place = 0; place < kMaxProviderSessions; ++place) {
    ServiceProviderSession& s = sessions[place];
    if (s.inUse) continue;
    s = {};
    // The id is the index of the place, so with places 0 and 1 taken the new session is 2. An id
    // is used again once its place has been cleared.
    s.id = place;
    s.inUse = 1;
    copy_name(s.name, session_name, sizeof s.name);
    const uint32_t words[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) write_u32le(s.address + 4 * i, words[i]);
    return &s;
  }
  return nullptr;
}

void ServiceProvider::ClearSessions() {
  for (ServiceProviderSession& s : sessions) s = {};
}

void ServiceProvider::ClearPlayers() {
  for (ServiceProviderPlayer& p : players) p = {};
  playerCount = 0;
}

int ServiceProvider::EnumeratePlayersFromTable(PlayerCallback callback, void* user) {
  for (uint32_t i = 0; i < playerCount; ++i) callback(&players[i], user);
  return 0;
}

// Waiting add and delete messages are applied first, so the callback sees the current list. The
// result of that pass is ignored, and the table is listed even when the provider is not
// initialised.
int ServiceProvider::EnumeratePlayersForSessionRunning(PlayerCallback callback, void* user) {
  LookForSystemMessages();
  return EnumeratePlayersFromTable(callback, user);
}

// A transport may already have taken the leaver out of its list when the interface
// reads its delete message (the datagram transport rebuilds its list from its slot
// table as the packet arrives): a leaver that is no longer listed while nobody listed
// is host was the host.
void ServiceProvider::host_migrate(const uint8_t* delete_message) {
  const uint32_t leaver = read_u32le(delete_message + kStubBytes);
  ServiceProviderPlayer* old_host = nullptr;
  ServiceProviderPlayer* next = nullptr;
  bool host_listed = false, leaver_listed = false;
  for (uint32_t i = 0; i < playerCount; ++i) {
    ServiceProviderPlayer& p = players[i];
    host_listed = host_listed || p.isHost;
    leaver_listed = leaver_listed || p.id == leaver;
    // Finds the leaving host, and among the other non-hosts the one with the lowest id. With
    // players 0 (host), 5 and 2, a delete of 0 makes 2 the host, whatever their order in the list.
    if (p.id == leaver && p.isHost) old_host = &p;
    else if (!p.isHost && p.id != leaver && (next == nullptr || p.id < next->id)) next = &p;
  }
  const bool host_left = old_host != nullptr || (!leaver_listed && !host_listed);
  // Nothing changes when an ordinary player leaves, or when nobody remains who could take over.
  if (!host_left || next == nullptr) return;
  next->isHost = 1;
  if (old_host != nullptr) old_host->isHost = 0;
  // The id is copied before HostChanged runs, because an override may alter the list that next
  // points into.
  const uint32_t new_host = next->id;
  HostChanged(new_host);
  callbacks->hostMsgCallback(new_host, userWord);
}

void ServiceProvider::HostChanged(uint32_t) {}

void ServiceProvider::PlayerDeleted(uint32_t) {}

// --- Peer presence -------------------------------------------------------------

bool ServiceProvider::PeerGone(uint32_t) const { return false; }

// Leaves *at untouched when it returns false, so the caller must test the result first.
bool ServiceProvider::HeardFrom(uint32_t id, uint32_t* at) const {
  for (const Heard& h : heard)
    if (h.used && h.id == id) {
      *at = h.at;
      return true;
    }
  return false;
}

// The entry of the sender, else a free one, else the one heard from longest ago.
void ServiceProvider::NoteHeard(uint32_t sender) {
  if (sender == localPlayerId) return;
  const uint32_t now = host::clock_ms();
  Heard* slot = nullptr;
  for (Heard& h : heard) {
    if (h.used && h.id == sender) {
      slot = &h;
      break;
    }
    // Ages are compared as unsigned differences from now, which stay right when the millisecond
    // clock wraps: with now = 100, an entry at 0xFFFFFFF0 is 116 ms old and goes before one at 40,
    // which is 60 ms old. Once a free place is held, only a match on the sender replaces it, which
    // is why the scan goes on.
    if (slot == nullptr || (slot->used && (!h.used || now - h.at > now - slot->at))) slot = &h;
  }
  *slot = {sender, now, true};
}

// --- Messages ----------------------------------------------------------------

void ServiceProvider::EncodeMessageStub(void* message, uint32_t length, uint32_t type, uint32_t sequence) {
  // The length in a stub counts the bytes after the stub, not the whole message.
  write_u32le(static_cast<uint8_t*>(message), make_message_stub(length, type, sequence));
}

void ServiceProvider::DecodeMessageStub(const void* message, uint32_t* length, uint32_t* type, uint32_t* sequence) {
  const uint32_t stub = read_u32le(static_cast<const uint8_t*>(message));
  if (length != nullptr) *length = stub_length(stub);
  if (type != nullptr) *type = stub_type(stub);
  if (sequence != nullptr) *sequence = stub_sequence(stub);
}

uint32_t ServiceProvider::BuildAddPlayerMessage(uint8_t* out, uint32_t id, const char* player_name) {
  // Cutting the name first bounds the message. "Ann" takes 4 bytes with its NUL, so the stub says
  // 8 and the whole is 12 bytes; a name of 31 characters gives 40, the room callers must provide.
  char cut[kNetNameBytes];
  copy_name(cut, player_name, sizeof cut);
  const uint32_t name_bytes = static_cast<uint32_t>(std::strlen(cut)) + 1;
  EncodeMessageStub(out, 4 + name_bytes, kMsgAddPlayer, 0);
  write_u32le(out + 4, id);
  std::memcpy(out + 8, cut, name_bytes);
  return 8 + name_bytes;
}

uint32_t ServiceProvider::BuildDeletePlayerMessage(uint8_t* out, uint32_t id) {
  EncodeMessageStub(out, 4, kMsgDeletePlayer, 0);
  write_u32le(out + 4, id);
  return 8;
}

uint32_t ServiceProvider::BuildRequestExchangeMessage(uint8_t* out, uint32_t requester, uint32_t sequence) {
  EncodeMessageStub(out, 4, kMsgRequestExchangeData, sequence);
  write_u32le(out + 4, requester);
  return 8;
}

uint32_t ServiceProvider::BuildRequestCompositeMessage(uint8_t* out, uint32_t requester, uint32_t sequence) {
  EncodeMessageStub(out, 4, kMsgRequestCompositeExchangeData, sequence);
  write_u32le(out + 4, requester);
  return 8;
}

// Whether a read system message may be handed on: its body is long enough, an add or
// a delete comes from the host, from the player it names or from this machine (no one
// else says who is in the session), and a request names its own sender. System-user and
// user-system messages name no player and are taken from anyone.
bool ServiceProvider::SystemMessageAcceptable(uint32_t sender, uint32_t type, const uint8_t* message,
                                              uint32_t length) const {
  if (type == kMsgSystemUser || type == kMsgUserSystem) return true;  // no id of a player inside
  // An add message needs the four id bytes and at least one name byte; the other types that get
  // this far carry exactly one id.
  if (type == kMsgAddPlayer ? length < 5 : length != 4) return false;
  const uint32_t named = read_u32le(message + kStubBytes);
  if (type == kMsgAddPlayer || type == kMsgDeletePlayer) {
    const ServiceProviderPlayer* from = FindPlayer(sender);
    return sender == localPlayerId || sender == named || (from != nullptr && from->isHost);
  }
  return named == sender;  // the two requests
}

// Hands a whole system message (types 1, 2, 4, 5, 6, 8) to its callback.
void ServiceProvider::Deliver(uint32_t sender, const uint8_t* message, uint32_t size) {
  // The caller must already have matched the stub to the real size, because the body is read by
  // the stub's length from here on.
  uint32_t length, type, sequence;
  DecodeMessageStub(message, &length, &type, &sequence);
  if (!SystemMessageAcceptable(sender, type, message, length)) {
    net_debug_print("  WARNING network: message type %u from %u refused\n", type, sender);
    return;
  }
  const uint8_t* body = message + kStubBytes;
  switch (type) {
    case kMsgAddPlayer: {
      char player_name[kNetNameBytes];
      copy_name(player_name, "", sizeof player_name);
      const uint32_t name_bytes = length - 4;
      // The name in the message may lack a NUL or be too long, so it is cut to 31 bytes and
      // terminated here. A length of 60 leaves 56 name bytes, of which 31 are kept.
      const uint32_t n = name_bytes < sizeof player_name - 1 ? name_bytes : sizeof player_name - 1;
      std::memcpy(player_name, body + 4, n);
      player_name[n] = '\0';
      const uint32_t id = read_u32le(body);
      // Players learned from messages are entered as remote non-hosts. When the list is full the
      // callback is skipped, so the interface does not hear of a player missing from the list. A
      // repeated add still reaches the callback.
      if (AddPlayer(id, player_name, 0, 0) != 0) {
        net_debug_print("  WARNING network: player list full, %u not added\n", id);
        return;
      }
      callbacks->addMsgCallback(id, player_name, userWord);
      return;
    }
    case kMsgDeletePlayer: {
      const uint32_t id = read_u32le(body);
      // The order matters: host_migrate needs the leaver's host flag while it is still listed, and
      // the delete callback should see the list without the leaver. A new host is therefore
      // announced before the deletion. DeletePlayer may find nothing, since a transport can have
      // removed the player already.
      host_migrate(message);
      DeletePlayer(id);
      PlayerDeleted(id);
      callbacks->deleteMsgCallback(id, userWord);
      return;
    }
    // The body points into the caller's local array, so the callback must copy what it wants to
    // keep.
    case kMsgSystemUser: callbacks->systemUserMsgCallback(sender, body, length, userWord); return;
    case kMsgRequestExchangeData:
      callbacks->requestExchangeDataMsgCallback(read_u32le(body), sequence, userWord);
      return;
    case kMsgRequestCompositeExchangeData:
      callbacks->requestCompositeExchangeDataMsgCallback(read_u32le(body), sequence, userWord);
      return;
    case kMsgUserSystem: {
      // Receive filters this case out beforehand, but a message from DeliverLocally arrives
      // without that test.
      if (callbacks->userSystemMsgCallback == nullptr) return;
      uint8_t* copy = new uint8_t[size];
      std::memcpy(copy, message, size);
      callbacks->userSystemMsgCallback(sender, copy, userWord);
      return;
    }
    default: return;
  }
}

// Takes the next message out of the queue unread.
bool ServiceProvider::Discard(const char* why, uint32_t size) {
  net_debug_print("  WARNING network: message of %u bytes discarded: %s\n", size, why);
  uint32_t sender = 0, dropped = 0;
  // The result tells Receive whether the message really left the queue. If it did not, Receive
  // must stop, or it would peek at the same message forever.
  return ReadMessage(&sender, nullptr, &dropped) != 0;
}

// Handles system messages until the queue is empty, an unwanted message is at its head, or one
// data message has been taken.
int ServiceProvider::Receive(uint32_t mask) {
  if (!initialised) return -1;
  uint8_t scratch[kMaxMessageBytes];
  for (;;) {
    uint32_t sender = 0, size = sizeof scratch;
    if (!PeekMessage(&sender, scratch, &size)) {
      // A failed peek means either an empty queue, with size 0, or a message larger than the
      // buffer, with its real length in size. The large one is dropped because it would otherwise
      // block everything behind it.
      if (size > sizeof scratch && Discard("longer than the reader's buffer", size)) continue;
      return 0;
    }
    // Done before the checks, so even a malformed message shows that the peer is still there.
    NoteHeard(sender);
    if (size < kStubBytes || message_size(scratch) != size) {
      if (Discard("its stub does not match its size", size)) continue;
      return 0;
    }
    const uint32_t type = stub_type(read_u32le(scratch));
    const bool wanted = (mask & kMaskAll) || (mask & mask_bit(type));
    if (type == kMsgUserData || type == kMsgUnidirectional) {
      // An unwanted message stays queued and ends the call, which preserves the order of arrival.
      // Those behind it wait until a call asks for its type.
      if (!wanted) return 0;
      return ReadIntoCallbackBuffer(type, sender, scratch, size);
    }
    const bool dispatched = type == kMsgAddPlayer || type == kMsgDeletePlayer || type == kMsgSystemUser ||
                            type == kMsgRequestExchangeData || type == kMsgRequestCompositeExchangeData;
    if (dispatched && !wanted) return 0;
    // User-system messages differ from the other system types: when unwanted or without a callback
    // they are thrown away, not left waiting.
    if (!dispatched && !(type == kMsgUserSystem && wanted && callbacks->userSystemMsgCallback != nullptr)) {
      if (Discard("a type that is never dispatched", size)) continue;
      return 0;
    }
    if (!ReadMessage(&sender, scratch, &size)) return -1;
    Deliver(sender, scratch, size);
  }
}

// A type-0 or type-7 message goes where its callback says, or into the scratch
// buffer to be dropped; at most one is taken per Receive.
int ServiceProvider::ReadIntoCallbackBuffer(uint32_t type, uint32_t sender, uint8_t* scratch, uint32_t size) {
  uint32_t sequence = 0;
  // The scratch buffer holds the peeked copy, so the sequence is known while the message is still
  // queued.
  DecodeMessageStub(scratch, nullptr, nullptr, &sequence);
  // The size given to the callback includes the stub, and the buffer it returns must hold that
  // many bytes.
  void* target = type == kMsgUserData ? callbacks->userDataMsgCallback(sender, size, sequence, userWord)
                                      : callbacks->unidirectionalMsgCallback(sender, size, userWord);
  if (target == nullptr) target = scratch;
  uint32_t read_size = size;
  return ReadMessage(&sender, target, &read_size) ? 0 : -1;
}

int ServiceProvider::Send(uint32_t receiver, const void* message) {
  if (!initialised) return -1;
  const uint32_t type = stub_type(read_u32le(static_cast<const uint8_t*>(message)));
  if (receiver != localPlayerId)
    return SendMessage(receiver, message, uses_guaranteed_send(type) ? kSendGuaranteed : kSendPlain) == 0 ? 0 : -1;
  return DeliverLocally(message);
}

// A message to the local player: handled at once, as Receive would.
int ServiceProvider::DeliverLocally(const void* message) {
  const uint32_t size = message_size(message);
  const uint32_t type = stub_type(read_u32le(static_cast<const uint8_t*>(message)));
  // The size is checked before anything is copied into the fixed array below. Unidirectional
  // messages are refused here, although Send passes them on to other players.
  if (size > kMaxMessageBytes || type == kMsgUnidirectional || type > kMsgUserSystem) return -1;
  // Accepted without any effect, where Receive would discard it.
  if (type == kMsgReserved) return 0;
  if (type == kMsgUserData) {
    uint32_t sequence = 0;
    DecodeMessageStub(message, nullptr, nullptr, &sequence);
    if (void* target = callbacks->userDataMsgCallback(localPlayerId, size, sequence, userWord))
      std::memcpy(target, message, size);
    return 0;
  }
  uint8_t copy[kMaxMessageBytes];
  std::memcpy(copy, message, size);
  Deliver(localPlayerId, copy, size);
  return 0;
}

int ServiceProvider::BroadcastSystemMessage(const void* message) {
  const uint8_t* bytes = static_cast<const uint8_t*>(message);
  const uint32_t type = stub_type(read_u32le(bytes));
  // Only these two types are let through, because the four bytes after the stub are read below as
  // the id of the player concerned.
  if (type != kMsgAddPlayer && type != kMsgDeletePlayer) {
    net_debug_print("ERROR:: invalid MessageType: %02X\n", type);
    return -1;
  }
  const uint32_t concerned = read_u32le(bytes + kStubBytes);
  int result = 0;
  for (uint32_t i = 0; i < playerCount; ++i) {
    const uint32_t id = players[i].id;
    // With local player 0 and others 1, 2 and 3, a message naming 2 goes to 1 and 3. A failed send
    // is remembered in the result but does not keep the message from the remaining players.
    if (id == localPlayerId || id == concerned) continue;
    if (SendMessage(id, message, kSendGuaranteed) != 0) result = -1;
  }
  return result;
}
