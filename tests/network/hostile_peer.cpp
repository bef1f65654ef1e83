// hostile_peer: a stranger to a running network game, for the process tests of what a
// game must refuse to someone outside it. It speaks the transports' own packets from
// outside any session; what it gets back tells whether the game let it in.
//
//   hostile_peer join udp|session SESSION [--discovery-port P] [--hold S]
//       joins the session by its name as a player's program would, and says what came of
//       it: "not offered", "refused" (over the session service: the host said so), "not
//       answered", or "admitted". Exit 0 when it was not admitted; 1 when it was (it then
//       stays in the session for S seconds without playing, as a stalled player would).
//   hostile_peer crowd SESSION --from A.B.C.D [--discovery-port P] [--hold S]
//       over the session service, from the one address A.B.C.D, for S seconds: keeps as
//       many joiners connected to SESSION's host as it takes, none of which ever says its
//       name (each connected again as soon as it is let go), and every 10 s sends the
//       host 40 connects whose handshakes it never answers. Says "at the door" once it
//       has done both, then what the host let it hold. Exit 0 when it held as many
//       silent joiners at once as one address may, 2 when it never did.
//   hostile_peer member SESSION [--discovery-port P] [--flood S]
//       over the session service: connects to the first member of SESSION that is not its
//       host, claiming an id nobody has, and as that member adds a player "intruder", asks
//       for the player map, asks for the member's own block of every sequence number, and
//       then floods it for S seconds. Prints what came back; exit 0 when nothing did, 1
//       when the member answered as it would answer one of its players.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/session_service.h"
#include "network/KyNetwork.h"
#include "network/session_link.h"
#include "network/session_settings.h"
#include "tests/network/lockstep_machines.h"

namespace {

constexpr uint32_t kSlots = 4;
constexpr uint32_t kStrangerId = 9;  // no session of four players gives it
constexpr uint32_t kFindFor = 6000;
constexpr uint32_t kNetPlayerBytes = 44;
constexpr uint32_t kNetPlayerNameAt = 12;
constexpr uint32_t kFragmentedBytes = 60000;  // far above any packet the transport sends

struct Options {
  std::string mode, transport, session;
  uint32_t discovery_port = 0;
  uint32_t hold_s = 20;
  uint32_t flood_s = 8;
  uint32_t from_ip = 0;  // the address its crowd comes from
};

SessionSettings settings_for(const Options& o) {
  SessionSettings s;
  if (o.discovery_port != 0) s.discovery_port = uint16_t(o.discovery_port);
  return s;
}

// --- A plain join ------------------------------------------------------------------

// After a failed join: whether the host said no. The datagram transport's joiner hears
// nothing else; the session service's knows a refusal from a silence.
bool join_refused(uint32_t service) {
  if (service != kServiceSessionFirst) return true;
  SessionLink* link = session_link_acquire();
  const bool refused = link->refused;
  session_link_release(link);
  return refused;
}

int join(const Options& o) {
  static uint8_t lobby[kSlots * 12];
  static NetPlayerInfo info[kSlots];
  uint32_t service = kServiceDatagram;
  if (o.transport == "session") {
    const SessionSettings s = settings_for(o);
    set_session_settings(&s);
    if (KyNetwork_EnumerateServices([](const char*, void*) {}, nullptr) != 0) return 2;
    service = kServiceSessionFirst;
  }
  if (KyNetwork_Init(service, kApplicationGuid, kSlots, lobby, 12, info, nullptr) != 0) return 2;
  ServiceProviderSession session{};
  uint32_t local = 0;
  if (!lockstep_machines::find_session(o.session, &session, kFindFor, 10)) {
    std::printf("hostile_peer: session %s is not offered\n", o.session.c_str());
  } else if (KyNetwork_Join(&session, "stranger", &local, nullptr) != 0) {
    std::printf("hostile_peer: the join was %s\n", join_refused(service) ? "refused" : "not answered");
  } else {
    std::printf("hostile_peer: admitted to %s as slot %u\n", o.session.c_str(), local);
    std::fflush(stdout);
    // A player that joined and never plays: the others wait for its blocks.
    for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < o.hold_s * 1000;) {
      network_provider()->Receive(kMaskAddPlayer | kMaskDeletePlayer);
      host::sleep_ms(5);
    }
    KyNetwork_Stop();
    return 1;
  }
  KyNetwork_Stop();
  return 0;
}

// --- A stranger's connection to a member -------------------------------------------

struct Stranger {
  const host::SessionServiceOps& ops = host::session_service();
  host::SessionNode node = host::kNoNode;
  host::SessionAddress target;
  int32_t peer = -1;
  bool up = false;
  uint32_t connects = 0, drops = 0;
  // What came back.
  uint32_t messages = 0, maps = 0, blocks = 0;
  bool intruder_listed = false;
};

void on_message(Stranger& s, const uint8_t* message, uint32_t size) {
  ++s.messages;
  if (size < kStubBytes) return;
  const uint32_t stub = read_u32le(message);
  if (stub_type(stub) == kMsgUserData && size == lockstep_machines::kBlock) ++s.blocks;
  if (stub_type(stub) != kMsgSystemUser || size != kStubBytes + 1 + kSlots * kNetPlayerBytes) return;
  ++s.maps;
  for (uint32_t i = 0; i < kSlots; ++i) {
    const uint8_t* entry = message + kStubBytes + 1 + i * kNetPlayerBytes;
    if (std::strncmp(reinterpret_cast<const char*>(entry + kNetPlayerNameAt), "intruder", 9) == 0)
      s.intruder_listed = true;
  }
}

// Takes what the node has; reconnects when the member dropped the connection.
void serve(Stranger& s, uint32_t ms) {
  static uint8_t packet[kFragmentedBytes];
  const uint32_t start = host::clock_ms();
  do {
    host::SessionEvent e;
    while (s.ops.service(s.node, 0, &e, packet, sizeof packet) && e.kind != host::SessionEventKind::kNothing) {
      if (e.kind == host::SessionEventKind::kConnect) s.up = true;
      if (e.kind == host::SessionEventKind::kDisconnect) {
        s.up = false;
        ++s.drops;
        s.peer = -1;
      }
      if (e.kind == host::SessionEventKind::kPacket && e.size > 1 && packet[0] == kPacketMessage)
        on_message(s, packet + 1, e.size - 1);
    }
    if (s.peer < 0) {
      s.peer = s.ops.connect(s.node, s.target, kStrangerId);
      ++s.connects;
    }
    if (ms > 0) host::sleep_ms(1);
  } while (host::clock_ms() - start < ms);
}

bool send_message(Stranger& s, const uint8_t* message, uint32_t size, bool reliable) {
  if (!s.up || s.peer < 0) return false;
  uint8_t packet[1 + kMaxMessageBytes];
  packet[0] = kPacketMessage;
  std::memcpy(packet + 1, message, size);
  return s.ops.send(s.node, uint32_t(s.peer), packet, size + 1, reliable);
}

bool find_member(const Options& o, host::SessionAddress* out) {
  const SessionSettings settings = settings_for(o);
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < kFindFor;) {
    for (const FoundSession& f : session_discover(settings, kApplicationGuid, 300)) {
      if (std::string(f.name) != o.session) continue;
      for (const SessionMember& m : f.members) {
        if (m.isHost) continue;
        *out = m.address;
        if (out->ip == 0) out->ip = f.address.ip;
        return true;
      }
    }
  }
  return false;
}

void add_intruder_and_ask_for_the_map(Stranger& s) {
  uint8_t add[64];
  const uint32_t size = ServiceProvider::BuildAddPlayerMessage(add, kStrangerId, "intruder");
  send_message(s, add, size, true);
  uint8_t ask[kStubBytes + 1] = {};
  ServiceProvider::EncodeMessageStub(ask, 1, kMsgSystemUser, 0);
  send_message(s, ask, sizeof ask, true);
  serve(s, 1500);
}

// Asks for the member's block of every sequence number: a player answers the one of
// the exchange it is in.
void ask_for_blocks(Stranger& s) {
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < 2000;) {
    for (uint32_t sequence = 0; sequence <= kUnknownSequence; ++sequence) {
      uint8_t request[8];
      ServiceProvider::BuildRequestExchangeMessage(request, kStrangerId, sequence);
      send_message(s, request, sizeof request, false);
    }
    serve(s, 20);
  }
}

// Full-size messages both ways, and packets far larger than any message, as fast as the
// node takes them.
void flood(Stranger& s, uint32_t seconds, uint64_t* sent) {
  std::vector<uint8_t> big(kFragmentedBytes, 0x5A);
  big[0] = kPacketMessage;
  uint8_t message[kMaxMessageBytes];
  std::memset(message, 0xA5, sizeof message);
  ServiceProvider::EncodeMessageStub(message, kMaxMessageBytes - kStubBytes, kMsgUserData, 0);
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < seconds * 1000;) {
    for (int i = 0; i < 32; ++i) *sent += send_message(s, message, sizeof message, (i & 1) != 0);
    if (s.up && s.peer >= 0) *sent += s.ops.send(s.node, uint32_t(s.peer), big.data(), uint32_t(big.size()), true);
    serve(s, 0);
  }
}

int member(const Options& o) {
  Stranger s;
  if (!find_member(o, &s.target)) {
    std::printf("hostile_peer: no member of %s besides its host\n", o.session.c_str());
    return 2;
  }
  s.node = s.ops.open({0, 0}, 4, 4);
  if (s.node == host::kNoNode) return 2;
  serve(s, 0);
  for (const uint32_t start = host::clock_ms(); !s.up && host::clock_ms() - start < 5000;) serve(s, 10);
  const bool connected = s.up;
  add_intruder_and_ask_for_the_map(s);
  ask_for_blocks(s);
  uint64_t sent = 0;
  flood(s, o.flood_s, &sent);
  serve(s, 500);
  s.ops.close(s.node);
  std::printf("hostile_peer: connected %d, connects %u, dropped %u; answers %u (player maps %u, intruder listed %d, "
              "blocks %u); flood %llu packets\n",
              connected, s.connects, s.drops, s.messages, s.maps, s.intruder_listed, s.blocks,
              static_cast<unsigned long long>(sent));
  return s.messages == 0 ? 0 : 1;
}

// --- A crowd at the host's door ----------------------------------------------------

constexpr uint32_t kSilentJoiners = 8;       // more than one address may hold
constexpr uint32_t kUnansweredConnects = 40;  // more than a node's connections
constexpr uint32_t kUnansweredEveryMs = 10000;

struct Silent {
  const host::SessionServiceOps& ops = host::session_service();
  host::SessionNode node = host::kNoNode;
  host::SessionAddress door;
  std::vector<int32_t> peers = std::vector<int32_t>(kSilentJoiners, -1);
  std::vector<bool> up = std::vector<bool>(kSilentJoiners, false);
  uint32_t connects = 0, refusals = 0;
};

uint32_t held(const Silent& s) { return uint32_t(std::count(s.up.begin(), s.up.end(), true)); }

// Takes what the node has; connects again whatever the host let go.
void serve_silent(Silent& s, uint32_t ms) {
  static uint8_t packet[kFragmentedBytes];
  const uint32_t start = host::clock_ms();
  do {
    host::SessionEvent e;
    while (s.ops.service(s.node, 0, &e, packet, sizeof packet) && e.kind != host::SessionEventKind::kNothing) {
      const auto at = std::find(s.peers.begin(), s.peers.end(), int32_t(e.peer));
      if (at == s.peers.end()) continue;
      const size_t i = size_t(at - s.peers.begin());
      if (e.kind == host::SessionEventKind::kConnect) s.up[i] = true;
      if (e.kind == host::SessionEventKind::kPacket && e.size == 1 && packet[0] == kPacketRefused) ++s.refusals;
      if (e.kind == host::SessionEventKind::kDisconnect) s.peers[i] = -1, s.up[i] = false;
    }
    for (int32_t& peer : s.peers) {
      if (peer >= 0) continue;
      peer = s.ops.connect(s.node, s.door, kNewPlayerWord);
      ++s.connects;
    }
    host::sleep_ms(1);
  } while (host::clock_ms() - start < ms);
}

// Connects that the host answers and this side never does: the node is serviced once,
// to send them, and let go without a word when the next are sent.
host::SessionNode send_unanswered(const Options& o, host::SessionAddress door) {
  const host::SessionServiceOps& ops = host::session_service();
  const host::SessionNode node = ops.open({o.from_ip, 0}, kUnansweredConnects, kUnansweredConnects);
  if (node == host::kNoNode) return node;
  for (uint32_t i = 0; i < kUnansweredConnects; ++i) ops.connect(node, door, kNewPlayerWord);
  host::SessionEvent e;
  ops.service(node, 0, &e, nullptr, 0);
  return node;
}

int crowd(const Options& o) {
  FoundSession found;
  bool offered = false;
  for (const uint32_t start = host::clock_ms(); !offered && host::clock_ms() - start < kFindFor;)
    for (const FoundSession& f : session_discover(settings_for(o), kApplicationGuid, 300))
      if (!offered && std::string(f.name) == o.session) found = f, offered = true;
  if (!offered) {
    std::printf("hostile_peer: session %s is not offered\n", o.session.c_str());
    return 2;
  }
  Silent s;
  s.door = found.address;
  s.node = s.ops.open({o.from_ip, 0}, kSilentJoiners, kSilentJoiners);
  if (s.node == host::kNoNode) return 2;
  serve_silent(s, 3000);
  uint32_t most = held(s);
  host::SessionNode unanswered = send_unanswered(o, s.door);
  std::printf("hostile_peer: at the door with %u silent joiners and %u connects never answered\n", held(s),
              kUnansweredConnects);
  std::fflush(stdout);
  uint32_t rounds = 1;
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < o.hold_s * 1000;) {
    serve_silent(s, kUnansweredEveryMs / 10);
    most = std::max(most, held(s));
    if ((host::clock_ms() - start) / kUnansweredEveryMs + 1 > rounds) {
      s.ops.close(unanswered);
      unanswered = send_unanswered(o, s.door);
      ++rounds;
    }
  }
  s.ops.close(unanswered);
  s.ops.close(s.node);
  std::printf("hostile_peer: held at most %u silent joiners at once (connects %u, refused %u); %u rounds of %u "
              "connects never answered\n",
              most, s.connects, s.refusals, rounds, kUnansweredConnects);
  return most >= kJoiningPerAddress ? 0 : 2;
}

int usage() {
  std::fprintf(stderr,
               "usage: hostile_peer join udp|session SESSION [--discovery-port P] [--hold S]\n"
               "       hostile_peer crowd SESSION --from A.B.C.D [--discovery-port P] [--hold S]\n"
               "       hostile_peer member SESSION [--discovery-port P] [--flood S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int at = 1;
  if (argc < 3) return usage();
  o.mode = argv[at++];
  if (o.mode == "join") o.transport = argv[at++];
  if (at >= argc) return usage();
  o.session = argv[at++];
  for (; at + 1 < argc; at += 2) {
    const std::string a = argv[at];
    uint32_t v = 0;
    if (a == "--from" && host::parse_session_ipv4(argv[at + 1], &o.from_ip)) continue;
    if (!lockstep_machines::number(argv[at + 1], &v)) return usage();
    if (a == "--discovery-port" && v < 65536) o.discovery_port = v;
    else if (a == "--hold") o.hold_s = v;
    else if (a == "--flood") o.flood_s = v;
    else return usage();
  }
  if (at != argc) return usage();
  setvbuf(stdout, nullptr, _IOLBF, 0);
  alarm(120);  // never outlives its test
  if (o.mode == "join" && (o.transport == "udp" || o.transport == "session")) return join(o);
  if (o.mode == "member") return member(o);
  if (o.mode == "crowd" && o.from_ip != 0) return crowd(o);
  return usage();
}
