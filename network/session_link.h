#pragma once
// The shared session service object of the session transport: one node of the host's
// session service, the session it has open, the members it knows and the messages
// waiting for the provider. Providers share it until the last Release, so a provider
// made while a session is open goes on in that session.
//
// Every member of a session holds a connection to every other (the host gives ids and
// tells a joiner who is there; the joiner then connects to each), so the session goes
// on when its host leaves. Each packet begins with a kind byte (PacketKind).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/session_service.h"
#include "network/service_provider.h"
#include "network/session_settings.h"

inline constexpr uint32_t kNewPlayerWord = 0xFFFFFFFFu;  // connect word of a joiner
inline constexpr uint32_t kMaxQueuedMessages = 1024;
inline constexpr uint32_t kJoinAnswerMs = 10000;
// Connections on their way to membership that one address may hold at once: joiners the
// host has not heard the name of, and connections to a member under ids the host has not
// announced. Each joiner holds one for a moment, so the three joiners of a game of four
// behind one address (a router, or one machine) may come at once; a stranger gets no more
// of a node's connections, which stay for players from elsewhere. None of them holds a
// place in the session: a place is taken by a name.
inline constexpr uint32_t kJoiningPerAddress = 3;
// The connections one address may hold on a node of a session of `max_players`, a
// handshake that was never answered too: every other player behind that one address, and
// one more on its way.
inline uint32_t connections_per_address(uint32_t max_players) {
  return std::clamp<uint32_t>(max_players, 2, kMaxProviderPlayers);
}

enum PacketKind : uint8_t {
  kPacketMessage = 0,  // a whole message of the network interface follows
  kPacketHello = 1,    // joiner to host: name[32]
  kPacketWelcome = 2,  // host to joiner: its id, then the members (SessionMember wire form)
  kPacketRefused = 3,  // host to joiner: no room, new players not allowed, or its address has
                       // too many joining
  kPacketAnnounce = 4, // host to members: a joiner it welcomed (SessionMember wire form)
};

struct SessionMember {
  uint32_t id = 0;
  uint32_t isHost = 0;
  host::SessionAddress address;  // where its node listens (0.0.0.0: where the joiner connected)
  char name[kNetNameBytes] = {};
};

// One discovery answer: the session and who is in it.
struct FoundSession {
  uint8_t instance[16] = {};
  char name[kNetNameBytes] = {};
  host::SessionAddress address;  // the host's node
  uint32_t players = 0;
  uint32_t maxPlayers = 0;
  std::vector<SessionMember> members;
};

// A queued entry: a message from a member, or one of the service's own system
// messages (a member connected or left), which the reader drops.
struct QueuedMessage {
  uint32_t sender = 0;
  bool system = false;
  std::vector<uint8_t> bytes;
};

struct LinkPeer {
  bool inUse = false;
  uint32_t peer = 0;  // the node's connection number
  SessionMember member;
  bool up = false;    // the connection is made
  // Connected with an id the host has not announced (yet): no member, its packets are
  // dropped, and it is let go when no announcement comes within kJoinAnswerMs.
  bool pending = false;
  // The host's joiner that has not said its name yet: it holds no place and no id, is no
  // member (in no welcome, announcement or list, and only its hello is read), and is let
  // go when it has not said it within kJoinAnswerMs.
  bool unnamed = false;
  uint32_t since = 0;  // when it connected, while pending or unnamed
};

struct SessionLink {
  uint32_t references = 0;
  SessionSettings settings;
  host::SessionNode node = host::kNoNode;
  host::ProbeSocket probe = host::kNoProbe;  // the host's discovery socket
  bool sessionOpen = false;
  struct OpenSession {
    char name[kNetNameBytes] = {};
    uint8_t instance[16] = {};
    uint32_t maxPlayers = 0;
  } open;
  uint8_t application[16] = {};
  bool isSessionHost = false;
  bool allowNewPlayers = true;
  uint32_t localId = 0;
  uint32_t nextId = 1;
  char localName[kNetNameBytes] = {};
  std::vector<LinkPeer> peers;
  std::deque<QueuedMessage> queue;
  // While joining: the host's answer.
  bool welcomed = false;
  bool refused = false;
  std::vector<SessionMember> welcomeMembers;
  // Joiners the host announced whose connection to this member has not come yet.
  std::vector<SessionMember> announced;
  // The last session enumeration's finds, so a join finds the host of its entry.
  std::vector<FoundSession> lastFound;
};

// The one shared object of this thread (the interface's state is per thread too):
// made by the first acquire, gone after the last release.
SessionLink* session_link_acquire();
void session_link_release(SessionLink* link);
// Tests that play several machines on one thread give each machine its own shared
// object: the machine (0-3) whose object the next acquire hands out.
inline constexpr int kLinkMachines = 4;
void session_link_select_machine(int machine);

// Takes what the node and the discovery socket have for us, waiting at most `wait_ms`
// for the first event.
void session_link_pump(SessionLink* link, uint32_t wait_ms = 0);
// Opens a session as its host; false when the node or discovery socket cannot be had.
bool session_link_host(SessionLink* link, uint32_t max_players);
// Joins the session of `max_players` whose host node is at `address`, and connects to
// every member; false when refused or not answered in time.
bool session_link_join(SessionLink* link, host::SessionAddress address, uint32_t max_players);
// Leaves the session: every member is told by the node.
void session_link_close(SessionLink* link);
bool session_link_send(SessionLink* link, uint32_t receiver, const void* message, uint32_t size, bool guaranteed);
// Members other than the local one (connections still waiting for the host's word are none).
std::vector<SessionMember> session_link_members(const SessionLink* link);

// A discovery query is padded to the largest answer, and a host answers only a query at
// least as long as its answer: a forged source gains nothing by asking.
inline constexpr uint32_t kDiscoveryQueryBytes = 73 + kMaxProviderPlayers * 43;

// Discovery: asks the broadcast address and every listed host, collects answers for
// `wait_ms`; at most kMaxProviderSessions distinct sessions, in the order found.
// `failed`, when given, tells whether the discovery socket could not be opened.
std::vector<FoundSession> session_discover(const SessionSettings& settings, const uint8_t* application,
                                           uint32_t wait_ms, bool* failed = nullptr);
// Decodes an answer; false for anything malformed. Names come out cut and terminated.
bool decode_discovery_answer(const uint8_t* data, uint32_t size, const uint8_t* application, FoundSession* out);
