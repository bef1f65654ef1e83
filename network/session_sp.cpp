/*
 * Runs sessions for the network interface over a shared SessionLink, which holds the open session,
 * the last search result and the queue of received messages. Init takes the link, one of the Start
 * calls hosts or joins, messages then pass through the link, and Stop and Release undo this in
 * turn. Joining depends on an earlier session search, because the chosen entry is looked up in the
 * result kept on the link. A link whose session is already open is reused by Start, without
 * hosting or joining again.
 */
#include "network/session_sp.h"

#include <cstring>
#include <random>
#include <vector>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/net_debug.h"
#include "network/network_services.h"
#include "network/session_link.h"

// Init accepts a service only when all 16 bytes match these, so a caller passes on what
// SessionServiceEnumerate gave it.
const uint8_t kSessionServiceGuid[16] = {0x5E, 0x55, 0x10, 0x4E, 0x00, 0x01, 0x47, 0x48,
                                         0x8E, 0x2D, 0x53, 0x45, 0x53, 0x53, 0x49, 0x4F};

namespace {

constexpr uint32_t kPauseStepMs = 10;
constexpr uint32_t kEmptyLookWaitMs = 1;

// Cuts to room - 1 characters and fills the rest with zeros, so the copy is terminated and no old
// bytes stay behind: with room 8, "ABCDEFGHIJ" becomes "ABCDEFG" and one zero. A null input gives
// all zeros.
void copy_cut(char* out, const char* in, size_t room) {
  size_t n = 0;
  while (in != nullptr && n + 1 < room && in[n] != '\0') ++n;
  if (n > 0) std::memcpy(out, in, n);
  std::memset(out + n, 0, room - n);
}

// The result points into the vector passed in and holds only until that vector changes.
const FoundSession* found_by_instance(const std::vector<FoundSession>& found, const uint8_t* instance) {
  for (const FoundSession& f : found)
    if (std::memcmp(f.instance, instance, 16) == 0) return &f;
  return nullptr;
}

// The address field carries the instance, not a network address; Start and the player Enumerate
// find the session again by it.
ServiceProviderSession session_entry(const FoundSession& f, uint32_t index) {
  ServiceProviderSession s{};
  s.id = index;
  s.inUse = 1;
  copy_cut(s.name, f.name, sizeof s.name);
  std::memcpy(s.address, f.instance, 16);
  s.extra = f.players;
  return s;
}

// Fills the 16 bytes as four random words, so that two hosts are very unlikely to offer the same
// instance.
void new_instance(uint8_t* out) {
  std::random_device random;
  for (int i = 0; i < 16; i += 4) {
    const uint32_t word = random();
    std::memcpy(out + i, &word, 4);
  }
}

}  // namespace

SessionServiceProvider::~SessionServiceProvider() { net_debug_print("  KyNETWORK : ~SessionServiceProvider()\n"); }

int SessionServiceProvider::Init(const uint8_t* application_guid, const uint8_t* service_guid,
                                 const ServiceProviderCallbacks* record, void* user) {
  ServiceProvider::Init(record, user);
  enumerateTimeoutMs = kDefaultEnumerateMs;
  joinPauseMs = kDefaultJoinPauseMs;
  leavePauseMs = kDefaultLeavePauseMs;
  // Without a service there is nothing to set up, and nothing failed: the provider is
  // ready, though it reaches nobody until one is given.
  if (service_guid == nullptr) {
    initialised = 1;
    return 0;
  }
  if (std::memcmp(service_guid, kSessionServiceGuid, 16) != 0) {
    net_debug_print("ERROR:: unknown session service\n");
    return -1;
  }
  // Each Init with the service draws a fresh instance, the one later offered if this provider
  // hosts.
  description = {};
  new_instance(description.instance);
  if (application_guid != nullptr) std::memcpy(description.application, application_guid, 16);
  // A repeated Init keeps the link it already holds, so a single Release gives it back.
  if (link == nullptr) link = session_link_acquire();
  // The link is shared: while a session is open, its application id must not change under the
  // other providers.
  if (!link->sessionOpen) std::memcpy(link->application, description.application, 16);
  initialised = 1;
  return 0;
}

int SessionServiceProvider::Release() {
  // Stop still sends and closes through the link, so it has to run before the link is given back.
  if (connected) Stop();
  if (link != nullptr) {
    session_link_release(link);
    link = nullptr;
  }
  return ServiceProvider::Release();
}

int SessionServiceProvider::Start(const char* session_name, const char* player_name, uint32_t max_players, void*) {
  if (link == nullptr) return -1;
  // With a session already open on the link, hosting is skipped and max_players and session_name
  // go unused; only the local player is set up anew.
  if (!link->sessionOpen) {
    if (connected) Stop();
    description.maxPlayers = max_players;
    copy_cut(sessionName, session_name, sizeof sessionName);
    std::memcpy(link->open.instance, description.instance, 16);
    copy_cut(link->open.name, sessionName, sizeof link->open.name);
    if (!session_link_host(link, max_players)) {
      net_debug_print("ERROR:: the session could not be opened\n");
      return -1;
    }
    link->sessionOpen = true;
  }
  copy_cut(playerName, player_name, sizeof playerName);
  copy_cut(formalName, kFormalHost, sizeof formalName);
  copy_cut(link->localName, playerName, sizeof link->localName);
  ClearPlayers();
  // Taken only after hosting has succeeded or an open session was found, since the id belongs to
  // the link's session.
  localPlayerId = link->localId;
  AddPlayer(localPlayerId, playerName, 1, 1);
  connected = 1;
  return 0;
}

int SessionServiceProvider::Start(const ServiceProviderSession* session, const char* player_name, void*) {
  uint8_t add[kLargestAddPlayerMessage + kNetNameBytes];
  if (link == nullptr || session == nullptr || player_name == nullptr) return -1;
  // A joining name that does not fit with its terminator is refused, whereas a hosting player's
  // name is cut.
  if (std::strlen(player_name) > kNetNameBytes - 1) {
    net_debug_print("ERROR:: add-player message would exceed %u bytes\n", kLargestAddPlayerMessage);
    return -1;
  }
  if (connected) Stop();
  if (!link->sessionOpen) {
    // Only the last session search is consulted; a session that was not in it cannot be joined.
    const FoundSession* found = found_by_instance(link->lastFound, session->address);
    if (found == nullptr) return -1;
    copy_cut(link->localName, player_name, sizeof link->localName);
    if (!session_link_join(link, found->address, found->maxPlayers)) {
      net_debug_print("ERROR:: the session could not be joined\n");
      return -1;
    }
    link->sessionOpen = true;
    std::memcpy(link->open.instance, found->instance, 16);
    copy_cut(link->open.name, found->name, sizeof link->open.name);
  }
  ClearPlayers();
  // The members already present are entered as remote players first, then this machine as the
  // local one, which is never the host here.
  for (const SessionMember& m : session_link_members(link)) AddPlayer(m.id, m.name, 0, m.isHost);
  copy_cut(playerName, player_name, sizeof playerName);
  copy_cut(formalName, kFormalClient, sizeof formalName);
  localPlayerId = link->localId;
  if (AddPlayer(localPlayerId, playerName, 1, 0) != 0) return -1;
  // The link is served for a while before the add-player message goes out to the others.
  PauseServing(joinPauseMs);
  // The size is known only once the message is built, which is why the buffer has room beyond the
  // limit checked here.
  if (BuildAddPlayerMessage(add, localPlayerId, playerName) > kLargestAddPlayerMessage) return -1;
  if (BroadcastSystemMessage(add) != 0) return -1;
  connected = 1;
  return 0;
}

int SessionServiceProvider::Stop() {
  if (!initialised || !connected) return -1;
  uint8_t message[8];
  BuildDeletePlayerMessage(message, localPlayerId);
  // The others must hear of the departure while the link is open: the message goes first, the
  // pause keeps the link running so it can leave, and only then is the link closed.
  BroadcastSystemMessage(message);
  connected = 0;
  PauseServing(leavePauseMs);
  session_link_close(link);
  ClearSessions();
  ClearPlayers();
  return 0;
}

int SessionServiceProvider::Enumerate(const ServiceProviderSession* session, PlayerCallback callback, void* user) {
  if (callback == nullptr || link == nullptr) return -1;
  if (connected) return EnumeratePlayersForSessionRunning(callback, user);
  if (session == nullptr) return -1;
  // Before joining, the members come from a fresh search. Its result stays local, so the list that
  // Start joins from is not replaced.
  const std::vector<FoundSession> found = session_discover(link->settings, link->application, enumerateTimeoutMs);
  const FoundSession* f = found_by_instance(found, session->address);
  if (f == nullptr) return -1;
  for (const SessionMember& m : f->members) {
    ServiceProviderPlayer p{};
    p.id = m.id;
    p.isHost = m.isHost;
    copy_cut(p.name, m.name, sizeof p.name);
    callback(&p, user);
  }
  return 0;
}

int SessionServiceProvider::Enumerate(SessionCallback callback, void* user) {
  if (callback == nullptr || link == nullptr) return -1;
  // While a session is open no search is made: the one entry reported is that session, with id 0
  // and no player count.
  if (link->sessionOpen) {
    ServiceProviderSession s{};
    s.inUse = 1;
    copy_cut(s.name, link->open.name, sizeof s.name);
    std::memcpy(s.address, link->open.instance, 16);
    callback(&s, user);
    return 0;
  }
  ClearSessions();
  bool failed = false;
  link->lastFound = session_discover(link->settings, link->application, enumerateTimeoutMs, &failed);
  if (failed) {
    net_debug_print("ERROR:: the sessions could not be looked for\n");
    return -1;
  }
  // The last found is handed over first: any fixed order serves the lobby.
  for (size_t i = link->lastFound.size(); i-- > 0;) {
    // The id remains the index in lastFound although the order is reversed: three sessions are
    // reported with ids 2, 1 and 0.
    sessions[i] = session_entry(link->lastFound[i], static_cast<uint32_t>(i));
    callback(&sessions[i], user);
  }
  return 0;
}

int SessionServiceProvider::ChangeSettings(uint32_t parameter, const void* value) {
  if (value == nullptr) return -1;
  uint32_t ms = 0;
  // Copies four bytes, so the value must point to a full 32-bit number but need not be aligned.
  std::memcpy(&ms, value, sizeof ms);
  switch (parameter) {
    case kSessionEnumerateTimeout: enumerateTimeoutMs = ms; return 0;
    case kSessionJoinPause: joinPauseMs = ms; return 0;
    case kSessionLeavePause: leavePauseMs = ms; return 0;
    default: return -1;
  }
}

int SessionServiceProvider::AllowNewPlayers(uint32_t allow) {
  if (link == nullptr) return -1;
  link->allowNewPlayers = allow != 0;
  return 0;
}

int SessionServiceProvider::ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  return TakeMessage(sender, buffer, size, true);
}

int SessionServiceProvider::PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  return TakeMessage(sender, buffer, size, false);
}

// The service's own notices at the head of the queue are taken out and end this look
// (result 0, size 0); the next look goes on with what follows.
int SessionServiceProvider::TakeMessage(uint32_t* sender, void* buffer, uint32_t* size, bool remove) {
  // *size comes in as the buffer's room and goes out as the message's length, so the room is saved
  // before it is cleared.
  const uint32_t room = *size;
  *size = 0;
  if (link == nullptr) return 0;
  // A look at an empty queue waits on the node for a moment, so that machines sharing
  // few cores (the interface polls in tight loops) still run.
  session_link_pump(link);
  // The first pump does not ask for a wait; only a queue that is still empty costs the short one.
  if (link->queue.empty()) session_link_pump(link, kEmptyLookWaitMs);
  if (link->queue.empty()) return 0;
  QueuedMessage& head = link->queue.front();
  if (head.system) {
    net_debug_print("  KyNETWORK : session system message dropped\n");
    link->queue.pop_front();
    return 0;
  }
  const uint32_t length = static_cast<uint32_t>(head.bytes.size());
  *sender = head.sender;
  *size = length;
  // Reading with a null buffer discards the message: it counts as taken, and only sender and
  // length are reported.
  if (remove && buffer == nullptr) {
    link->queue.pop_front();
    return 1;
  }
  // The message stays queued when it does not fit or when a peek has no buffer. With room 16 and a
  // 40-byte message the result is 0 and *size is 40, which tells the caller how much to provide.
  if (buffer == nullptr || room < length) return 0;
  std::memcpy(buffer, head.bytes.data(), length);
  if (remove) link->queue.pop_front();
  return 1;
}

int SessionServiceProvider::SendMessage(uint32_t receiver, const void* message, uint32_t mode) {
  if (link == nullptr || message == nullptr || mode > kSendGuaranteed) return -1;
  // The length is worked out from the message itself, so it must be completely built before it is
  // sent.
  const uint32_t size = message_size(message);
  if (!session_link_send(link, receiver, message, size, mode == kSendGuaranteed)) {
    net_debug_print("  WARNING network: send to %u failed\n", receiver);
    return -1;
  }
  return 0;
}

// The service's notice that a connection ended (the peer left, crashed or stopped
// answering) takes that member out of the link: a player without a connection is gone.
bool SessionServiceProvider::PeerGone(uint32_t id) const {
  // Outside a session nobody counts as gone, and neither does this machine itself.
  if (link == nullptr || !connected || id == localPlayerId) return false;
  for (const LinkPeer& p : link->peers)
    if (p.inUse && p.member.id == id) return false;
  return true;
}

// The joining and leaving pauses: the service keeps running while the game thread sleeps.
void SessionServiceProvider::PauseServing(uint32_t ms) {
  const uint32_t start = host::clock_ms();
  // A pause of 0 returns without pumping; one of 500 ms pumps at most about 50 times, as each
  // round sleeps 10 ms.
  while (host::clock_ms() - start < ms) {
    session_link_pump(link);
    host::sleep_ms(kPauseStepMs);
  }
}

int SessionServiceInit(const uint8_t* application_guid, const uint8_t* service_guid, void*) {
  return network_install_provider(new SessionServiceProvider, application_guid, service_guid);
}

int SessionServiceEnumerate(SessionServiceFound found, void* context) {
  if (found == nullptr) return -1;
  found(kSessionServiceName, kSessionServiceGuid, context);
  return 0;
}
