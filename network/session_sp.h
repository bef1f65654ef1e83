#pragma once
// The transport over the host's session service (ENet): sessions with a name that
// hosts offer and others find and join, players with ids the host gives, guaranteed
// and once-only delivery. The player record rests on the interface's own add and
// delete messages; the service's own notices (a member connected or left) are read
// and dropped. The service object and its open session are shared by every provider
// (network/session_link.h) until the last Release.
#include <cstdint>

#include "network/network_services.h"
#include "network/service_provider.h"

// The service's one entry in KyNetwork_EnumerateServices.
inline constexpr const char* kSessionServiceName = "SESSION";
extern const uint8_t kSessionServiceGuid[16];

// ChangeSettings ids and their defaults, in milliseconds.
enum : uint32_t { kSessionEnumerateTimeout = 0, kSessionJoinPause = 1, kSessionLeavePause = 2 };
inline constexpr uint32_t kDefaultEnumerateMs = 330;
inline constexpr uint32_t kDefaultJoinPauseMs = 500;
inline constexpr uint32_t kDefaultLeavePauseMs = 1000;

inline constexpr const char* kFormalHost = "HOST";
inline constexpr const char* kFormalClient = "CLIENT";
inline constexpr uint32_t kLargestAddPlayerMessage = 40;

struct SessionLink;

class SessionServiceProvider : public ServiceProvider {
 public:
  ~SessionServiceProvider() override;
  int Start(const char* session_name, const char* player_name, uint32_t max_players, void* options) override;
  int Start(const ServiceProviderSession* session, const char* player_name, void* options) override;
  int Stop() override;
  int Enumerate(const ServiceProviderSession* session, PlayerCallback callback, void* user) override;
  int Enumerate(SessionCallback callback, void* user) override;
  int Init(const uint8_t* application_guid, const uint8_t* service_guid, const ServiceProviderCallbacks* callbacks,
           void* user) override;
  int Release() override;
  int ChangeSettings(uint32_t parameter, const void* value) override;
  int AllowNewPlayers(uint32_t allow) override;
  int ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) override;
  int PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) override;
  int SendMessage(uint32_t receiver, const void* message, uint32_t mode) override;
  bool PeerGone(uint32_t id) const override;

  const char* FormalName() const { return formalName; }

 private:
  // The session description.
  struct Description {
    uint8_t instance[16];
    uint8_t application[16];
    uint32_t maxPlayers;
    uint32_t currentPlayers;
  };
  int TakeMessage(uint32_t* sender, void* buffer, uint32_t* size, bool remove);
  void PauseServing(uint32_t ms);

  SessionLink* link = nullptr;  // the shared service object, held from Init to Release
  Description description = {};
  char sessionName[kNetNameBytes] = {};
  char playerName[kNetNameBytes] = {};
  char formalName[kNetNameBytes] = {};
  uint32_t enumerateTimeoutMs = kDefaultEnumerateMs;
  uint32_t joinPauseMs = kDefaultJoinPauseMs;
  uint32_t leavePauseMs = kDefaultLeavePauseMs;
};

int SessionServiceInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);
int SessionServiceEnumerate(SessionServiceFound found, void* context);
