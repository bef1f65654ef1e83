#pragma once
// The datagram transport: up to four players over UDP/IPv4 datagrams (host/datagram.h).
// Hosts are found by a broadcast discovery query and a query to the host; the host
// admits joiners into slots (player id = slot number, the host is 0) and tells every
// player; messages travel in data packets, guaranteed ones acknowledged and resent.
// Every packet is checked against the address of the slot it claims to come from.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/datagram.h"
#include "network/datagram_settings.h"
#include "network/ipx_packets.h"
#include "network/service_provider.h"

inline constexpr int kIPXMaxSessions = 32;
inline constexpr int kIPXQueueEntries = 32;
inline constexpr int kIPXReceiveBuffers = 48;
inline constexpr uint32_t kIPXReceiveBufferBytes = 618;
inline constexpr uint32_t kIPXLargestDatagram = 546;
inline constexpr int kIPXMinSlots = 5;

// Times in milliseconds.
inline constexpr uint32_t kSessionForgottenAfter = 7000;
inline constexpr uint32_t kReadvertiseAfter = 40000;
inline constexpr uint32_t kDataResendEvery = 66;
inline constexpr uint32_t kDataGiveUpAfter = 5000;
inline constexpr uint32_t kSessionResendEvery = 500;
inline constexpr uint32_t kSessionGiveUpAfter = 10000;
inline constexpr uint32_t kSilentDropResendEvery = 1000;
inline constexpr uint32_t kJoinHostInfoWait = 2000;
inline constexpr uint32_t kJoinResendEvery = 250;
inline constexpr uint32_t kJoinAdmitWait = 10000;
inline constexpr uint32_t kJoinDownloadWait = 30000;
inline constexpr uint32_t kPlayerQueryWait = 3000;
inline constexpr uint32_t kStopPause = 700;
inline constexpr uint32_t kIdlePollWait = 1;  // when nothing is queued, a poll waits this long at most

enum IPXMode : uint32_t { kIPXNone = 0, kIPXHost = 1, kIPXJoined = 2 };

class IPXServiceProvider : public ServiceProvider {
 public:
  // `player_limit`: the most players the interface holds; counts a peer reports are cut to it.
  IPXServiceProvider(const DatagramSettings& settings, uint32_t player_limit);
  ~IPXServiceProvider() override;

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

  // For tests and the tools: what the provider holds.
  uint32_t Mode() const { return mode; }
  const IPXAddress& OwnAddress() const { return own; }
  host::DatagramAddress OwnDatagramAddress() const { return own_udp; }
  const IPXSlot* Slot(uint32_t id) const;  // null outside the table or when unused
  uint32_t SlotCount() const { return uint32_t(slots.size()); }
  const IPXSessionEntry* Session(uint32_t index) const;  // null when unused
  uint8_t ExpectedSequence(uint32_t id) const { return id < kMaxSlots ? expected_sequence[id] : 0; }

 private:
  static constexpr uint32_t kMaxSlots = 32;

  // A datagram read into one of the receive buffers and found well-formed.
  struct Datagram {
    const uint8_t* bytes;
    uint32_t size;
    host::DatagramAddress from;
    bool is(const char* tag) const;
  };

  // Reading and serving.
  bool NextDatagram(Datagram* d);
  bool WellFormed(const Datagram& d) const;
  int Poll();  // serves every waiting datagram; the number served
  void PollOrWait();
  void WaitThenPoll();
  void Serve(const Datagram& d);
  void ServeDiscoverySocket();
  void ServeQueryHost(const Datagram& d);
  void ServeQueryPlayers(const Datagram& d);
  void Admit(const Datagram& d);
  void ReceiveData(const Datagram& d);
  void ReceiveSessionPacket(const Datagram& d);
  void ReceiveSessionAck(const Datagram& d);
  void ReceiveDataAck(const Datagram& d);
  void Deliver(uint32_t sender, const uint8_t* message);

  // Sending.
  bool SendTo(const void* packet, uint32_t size, const IPXAddress& to);
  bool SendToDatagram(const void* packet, uint32_t size, host::DatagramAddress to);
  void FillHeader(IPXHeader* h, const char* tag, uint32_t sender) const;
  IPXHostInfo HostInfoImage(const char* tag) const;
  int SendMessageToPlayer(uint32_t receiver, const void* message, uint32_t mode);
  int SendSessionReliably(const char* tag, const IPXSlot& record, uint32_t resend_every, bool drop_silent,
                          const std::vector<uint32_t>& targets);
  std::vector<uint32_t> OtherUsedSlots(uint32_t except) const;

  // Discovery.
  void Advertise(host::DatagramAddress to);
  bool OpenDiscoverySocket();
  void ReceiveDiscoveryResponse(const Datagram& d);
  void RecordSession(const Datagram& d);
  void ForgetSilentSessions();

  // Reads datagrams until `take` says the wait is over (kDone) or `limit` ms pass
  // without progress; `resend` runs at once and every `every` ms.
  enum Taken { kIgnored, kProgress, kDone, kGiveUp };
  bool Await(uint32_t limit, uint32_t every, const std::function<void()>& resend,
             const std::function<Taken(const Datagram&)>& take);

  // Joining.
  int JoinAskHost(const IPXSessionEntry& session, uint32_t* count, uint32_t* max);
  int JoinConnect(const IPXSessionEntry& session, const char* player_name);
  int JoinDownloadPlayers(const IPXSessionEntry& session);

  // The slot table and the queue.
  bool SlotUsed(uint32_t id) const;
  bool FromSlot(const Datagram& d, uint32_t id) const;
  void StoreSlot(const IPXSlot& record);
  void ClearSlot(uint32_t id);
  void RebuildPlayers();
  void HostChanged(uint32_t new_host) override;
  void PlayerDeleted(uint32_t id) override;
  uint32_t UsedSlotCount() const;
  void QueueMessage(uint32_t sender, const uint8_t* message, uint32_t size);
  void QueueAddPlayer(const IPXSlot& record, uint32_t sender);
  void QueueDeletePlayer(uint32_t id, uint32_t sender);
  int TakeMessage(uint32_t* sender, void* buffer, uint32_t* size, bool remove);
  DatagramSettings settings;
  uint32_t player_limit;
  host::DatagramSocket game_socket = host::kNoSocket;
  host::DatagramSocket discovery_socket = host::kNoSocket;
  IPXAddress own{};
  host::DatagramAddress own_udp;
  uint8_t guid[kIPXGuidBytes] = {};
  uint32_t mode = kIPXNone;
  uint32_t allow_new_players = 0;

  IPXHostInfo host_info{};  // the host's image; on a joined machine, what the host sent
  uint16_t session_counter = 0;
  uint8_t message_counter = 0;
  std::vector<IPXSlot> slots;
  uint8_t send_sequence[kMaxSlots] = {};
  uint8_t expected_sequence[kMaxSlots] = {};
  uint32_t own_id = 0;
  uint32_t host_id = 0;
  IPXAddress host_address{};

  IPXSessionEntry session_table[kIPXMaxSessions] = {};
  uint32_t session_count = 0;

  std::unique_ptr<IPXQueueEntry[]> queue;
  std::vector<uint64_t> arrival;  // per queue entry: when it was filled
  uint64_t arrivals = 0;
  std::unique_ptr<uint8_t[]> receive_buffers;
  int next_buffer = 0;
  uint32_t empty_reads = 0;  // reads in a row that found the queue empty

  char service_name[kSapNameBytes] = {};
  uint32_t last_advert_ms = 0;

  // Waits in progress.
  bool session_send_running = false;
  uint8_t session_send_counter = 0;
  bool data_ack_waiting = false;
  uint32_t data_ack_receiver = 0;
  uint8_t data_ack_counter = 0;
  bool data_ack_arrived = false;
};

// The address record of a datagram address, and back; the all-ones node goes to the
// broadcast address.
IPXAddress ipx_address(host::DatagramAddress a);
host::DatagramAddress datagram_address(const IPXAddress& a, uint32_t broadcast_ip);
bool same_address(const IPXAddress& a, const IPXAddress& b);

namespace ipx {

// Copies at most `room` bytes of `in` (stopping at its NUL), cut to 31 characters and
// terminated; the rest of `out` is cleared.
void copy_name(char out[kIPXNameBytes], const char* in, size_t room);

}  // namespace ipx
