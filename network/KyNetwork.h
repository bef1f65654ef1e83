#pragma once
// The network interface the lobby and the game kernel call: free KyNetwork_*
// functions over one current ServiceProvider and the player table whose slot order is
// the game's player numbering. The lock-step exchange and the paged transfer have
// headers of their own. Results are 0 for success and -1 for failure unless a function
// says otherwise.
#include <cstddef>
#include <cstdint>

#include "network/service_provider.h"

inline constexpr int kNetPlayerSlots = 32;
inline constexpr uint32_t kMaxExchangeBytes = 1024;  // maxPlayers x block size

#pragma pack(push, 1)
// One slot of the player table. Sent byte for byte as the player map: a wire format.
struct NetPlayer {
  uint32_t id;        // transport id
  uint32_t active;    // 0/1
  uint32_t received;  // this player's block of the running exchange has arrived
  char name[kNetNameBytes];
};
static_assert(sizeof(NetPlayer) == 44);
static_assert(offsetof(NetPlayer, id) == 0);
static_assert(offsetof(NetPlayer, active) == 4);
static_assert(offsetof(NetPlayer, received) == 8);
static_assert(offsetof(NetPlayer, name) == 12);

// The caller's view of one slot; the interface writes it, the caller reads it.
struct NetPlayerInfo {
  char name[kNetNameBytes];
  int32_t active;
};
static_assert(sizeof(NetPlayerInfo) == 36);
#pragma pack(pop)

// The game's fixed session identifier, the same in every build and on every machine.
extern const uint8_t kApplicationGuid[16];

// Service list order seen by the lobby: 0 serial, 1 modem, 2 datagram, 3 + n the
// n-th service the session transport enumerates.
enum : uint32_t { kServiceSerial = 0, kServiceModem = 1, kServiceDatagram = 2, kServiceSessionFirst = 3 };

using ServiceCallback = void (*)(const char* name, void* user);

int KyNetwork_EnumerateServices(ServiceCallback callback, void* user);
// `link_settings` is the serial or modem link record, null for the others.
int KyNetwork_Init(uint32_t service_index, const uint8_t* application_guid, uint32_t max_players,
                   void* exchange_buffer, uint32_t exchange_block_size, NetPlayerInfo* local_player_info,
                   void* link_settings);
int KyNetwork_Create(const char* session_name, const char* player_name, uint32_t* local_index, void* options);
int KyNetwork_Join(const ServiceProviderSession* session, const char* player_name, uint32_t* local_index,
                   void* options);
int KyNetwork_Stop();
int KyNetwork_EnumerateSessions(SessionCallback callback, void* user);
int KyNetwork_EnumeratePlayers(const ServiceProviderSession* session, PlayerCallback callback, void* user);
int KyNetwork_AllowNewPlayers(uint32_t allow);
int KyNetwork_SetExchangeTimeout(uint32_t seconds);
int KyNetwork_ChangeExchangeBuffer(void* buffer, uint32_t block_size);

int GetCurrentPlayers();
int GetPlayerInfo();
int SendSystemUserMessage(uint32_t receiver, uint8_t sub_type, const void* data, uint32_t length);
int AddPlayerToTable(const ServiceProviderPlayer* player);

// --- For transports -------------------------------------------------------
// A transport's init (GenericSerialInit and the like) hands its new provider here:
// the previous provider is released and deleted, `provider` becomes current and its
// Init is called with the interface's callback record. The result is Init's; on
// failure the provider stays current (KyNetwork_Stop deletes it).
int network_install_provider(ServiceProvider* provider, const uint8_t* application_guid,
                             const uint8_t* service_guid);
// The serial and modem inits call this before network_install_provider: it resets
// the two-player exchange and puts its two callbacks into the record.
void network_enter_two_player_mode();
// The current provider, or null.
ServiceProvider* network_provider();

// --- Read-only views for the kernel, the lobby and tests -----------------------
uint32_t network_max_players();
uint32_t network_local_index();
uint32_t network_local_id();
uint32_t network_host_id();
const NetPlayer* network_player(uint32_t slot);  // null outside 0..maxPlayers-1

struct NetworkState;

// This thread's current record (a default one per thread until another is chosen).
NetworkState& network_state();
void network_select_state(NetworkState* state);  // null: the thread's default

// What KyNetwork_Init does, with a provider made by the caller instead of one
// chosen by service index: the in-memory transport of tests and the runner.
int network_init_with_provider(ServiceProvider* provider, uint32_t max_players, void* exchange_buffer,
                               uint32_t exchange_block_size, NetPlayerInfo* local_player_info);

uint32_t network_now();
