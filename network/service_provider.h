#pragma once
// The transport base class: every transport (datagram, serial cable, modem,
// session service, the in-memory one of the tests) derives from ServiceProvider,
// fills its virtual slots and leaves message dispatch to the shared Receive and
// Send here, which hand each message to the interface through a callback record.
// The records below are the shapes every transport reports players and sessions in.
#include <cstddef>
#include <cstdint>

#include "network/message_stub.h"

inline constexpr int kMaxProviderPlayers = 32;
inline constexpr int kMaxProviderSessions = 32;
inline constexpr int kNetNameBytes = 32;  // names hold 31 characters and a NUL

#pragma pack(push, 1)
struct ServiceProviderPlayer {
  uint32_t id;
  uint32_t isLocal;
  uint32_t isHost;
  char name[kNetNameBytes];
};
static_assert(sizeof(ServiceProviderPlayer) == 44);

struct ServiceProviderSession {
  uint32_t id;
  uint32_t inUse;
  char name[kNetNameBytes];
  uint8_t address[16];  // the transport's own address of the session's host
  uint32_t extra;       // the transport's own word (a session number, say)
};
static_assert(sizeof(ServiceProviderSession) == 60);
#pragma pack(pop)

// The ten entries through which Receive and Send hand messages upward. `user` is
// the word given to Init, passed back as the last argument of every entry.
struct ServiceProviderCallbacks {
  void (*addMsgCallback)(uint32_t id, const char* name, void* user);
  void (*deleteMsgCallback)(uint32_t id, void* user);
  void (*hostMsgCallback)(uint32_t new_host_id, void* user);
  void (*userSysMsgCallback)(void* user);  // never called
  // Type 0: the buffer to read the whole message (`length` bytes) into, or null.
  void* (*userDataMsgCallback)(uint32_t sender, uint32_t length, uint32_t sequence, void* user);
  void (*requestExchangeDataMsgCallback)(uint32_t requester, uint32_t sequence, void* user);
  void (*requestCompositeExchangeDataMsgCallback)(uint32_t requester, uint32_t sequence, void* user);
  // Type 7: the buffer to read the whole message into, or null.
  void* (*unidirectionalMsgCallback)(uint32_t sender, uint32_t length, void* user);
  void (*systemUserMsgCallback)(uint32_t sender, const uint8_t* data, uint32_t length, void* user);
  // Type 8: the callee owns `message` (length + 4 bytes, from new[]).
  void (*userSystemMsgCallback)(uint32_t sender, uint8_t* message, void* user);
};

// The record whose entries only trace; a provider uses it until Init gives another.
extern const ServiceProviderCallbacks kNilCallbacks;

using SessionCallback = void (*)(const ServiceProviderSession* session, void* user);
using PlayerCallback = void (*)(const ServiceProviderPlayer* player, void* user);

// Send modes of SendMessage.
inline constexpr uint32_t kSendPlain = 0;
inline constexpr uint32_t kSendGuaranteed = 1;

class ServiceProvider {
 public:
  ServiceProvider() = default;
  ServiceProvider(const ServiceProvider&) = delete;
  ServiceProvider& operator=(const ServiceProvider&) = delete;

  // The virtual slots, in this order.
  virtual ~ServiceProvider();
  // Host a session: 0 or -1.
  virtual int Start(const char* session_name, const char* player_name, uint32_t max_players, void* options) = 0;
  // Join a session found by Enumerate (sessions): 0 or -1.
  virtual int Start(const ServiceProviderSession* session, const char* player_name, void* options) = 0;
  virtual int Stop() = 0;
  // Players of `session`, or of the current session when null.
  virtual int Enumerate(const ServiceProviderSession* session, PlayerCallback callback, void* user) = 0;
  virtual int Enumerate(SessionCallback callback, void* user) = 0;
  // A transport's Init calls ServiceProvider::Init(callbacks, user) first and sets
  // `initialised` when its own set-up succeeded.
  virtual int Init(const uint8_t* application_guid, const uint8_t* service_guid,
                   const ServiceProviderCallbacks* callbacks, void* user) = 0;
  virtual int Release();
  // No operation of the network interface reaches it: the game plays every transport
  // with its defaults. Only the session transport keeps settings (its three pauses),
  // which tests shorten; the others take any id and change nothing.
  virtual int ChangeSettings(uint32_t parameter, const void* value) = 0;
  virtual int AllowNewPlayers(uint32_t allow);
  // Both take the next message into `buffer` (*size bytes of room) and set *size
  // to its whole length and *sender to its sender; Read removes it, Peek leaves it.
  // Result nonzero when a message was copied. When none waits: 0 and *size = 0.
  // When the buffer is too small: 0, *size = the message's length, message kept.
  // ReadMessage with a null buffer removes the next message unread (nonzero when
  // there was one): the way Receive drops a message it cannot take.
  virtual int ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) = 0;
  virtual int PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) = 0;
  // `message` is whole (stub included, message_size bytes). 0 or -1.
  virtual int SendMessage(uint32_t receiver, const void* message, uint32_t mode) = 0;

  // Dispatch: take queued messages of the types in `mask` and hand them to the
  // callbacks. 0, or -1 when not initialised or a read failed.
  int Receive(uint32_t mask);
  // Send mode by type; a message to the local player is dispatched at once.
  int Send(uint32_t receiver, const void* message);
  // Add and delete messages only: to every listed player but the local one and
  // the one the message names.
  int BroadcastSystemMessage(const void* message);
  int LookForSystemMessages() { return Receive(kMaskSystemMessages); }
  int EnumeratePlayersForSessionRunning(PlayerCallback callback, void* user);

  // Message builders; each returns the whole message length. `out` holds at
  // least 40 bytes for an add message and 8 for the others.
  static uint32_t BuildAddPlayerMessage(uint8_t* out, uint32_t id, const char* name);
  static uint32_t BuildDeletePlayerMessage(uint8_t* out, uint32_t id);
  static uint32_t BuildRequestExchangeMessage(uint8_t* out, uint32_t requester, uint32_t sequence);
  static uint32_t BuildRequestCompositeMessage(uint8_t* out, uint32_t requester, uint32_t sequence);
  static void EncodeMessageStub(void* message, uint32_t length, uint32_t type, uint32_t sequence);
  static void DecodeMessageStub(const void* message, uint32_t* length, uint32_t* type, uint32_t* sequence);

  uint32_t LocalPlayerId() const { return localPlayerId; }
  uint32_t PlayerCount() const { return playerCount; }
  const ServiceProviderPlayer* Players() const { return players; }
  bool IsConnected() const { return connected != 0; }
  bool IsInitialised() const { return initialised != 0; }

  // Whether a peer is still there, for the exchange's bounded silence: when anything
  // last came from it (false when nothing ever did), and whether the transport knows it
  // is gone (its connection ended, the line hung up). A transport without such news
  // keeps the answer false.
  bool HeardFrom(uint32_t id, uint32_t* at) const;
  virtual bool PeerGone(uint32_t id) const;

 protected:
  int Init(const ServiceProviderCallbacks* callbacks, void* user);
  int AddPlayer(uint32_t id, const char* name, uint32_t is_local, uint32_t is_host);
  int DeletePlayer(uint32_t id);
  const ServiceProviderPlayer* FindPlayer(uint32_t id) const;
  // The listed session of this id, else a new entry for it in the first free place;
  // null when all 32 places are taken.
  ServiceProviderSession* FindOrAddSession(uint32_t id, const char* session_name);
  // A new entry in the first free place, numbered by that place, with the transport's
  // address of the session as four words; null when all 32 places are taken.
  ServiceProviderSession* AddSession(const char* session_name, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  const ServiceProviderSession* Sessions() const { return sessions; }
  void ClearSessions();
  void ClearPlayers();
  int EnumeratePlayersFromTable(PlayerCallback callback, void* user);
  // Before a delete message's player is removed: when it was host, the listed
  // non-host player with the lowest id becomes host (hostMsgCallback).
  void host_migrate(const uint8_t* delete_message);
  // After host_migrate chose a new host: a transport that keeps its own note of the
  // host follows here.
  virtual void HostChanged(uint32_t new_host);
  // After a delete message took a player out of the list (this machine's own decision
  // included): a transport that keeps its own table follows here.
  virtual void PlayerDeleted(uint32_t id);
  // Something came from this peer now (each message read does this; a transport that
  // knows the sender of raw bytes may say so sooner).
  void NoteHeard(uint32_t sender);

  uint32_t localPlayerId = 0;
  ServiceProviderSession sessions[kMaxProviderSessions] = {};
  uint32_t setupCount = 0;
  uint32_t connected = 0;
  uint32_t playerCount = 0;
  ServiceProviderPlayer players[kMaxProviderPlayers] = {};
  char name[kNetNameBytes] = {};
  const ServiceProviderCallbacks* callbacks = &kNilCallbacks;
  uint32_t initialised = 0;
  void* userWord = nullptr;

 private:
  bool SystemMessageAcceptable(uint32_t sender, uint32_t type, const uint8_t* message, uint32_t length) const;
  void Deliver(uint32_t sender, const uint8_t* message, uint32_t size);
  bool Discard(const char* why, uint32_t size);
  int ReadIntoCallbackBuffer(uint32_t type, uint32_t sender, uint8_t* scratch, uint32_t size);
  int DeliverLocally(const void* message);

  struct Heard {
    uint32_t id = 0;
    uint32_t at = 0;
    bool used = false;
  };
  Heard heard[kMaxProviderPlayers] = {};
};
