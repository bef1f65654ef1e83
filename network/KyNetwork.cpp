/*
 * Runs game sessions over one exchangeable transport and keeps their state in a per-thread
 * NetworkState record. An init call clears the record and installs a provider, Create or Join
 * starts the session and fills the player table, and Stop deletes the provider and clears the
 * record. While the provider is polled, its callbacks report arrivals, departures and system
 * messages and change that same table. A joiner copies the host's table before it lists players
 * itself, so slots agree on both machines; a two-player link skips the copy and uses fixed ids.
 */
#include "network/KyNetwork.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/clock.h"
#include "network/lockstep_exchange.h"
#include "network/net_debug.h"
#include "network/network_services.h"
#include "network/network_state.h"
#include "network/paged_transfer.h"

const uint8_t kApplicationGuid[16] = {0x3c, 0x9e, 0x51, 0x07, 0xa2, 0x4d, 0x48, 0x1b,
                                      0x8f, 0x66, 0x0d, 0x2e, 0x97, 0x13, 0xc4, 0x5a};

namespace {

// Each thread starts on a record of its own, and network_select_state changes the choice for the
// calling thread alone. A machine's provider must be polled while its record is selected:
// AddMsgCallback writes to the current record, not to the one in its user pointer.
thread_local NetworkState default_state;
thread_local NetworkState* current_state = nullptr;

constexpr uint32_t kJoinMapWaitMs = 10000;

NetworkState* state_of(void* user) { return static_cast<NetworkState*>(user); }

void AddMsgCallback(uint32_t id, const char* name, void* user);
void DeleteMsgCallback(uint32_t id, void* user);
void HostMsgCallback(uint32_t id, void* user);
void SystemUserMsgCallback(uint32_t sender, const uint8_t* data, uint32_t length, void* user);

ServiceProviderCallbacks interface_callbacks() {
  return {AddMsgCallback,          DeleteMsgCallback,
          HostMsgCallback,         nullptr,
          UserDataMsgCallback,     RequestExchangeDataMsgCallback,
          RequestCompositeExchangeDataMsgCallback,
          UnidirectionalMsgCallback, SystemUserMsgCallback,
          nullptr};
}

void cut_name(char* out, const char* name) {
  // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
  // With 32-byte names, a 40-character name keeps its first 31.
  std::strncpy(out, name != nullptr ? name : "", kNetNameBytes - 1);
  out[kNetNameBytes - 1] = '\0';
}

// A null name leaves the old one in place, so after a departure the caller can still read who
// left. Without a caller's table, or with a slot past maxPlayers, nothing is written.
void set_info(NetworkState& s, uint32_t slot, const char* name, int32_t active) {
  if (s.localPlayerInfoPtr == nullptr || slot >= s.maxPlayers) return;
  NetPlayerInfo& info = s.localPlayerInfoPtr[slot];
  if (name != nullptr) cut_name(info.name, name);
  info.active = active;
}

void delete_provider(NetworkState& s) {
  if (s.provider == nullptr) return;
  s.provider->Release();
  delete s.provider;
  s.provider = nullptr;
}

// What KyNetwork_Init resets before it makes a transport.
int reset_for_init(NetworkState& s, uint32_t max_players, void* buffer, uint32_t block_size, NetPlayerInfo* info) {
  // The product is taken in 64 bits because 32 players of 0x08000000 bytes would wrap to 0 in 32
  // bits and pass. 32 players of 32 bytes make 1024 and are just allowed. A refusal comes before
  // the record is touched.
  if (max_players == 0 || max_players > kNetPlayerSlots || uint64_t(max_players) * block_size > kMaxExchangeBytes) {
    net_debug_print("ERROR:: KyNetwork_Init: %u players of %u bytes exceed %u\n", max_players, block_size,
                    kMaxExchangeBytes);
    return -1;
  }
  // The provider and the service list must outlive the wipe: the old provider still has to be
  // released, and KyNetwork_Init looks up the chosen service's guid after this call.
  ServiceProvider* keep = s.provider;
  const uint32_t service_count = s.serviceCount;
  uint8_t guids[32][16];
  std::memcpy(guids, s.serviceGuids, sizeof guids);
  std::free(s.compositeBuffer);
  s = NetworkState{};
  s.provider = keep;
  s.serviceCount = service_count;
  std::memcpy(s.serviceGuids, guids, sizeof guids);
  s.callbacks = interface_callbacks();
  s.maxPlayers = max_players;
  s.exchangeBuffer = static_cast<uint8_t*>(buffer);
  s.exchangeBlockSize = block_size;
  s.localPlayerInfoPtr = info;
  if (block_size != 0) {
    s.compositeSize = max_players * block_size;
    s.compositeBuffer = static_cast<uint8_t*>(std::calloc(s.compositeSize, 1));
    if (s.compositeBuffer == nullptr) return -1;
  }
  for (uint32_t i = 0; info != nullptr && i < max_players; ++i) info[i] = NetPlayerInfo{};
  return 0;
}

void AddMsgCallback(uint32_t id, const char* name, void* user) {
  ServiceProviderPlayer p{};
  p.id = id;
  cut_name(p.name, name);
  (void)user;  // the provider calls back on the machine that polls it: the current one
  AddPlayerToTable(&p);
}

void DeleteMsgCallback(uint32_t id, void* user) {
  NetworkState& s = *state_of(user);
  // The slot is only marked inactive. The other players keep theirs, since the slot order is the
  // game's player numbering, and the freed slot can go to a later newcomer.
  for (uint32_t i = 0; i < s.maxPlayers; ++i) {
    if (!s.players[i].active || s.players[i].id != id) continue;
    s.players[i].active = 0;
    set_info(s, i, nullptr, 0);
  }
}

void HostMsgCallback(uint32_t id, void* user) { state_of(user)->hostId = id; }

// One sub-type serves as question and answer: an empty message asks for the table, a filled one
// carries it.
void PlayerMapMsgHandler(NetworkState& s, uint32_t sender, const uint8_t* data, uint32_t length) {
  if (length == 0) {
    SendSystemUserMessage(sender, SU_PLAYER_MAP_MSG, s.players, s.maxPlayers * sizeof(NetPlayer));
    return;
  }
  // A map is taken only while Join waits for one, and only from the id Join asked; otherwise
  // another player could overwrite the table during a game.
  if (!s.expectingPlayerMap || sender != s.playerMapFrom) {
    net_debug_print("  WARNING network: received unexpected SU_PLAYER_MAP_MSG\n");
    return;
  }
  // Both machines must use the same maxPlayers: a map for 4 players is 4 x 44 = 176 bytes, one for
  // 8 is 352. After a wrong length Join goes on waiting.
  if (length != s.maxPlayers * sizeof(NetPlayer)) {
    net_debug_print("  WARNING network: invalid length %u\n", length);
    return;
  }
  std::memcpy(s.players, data, length);
  for (uint32_t i = 0; i < s.maxPlayers; ++i) s.players[i].name[kNetNameBytes - 1] = '\0';
  s.expectingPlayerMap = 0;
}

void SystemUserMsgCallback(uint32_t sender, const uint8_t* data, uint32_t length, void* user) {
  if (data == nullptr || length == 0) return;
  if (data[0] != SU_PLAYER_MAP_MSG) {
    net_debug_print("  WARNING network: illegal sysMsgType %d\n", data[0]);
    return;
  }
  PlayerMapMsgHandler(*state_of(user), sender, data + 1, length - 1);
}

void collect_player(const ServiceProviderPlayer* player, void*) { AddPlayerToTable(player); }

void collect_service(const char* name, const uint8_t* guid, void* context) {
  auto* c = static_cast<std::pair<ServiceCallback, void*>*>(context);
  NetworkState& s = network_state();
  // Stored in the order of enumeration, which is how service index 3 + n finds its guid later.
  // Past 32, a service is still named to the caller but its guid is not kept.
  if (s.serviceCount < 32) std::memcpy(s.serviceGuids[s.serviceCount++], guid, 16);
  char cut[64];
  std::strncpy(cut, name, sizeof cut - 1);
  cut[sizeof cut - 1] = '\0';
  c->first(cut, c->second);
}

// Create and Join end alike: the table filled, the caller told its slot.
int finish_session_start(NetworkState& s, uint32_t* local_index) {
  if (GetCurrentPlayers() != 0) return -1;
  if (local_index != nullptr) *local_index = s.localPlayerIndex;
  return GetPlayerInfo();
}

void set_two_player_ids(NetworkState& s, uint32_t local) {
  s.localPlayerId = s.localPlayerIndex = local;
  s.remotePlayerId = s.remotePlayerIndex = 1 - local;
}

}  // namespace

NetworkState& network_state() { return current_state != nullptr ? *current_state : default_state; }
void network_select_state(NetworkState* state) { current_state = state; }
uint32_t network_now() { return host::clock_ms(); }

ServiceProvider* network_provider() { return network_state().provider; }

int network_install_provider(ServiceProvider* provider, const uint8_t* application_guid, const uint8_t* service_guid) {
  NetworkState& s = network_state();
  if (s.provider != provider) delete_provider(s);
  s.provider = provider;
  if (provider == nullptr) return -1;
  return provider->Init(application_guid, service_guid, &s.callbacks, &s) == 0 ? 0 : -1;
}

// Must follow reset_for_init, which would wipe the mode and restore the ordinary callbacks. The
// remote id and slot cleared here are filled in by Create or Join, where it is known which side
// this machine plays.
void network_enter_two_player_mode() {
  NetworkState& s = network_state();
  std::memset(s.lastMessage, 0, sizeof s.lastMessage);
  std::memset(s.previousMessage, 0, sizeof s.previousMessage);
  s.twoPlayerStart = s.twoPlayerWait = 0;
  s.gapRequestMade = s.resendRequestNoted = 0;
  std::memset(completed_block(s), 0, sizeof s.lastCompositeCopy);
  s.remotePlayerIndex = s.remotePlayerId = 0;
  s.sequenceNumber = 0;
  s.baseWait = kStartBaseWait;
  s.twoPlayerMode = 1;
  s.callbacks.userDataMsgCallback = TwoPlayerCallback;
  s.callbacks.requestExchangeDataMsgCallback = TwoPlayerReqExDataMsgCallback;
}

int network_init_with_provider(ServiceProvider* provider, uint32_t max_players, void* exchange_buffer,
                               uint32_t exchange_block_size, NetPlayerInfo* local_player_info) {
  NetworkState& s = network_state();
  // The provider belongs to this function from the call on, so a refused size deletes it. If its
  // Init fails instead, it stays current until Stop or the next install.
  if (reset_for_init(s, max_players, exchange_buffer, exchange_block_size, local_player_info) != 0) {
    delete provider;
    return -1;
  }
  return network_install_provider(provider, kApplicationGuid, nullptr);
}

int KyNetwork_EnumerateServices(ServiceCallback callback, void* user) {
  if (callback == nullptr) return -1;
  callback("Serial", user);
  callback("Modem", user);
  callback("IPX", user);
  if (kNetworkServices.enumerate_session_services == nullptr) return 0;
  network_state().serviceCount = 0;
  std::pair<ServiceCallback, void*> context{callback, user};
  return kNetworkServices.enumerate_session_services(collect_service, &context) == 0 ? 0 : -1;
}

int KyNetwork_Init(uint32_t service_index, const uint8_t* application_guid, uint32_t max_players,
                   void* exchange_buffer, uint32_t exchange_block_size, NetPlayerInfo* local_player_info,
                   void* link_settings) {
  NetworkState& s = network_state();
  if (reset_for_init(s, max_players, exchange_buffer, exchange_block_size, local_player_info) != 0) return -1;
  ServiceInit init = nullptr;
  const uint8_t* service_guid = nullptr;
  if (service_index == kServiceSerial) init = kNetworkServices.serial;
  else if (service_index == kServiceModem) init = kNetworkServices.modem;
  else if (service_index == kServiceDatagram) init = kNetworkServices.datagram;
  else if (service_index - kServiceSessionFirst < s.serviceCount) {
    // Index 5 picks serviceGuids[2], the third service listed. An index past the list leaves init
    // null and fails below.
    init = kNetworkServices.session;
    service_guid = s.serviceGuids[service_index - kServiceSessionFirst];
  }
  if (init == nullptr) delete_provider(s);  // as a transport's init would have
  if (init == nullptr || init(application_guid, service_guid, link_settings) != 0) {
    net_debug_print("  WARNING network: KyNetwork_Init() failure on service %u\n", service_index);
    return -1;
  }
  return 0;
}

int KyNetwork_Create(const char* session_name, const char* player_name, uint32_t* local_index, void* options) {
  NetworkState& s = network_state();
  if (s.provider == nullptr) return -1;
  if (s.twoPlayerMode) set_two_player_ids(s, 0);
  if (s.provider->Start(session_name, player_name, s.maxPlayers, options) != 0) return -1;
  if (finish_session_start(s, local_index) != 0) return -1;
  return KyNetwork_AllowNewPlayers(1);
}

int KyNetwork_Join(const ServiceProviderSession* session, const char* player_name, uint32_t* local_index,
                   void* options) {
  // The ten seconds for the host's map count from the call: a slow transport start
  // leaves that much less of them.
  const uint32_t started = network_now();
  NetworkState& s = network_state();
  if (s.provider == nullptr) return -1;
  if (s.twoPlayerMode) set_two_player_ids(s, 1);
  s.sequenceNumber = kUnknownSequence;
  if (s.provider->Start(session, player_name, options) != 0) return -1;
  if (!s.twoPlayerMode) {
    // The flag and the sender are set before the request goes out, or a quick reply would be
    // dropped as unexpected. The empty message to id 0 is the request.
    s.playerMapFrom = 0;
    s.expectingPlayerMap = 1;
    SendSystemUserMessage(0, SU_PLAYER_MAP_MSG, nullptr, 0);
    while (s.expectingPlayerMap) {
      s.provider->Receive(kMaskAll);
      // The flag is tested again after Receive, so a map that came in on this poll counts even
      // when the time is already up.
      if (s.expectingPlayerMap && elapsed_since(started) > kJoinMapWaitMs) {
        s.expectingPlayerMap = 0;
        return -1;
      }
    }
  }
  // Players from the map are found by id and keep the host's slots; the listing adds what is
  // missing and marks the host and the local player.
  return finish_session_start(s, local_index);
}

int KyNetwork_Stop() {
  NetworkState& s = network_state();
  if (s.provider == nullptr) return -1;
  int result = s.provider->Release() == 0 ? 0 : -1;
  delete s.provider;
  std::free(s.compositeBuffer);
  // Nothing is carried over, unlike in reset_for_init: a second Stop returns -1, and services must
  // be listed again before a session service can be chosen.
  s = NetworkState{};
  return result;
}

int KyNetwork_EnumerateSessions(SessionCallback callback, void* user) {
  ServiceProvider* p = network_provider();
  return p != nullptr ? p->Enumerate(callback, user) : -1;
}

int KyNetwork_EnumeratePlayers(const ServiceProviderSession* session, PlayerCallback callback, void* user) {
  ServiceProvider* p = network_provider();
  return p != nullptr ? p->Enumerate(session, callback, user) : -1;
}

int KyNetwork_AllowNewPlayers(uint32_t allow) {
  ServiceProvider* p = network_provider();
  return p != nullptr ? p->AllowNewPlayers(allow) : -1;
}

int KyNetwork_SetExchangeTimeout(uint32_t seconds) {
  network_state().fixedTimeout = seconds * 1000;
  return 0;
}

int KyNetwork_ChangeExchangeBuffer(void* buffer, uint32_t block_size) {
  NetworkState& s = network_state();
  if (uint64_t(s.maxPlayers) * block_size > kMaxExchangeBytes) return -1;
  s.exchangeBuffer = static_cast<uint8_t*>(buffer);
  s.exchangeBlockSize = block_size;
  const uint32_t needed = s.maxPlayers * block_size;
  // The composite buffer only grows: with 8 players, going from 16 to 32 bytes replaces 128 bytes
  // by 256, and going back to 16 keeps the 256.
  if (s.compositeBuffer != nullptr && s.compositeSize >= needed) return 0;
  uint8_t* bigger = static_cast<uint8_t*>(std::calloc(needed > 0 ? needed : 1, 1));
  if (bigger == nullptr) return -1;
  if (s.compositeBuffer != nullptr) std::memcpy(bigger, s.compositeBuffer, s.compositeSize);
  std::free(s.compositeBuffer);
  s.compositeBuffer = bigger;
  s.compositeSize = needed;
  return 0;
}

int GetCurrentPlayers() {
  NetworkState& s = network_state();
  if (s.provider == nullptr) return -1;
  // maxPlayers is no valid slot and stands for not found. AddPlayerToTable overwrites it when the
  // provider lists the local player; a list without one makes this fail.
  s.localPlayerIndex = s.maxPlayers;
  if (s.provider->Enumerate(nullptr, collect_player, nullptr) != 0) return -1;
  return s.localPlayerIndex == s.maxPlayers ? -1 : 0;
}

int GetPlayerInfo() {
  NetworkState& s = network_state();
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    set_info(s, i, s.players[i].active ? s.players[i].name : nullptr, s.players[i].active ? 1 : 0);
  return 0;
}

int SendSystemUserMessage(uint32_t receiver, uint8_t sub_type, const void* data, uint32_t length) {
  ServiceProvider* p = network_provider();
  if (p == nullptr || length + 5 > kMaxMessageBytes) return -1;
  uint8_t message[kMaxMessageBytes];
  // The stub takes bytes 0 to 3, and its length counts the sub-type: a map of 4 players is 176
  // bytes of data, a length of 177 and 181 bytes in all.
  ServiceProvider::EncodeMessageStub(message, length + 1, kMsgSystemUser, 0);
  message[4] = sub_type;
  if (length > 0) std::memcpy(message + 5, data, length);
  return p->Send(receiver, message);
}

// The slot a newcomer takes. Elsewhere the host fills its table in the order players
// arrive and the others copy the host's map. A two-player link has no map: the host is
// id 0 and the joiner id 1 on both machines, and the host may read the joiner's
// add-player message (waiting in its port since the joiner chose to join, or since the
// modem answered its call) before it lists itself; a first free slot would then give
// the joiner slot 0 and the host slot 1, while the joiner also takes slot 1.
namespace {
int free_slot_for(const NetworkState& s, uint32_t id) {
  // The id is the slot, so a taken one or an id past the table gives -1 instead of another slot.
  if (s.twoPlayerMode) return id < s.maxPlayers && !s.players[id].active ? int(id) : -1;
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    if (!s.players[i].active) return int(i);
  return -1;
}
}  // namespace

int AddPlayerToTable(const ServiceProviderPlayer* player) {
  NetworkState& s = network_state();
  int slot = -1;
  // Only active slots are compared, because a departed player's id stays in its slot.
  for (uint32_t i = 0; i < s.maxPlayers; ++i)
    if (s.players[i].active && s.players[i].id == player->id) slot = int(i);
  if (slot < 0) {
    slot = free_slot_for(s, player->id);
    if (slot < 0) return -1;
    NetPlayer& p = s.players[slot];
    p.id = player->id;
    p.active = 1;
    cut_name(p.name, player->name);
    set_info(s, uint32_t(slot), p.name, 1);
  }
  // Done for known players too: after Join has copied the host's map, this is what finds the local
  // slot.
  if (player->isHost) s.hostId = player->id;
  if (player->isLocal) {
    s.localPlayerId = player->id;
    s.localPlayerIndex = uint32_t(slot);
  }
  return 0;
}

uint32_t network_max_players() { return network_state().maxPlayers; }
uint32_t network_local_index() { return network_state().localPlayerIndex; }
uint32_t network_local_id() { return network_state().localPlayerId; }
uint32_t network_host_id() { return network_state().hostId; }
const NetPlayer* network_player(uint32_t slot) {
  NetworkState& s = network_state();
  return slot < s.maxPlayers ? &s.players[slot] : nullptr;
}
