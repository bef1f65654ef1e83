#pragma once
// The datagram transport's wire records: the 16-byte address record, the 56-byte
// player slot record, and every packet by its four-letter tag, with the offsets each
// field has on the wire (asserted below). Integers are little-endian, the host's own
// order, except the discovery records, whose fields are big-endian byte arrays.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the packets are read in place");

inline constexpr uint32_t kIPXNameBytes = 32;
inline constexpr uint32_t kIPXGuidBytes = 16;

#pragma pack(push, 1)
// An address: the socket number is held in network byte order, the way the socket
// layer reads it back. A datagram address maps onto it as network = the IPv4
// address, node = the IPv4 address and the UDP port, socket = the UDP port.
struct IPXAddress {
  uint16_t socket;  // nonzero when the record is in use
  uint8_t unused[4];
  uint8_t network[4];
  uint8_t node[6];
};
static_assert(sizeof(IPXAddress) == 16);
static_assert(offsetof(IPXAddress, network) == 6 && offsetof(IPXAddress, node) == 10);

struct IPXSlot {
  uint32_t id;
  char name[kIPXNameBytes];
  IPXAddress address;
  uint32_t acknowledged;
};
static_assert(sizeof(IPXSlot) == 56);
static_assert(offsetof(IPXSlot, address) == 36 && offsetof(IPXSlot, acknowledged) == 52);

struct IPXSessionEntry {
  IPXAddress host;
  char name[kIPXNameBytes];
  uint32_t heard_ms;
  uint16_t number;
};
static_assert(sizeof(IPXSessionEntry) == 54);

inline constexpr uint32_t kIPXQueueMessageBytes = 534;
struct IPXQueueEntry {
  uint8_t message[kIPXQueueMessageBytes];
  uint16_t full;
  uint32_t sender;
};
static_assert(sizeof(IPXQueueEntry) == 540);

// The first 28 bytes of every packet; data packets and acknowledgements end their
// header at byte 12, where the message begins.
struct IPXHeader {
  char tag[4];
  uint32_t sender;  // the sender's id (0 in discovery packets; the host id in HVNP)
  uint8_t zero[2];
  uint8_t counter;   // the message counter of numbered packets
  uint8_t sequence;  // HVDG: the receiver's send sequence
  uint8_t guid[kIPXGuidBytes];
};
static_assert(sizeof(IPXHeader) == 28);
static_assert(offsetof(IPXHeader, sender) == 4 && offsetof(IPXHeader, counter) == 10 &&
              offsetof(IPXHeader, sequence) == 11 && offsetof(IPXHeader, guid) == 12);

// HVHI, and the image at the head of HVNP and HVHP.
struct IPXHostInfo {
  IPXHeader header;
  char session_name[kIPXNameBytes];
  uint32_t reserved60;
  uint32_t host_id;
  uint16_t player_count;
  uint16_t max_players;
  uint16_t session_number;
  uint32_t page;  // HVHP
  uint8_t reserved78[2];
  uint16_t reserved80;
};
static_assert(sizeof(IPXHostInfo) == 82);
static_assert(offsetof(IPXHostInfo, session_name) == 28 && offsetof(IPXHostInfo, host_id) == 64 &&
              offsetof(IPXHostInfo, player_count) == 68 && offsetof(IPXHostInfo, max_players) == 70 &&
              offsetof(IPXHostInfo, session_number) == 72 && offsetof(IPXHostInfo, page) == 74 &&
              offsetof(IPXHostInfo, reserved80) == 80);

struct IPXQueryHost {  // HVQH
  IPXHeader header;
  uint8_t zero[58];
};
static_assert(sizeof(IPXQueryHost) == 86);

struct IPXConnectJoin {  // HVCJ
  IPXHeader header;
  uint8_t reserved28[48];
  uint16_t session_number;
  uint8_t reserved78[12];
  char player_name[kIPXNameBytes];
  IPXAddress address;  // the address the joiner claims
  uint8_t reserved138[4];
};
static_assert(sizeof(IPXConnectJoin) == 142);
static_assert(offsetof(IPXConnectJoin, session_number) == 76 && offsetof(IPXConnectJoin, player_name) == 90 &&
              offsetof(IPXConnectJoin, address) == 122);

struct IPXNewPlayer {  // HVNP
  IPXHostInfo info;
  IPXSlot slot;
};
static_assert(sizeof(IPXNewPlayer) == 138);

struct IPXQueryPlayers {  // HVQP
  IPXHeader header;
  char session_name[kIPXNameBytes];
  uint32_t session_index;
  uint32_t host_id;
  uint32_t own_id;
  uint8_t reserved72[6];
  uint32_t page;
  uint8_t reserved82[2];
};
static_assert(sizeof(IPXQueryPlayers) == 84);
static_assert(offsetof(IPXQueryPlayers, session_index) == 60 && offsetof(IPXQueryPlayers, host_id) == 64 &&
              offsetof(IPXQueryPlayers, own_id) == 68 && offsetof(IPXQueryPlayers, page) == 78);

inline constexpr uint32_t kIPXSlotsPerPage = 6;
struct IPXHostPlayers {  // HVHP
  IPXHostInfo info;
  IPXSlot slots[kIPXSlotsPerPage];
};
static_assert(sizeof(IPXHostPlayers) == 418);

struct IPXSessionPacket {  // HVSA, HVSD, HVSK
  IPXHeader header;
  IPXSlot slot;
};
static_assert(sizeof(IPXSessionPacket) == 84);
static_assert(offsetof(IPXSessionPacket, slot) == 28);

inline constexpr uint32_t kIPXDataMessageBytes = 530;
struct IPXDataPacket {  // HVDG, HVDN: always sent whole
  char tag[4];
  uint32_t sender;
  uint8_t zero[2];
  uint8_t counter;
  uint8_t sequence;
  uint8_t message[kIPXDataMessageBytes];
};
static_assert(sizeof(IPXDataPacket) == 542);
static_assert(offsetof(IPXDataPacket, message) == 12);

struct IPXDataAck {  // HVDA
  char tag[4];
  uint32_t sender;
  uint8_t zero[2];
  uint8_t counter;
  uint8_t unused;
};
static_assert(sizeof(IPXDataAck) == 12);

// Discovery: a general service query (operation 1) and response (operation 2).
inline constexpr uint32_t kSapNameBytes = 48;
struct SapQuery {
  uint8_t operation[2];
  uint8_t service_type[2];
};
static_assert(sizeof(SapQuery) == 4);

struct SapResponse {
  uint8_t operation[2];
  uint8_t service_type[2];
  char name[kSapNameBytes];
  uint8_t network[4];
  uint8_t node[6];
  uint8_t socket[2];
  uint8_t hops[2];
};
static_assert(sizeof(SapResponse) == 66);
#pragma pack(pop)

inline constexpr uint16_t kSapServiceType = 0x08BE;
inline constexpr uint16_t kSapAllTypes = 0xFFFF;
inline constexpr uint16_t kSapQueryOperation = 1;
inline constexpr uint16_t kSapResponseOperation = 2;
inline constexpr uint16_t kDiscoverySocket = 0x4141;  // where hosts listen for discovery
inline constexpr uint16_t kSapAgentSocket = 0x0452;   // where discovery agents may listen

// Every tag, its size (shorter datagrams are dropped) and whether it carries the
// application GUID at 12.
struct IPXTag {
  char tag[4];
  uint32_t size;
  bool has_guid;
};
inline constexpr IPXTag kIPXTags[] = {
    {{'H', 'V', 'Q', 'H'}, sizeof(IPXQueryHost), true},     {{'H', 'V', 'H', 'I'}, sizeof(IPXHostInfo), true},
    {{'H', 'V', 'C', 'J'}, sizeof(IPXConnectJoin), true},   {{'H', 'V', 'N', 'P'}, sizeof(IPXNewPlayer), true},
    {{'H', 'V', 'Q', 'P'}, sizeof(IPXQueryPlayers), true},  {{'H', 'V', 'H', 'P'}, sizeof(IPXHostPlayers), true},
    {{'H', 'V', 'S', 'A'}, sizeof(IPXSessionPacket), true}, {{'H', 'V', 'S', 'D'}, sizeof(IPXSessionPacket), true},
    {{'H', 'V', 'S', 'K'}, sizeof(IPXSessionPacket), true}, {{'H', 'V', 'D', 'G'}, sizeof(IPXDataPacket), false},
    {{'H', 'V', 'D', 'N'}, sizeof(IPXDataPacket), false},   {{'H', 'V', 'D', 'A'}, sizeof(IPXDataAck), false},
    {{'H', 'V', 'C', 'I'}, sizeof(IPXHeader), true},        {{'H', 'V', 'C', 'L'}, sizeof(IPXHeader), true},
    {{'H', 'V', 'H', 'L'}, sizeof(IPXHeader), true},
};
