/*
 * Runs a session in which the members are linked to one another directly and one of them, the
 * host, hands out ids. Control enters through session_link_pump, which answers discovery queries,
 * drops stalled joins and passes node events to the on_ handlers; these change the peer list and
 * fill the queue that a reader empties elsewhere. A joiner connects, says hello, gets a welcome,
 * then connects to the listed members, who have heard of it through the host's announcement.
 * Joining runs the same pump in a loop until flags set by the handlers tell the outcome. Discovery
 * uses a separate socket, with a fixed layout that make_answer writes and decode_discovery_answer
 * reads.
 */
#include "network/session_link.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "network/net_debug.h"

namespace {

constexpr uint8_t kQueryMagic[4] = {'G', 'S', 'Q', '1'};
constexpr uint8_t kAnswerMagic[4] = {'G', 'S', 'A', '1'};
// Magic, application, instance, node port, player count, player limit, session name, member count,
// in that order: 4 + 16 + 16 + 2 + 1 + 1 + 32 + 1. make_answer and decode_discovery_answer use
// these offsets as plain numbers (20, 36, 38, 39, 40, 72), so a change here must be made in both.
constexpr uint32_t kAnswerHeadBytes = 4 + 16 + 16 + 2 + 1 + 1 + kNetNameBytes + 1;  // 73
// Id at 0, host flag at 4, ip at 5, port at 9, name at 11.
constexpr uint32_t kMemberBytes = 4 + 1 + 4 + 2 + kNetNameBytes;                     // 43
constexpr uint32_t kWelcomeHeadBytes = 1 + 4 + 1;
// The header spells the sizes out as 73 and 43; this stops the build when the layout here changes
// without them.
static_assert(kDiscoveryQueryBytes == kAnswerHeadBytes + kMaxProviderPlayers * kMemberBytes);
constexpr uint32_t kPacketBytes = 1 + kMaxMessageBytes + 64;  // room for the largest packet we read
constexpr uint32_t kPumpEvents = 256;

// One slot for each simulated machine on each thread; a null slot means that no provider holds
// that link now.
thread_local SessionLink* shared[kLinkMachines] = {};
thread_local int selected = 0;

// Copies at most room - 1 bytes and zeroes the rest, so the result is terminated even when the
// input is not: with a room of 32, a name of 40 characters keeps its first 31. The zero fill also
// keeps old memory out of packets that send the whole field.
void copy_cut(char* out, const char* in, size_t room) {
  size_t n = 0;
  while (n + 1 < room && in[n] != '\0') ++n;
  std::memcpy(out, in, n);
  std::memset(out + n, 0, room - n);
}

// Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint8_t* put_member(uint8_t* p, const SessionMember& m) {
  write_u32le(p, m.id);
  p[4] = static_cast<uint8_t>(m.isHost != 0);
  write_u32le(p + 5, m.address.ip);
  put_u16(p + 9, m.address.port);
  std::memcpy(p + 11, m.name, kNetNameBytes);
  // Ends the name on the wire even if the field in memory was filled to its last byte.
  p[11 + kNetNameBytes - 1] = 0;
  return p + kMemberBytes;
}

SessionMember get_member(const uint8_t* p) {
  SessionMember m;
  m.id = read_u32le(p);
  m.isHost = p[4] != 0;
  m.address = {read_u32le(p + 5), get_u16(p + 9)};
  copy_cut(m.name, reinterpret_cast<const char*>(p + 11), kNetNameBytes);  // p holds 32 bytes, cut to 31
  return m;
}

// Finds pending and unnamed connections too, since their events must reach them. The inUse test
// matters because a freed slot has connection number 0 and would match a real connection 0.
LinkPeer* peer_by_connection(SessionLink* link, uint32_t peer) {
  for (LinkPeer& p : link->peers)
    if (p.inUse && p.peer == peer) return &p;
  return nullptr;
}

// The one test for membership. Counting, sending, listing, welcoming and announcing go through it,
// so clearing pending or unnamed is the moment at which a peer joins all of these.
bool is_member(const LinkPeer& p) { return p.inUse && !p.pending && !p.unnamed; }

// Sees members only, so a connection that merely claims an id does not block the real owner of
// that id.
LinkPeer* peer_by_id(SessionLink* link, uint32_t id) {
  for (LinkPeer& p : link->peers)
    if (is_member(p) && p.member.id == id) return &p;
  return nullptr;
}

uint32_t member_count(const SessionLink* link) {
  // Starts at 1 for the local player, who has no entry in peers.
  uint32_t n = 1;
  for (const LinkPeer& p : link->peers) n += is_member(p) ? 1 : 0;
  return n;
}

void queue_entry(SessionLink* link, QueuedMessage entry) {
  // A full queue loses the newest entry and keeps the older ones in order. System entries count
  // against the limit as well.
  if (link->queue.size() >= kMaxQueuedMessages) {
    net_debug_print("  WARNING network: session queue full, message of %u dropped\n", entry.sender);
    return;
  }
  link->queue.push_back(std::move(entry));
}

void queue_system(SessionLink* link) { queue_entry(link, {0, true, {}}); }

// Takes a freed slot before growing the list. Growing may move the vector, so pointers to peers
// obtained earlier must not be used after this call. The pending, unnamed and since fields start
// at their defaults, and the caller sets them right after.
LinkPeer* add_peer(SessionLink* link, uint32_t connection, const SessionMember& member, bool up) {
  for (LinkPeer& p : link->peers) {
    if (!p.inUse) {
      p = {true, connection, member, up};
      return &p;
    }
  }
  link->peers.push_back({true, connection, member, up});
  return &link->peers.back();
}

void send_packet(SessionLink* link, uint32_t connection, const uint8_t* data, uint32_t size) {
  host::session_service().send(link->node, connection, data, size, true);
}

// Connections from this address still on their way to membership.
uint32_t joining_from(const SessionLink* link, host::SessionAddress from) {
  uint32_t n = 0;
  // Compares the ip without the port, because joiners behind one router share the ip but differ in
  // port.
  for (const LinkPeer& p : link->peers) n += p.inUse && (p.pending || p.unnamed) && p.member.address.ip == from.ip;
  return n;
}

void refuse(SessionLink* link, uint32_t connection) {
  const uint8_t refused = kPacketRefused;
  // The reason goes out first, while there is still a connection to carry it.
  send_packet(link, connection, &refused, 1);
  host::session_service().disconnect(link->node, connection);
}

// Whether the host takes one more player now.
bool has_room(const SessionLink* link) {
  // The count includes the host itself: with a limit of 4, the host and two members leave room,
  // the host and three do not.
  return link->isSessionHost && link->allowNewPlayers && member_count(link) < link->open.maxPlayers;
}

// The host: a joiner connected. It becomes a member, with an id and a place, when it has
// said its name: a connection that never says it keeps no player out.
void on_joiner(SessionLink* link, const host::SessionEvent& e) {
  // The new connection is not in the list yet, so with a limit of 3 the fourth one at a time from
  // an address is refused.
  if (!has_room(link) || joining_from(link, e.from) >= kJoiningPerAddress) {
    refuse(link, e.peer);
    return;
  }
  SessionMember m;
  m.address = e.from;
  LinkPeer* p = add_peer(link, e.peer, m, true);
  p->unnamed = true;
  p->since = host::clock_ms();
}

// The joiner the host announced under this id from this address, or null.
const SessionMember* announced_joiner(const SessionLink* link, uint32_t id, host::SessionAddress from) {
  for (const SessionMember& m : link->announced)
    if (m.id == id && m.address == from) return &m;
  return nullptr;
}

void forget_announced(SessionLink* link, uint32_t id) {
  // Safe to call when the id is not listed; it then removes nothing.
  std::erase_if(link->announced, [id](const SessionMember& m) { return m.id == id; });
}

// A connection with an announced id from the announced address becomes a member.
void admit(SessionLink* link, LinkPeer* p) {
  // From here on is_member holds for this peer, so its packets are read and messages can be sent
  // to it.
  p->pending = false;
  forget_announced(link, p->member.id);
  queue_system(link);
}

// A member that joined after us connects to say who it is. Only the host says who is in
// the session: an id it announced, from where the host saw that joiner, is a member;
// any other waits for the host's word and is let go without it. Ids in use, and every
// connection once joining has closed or while its address has as many waiting as it
// may hold, are refused.
void on_member_connect(SessionLink* link, const host::SessionEvent& e) {
  // For this kind of connection the connect word is the caller's member id. The host lets none of
  // these in, because newcomers reach it with kNewPlayerWord instead.
  if (e.data == link->localId || peer_by_id(link, e.data) != nullptr || link->isSessionHost ||
      !link->allowNewPlayers || joining_from(link, e.from) >= kJoiningPerAddress) {
    host::session_service().disconnect(link->node, e.peer);
    return;
  }
  SessionMember m;
  m.id = e.data;
  m.address = e.from;
  LinkPeer* p = add_peer(link, e.peer, m, true);
  p->pending = true;
  p->since = host::clock_ms();
  // The announcement and the connection travel on different links and may arrive in either order.
  // If the announcement came first the peer is admitted here; otherwise on_announce finds it
  // waiting.
  if (announced_joiner(link, m.id, m.address) != nullptr) admit(link, p);
}

// The host's word that a joiner comes: a connection already waiting for it is admitted.
void on_announce(SessionLink* link, LinkPeer* from, const uint8_t* data, uint32_t size) {
  if (!from->member.isHost || link->isSessionHost || size != 1 + kMemberBytes) return;
  const SessionMember m = get_member(data + 1);
  // An id already in use is not announced again, so a late or repeated announcement cannot replace
  // a member.
  if (m.id == link->localId || peer_by_id(link, m.id) != nullptr) return;
  // Removing the old entry first keeps one entry per id, with the address that the host gave last.
  forget_announced(link, m.id);
  link->announced.push_back(m);
  for (LinkPeer& p : link->peers) {
    // Both ip and port must match what the host saw, so another connection that claims the same id
    // stays pending and later times out.
    if (p.inUse && p.pending && p.member.id == m.id && p.member.address == m.address) {
      admit(link, &p);
      return;
    }
  }
}

// Lets go of connections that waited longer than a join may take: for the host's word,
// or (on the host) for the joiner's name.
void drop_stalled_joins(SessionLink* link) {
  for (LinkPeer& p : link->peers) {
    // The limit is exclusive: a wait of exactly 10000 ms still stands, 10001 ms does not. This
    // runs from the pump, so nothing is dropped while no one pumps.
    if (!p.inUse || !(p.pending || p.unnamed) || host::clock_ms() - p.since <= kJoinAnswerMs) continue;
    if (p.pending) net_debug_print("  WARNING network: connection as %u never announced, dropped\n", p.member.id);
    else net_debug_print("  WARNING network: joiner never named, dropped\n");
    host::session_service().disconnect(link->node, p.peer);
    // The slot is emptied, not erased, which keeps this loop valid. No system message is queued,
    // because the peer was never a member.
    p = {};
  }
}

void on_connect(SessionLink* link, const host::SessionEvent& e) {
  // Peers we connect to are listed when the attempt starts, so a known connection number means our
  // own attempt succeeded.
  if (LinkPeer* p = peer_by_connection(link, e.peer)) {  // a connection we made is up
    p->up = true;
    // Only the host needs our name; other members learn it from the host's announcement and our id
    // from the connect word.
    if (p->member.isHost) {
      uint8_t hello[1 + kNetNameBytes] = {kPacketHello};
      std::memcpy(hello + 1, link->localName, kNetNameBytes);
      send_packet(link, e.peer, hello, sizeof hello);
    }
    return;
  }
  if (e.data == kNewPlayerWord) on_joiner(link, e);
  else on_member_connect(link, e);
}

void on_disconnect(SessionLink* link, const host::SessionEvent& e) {
  LinkPeer* p = peer_by_connection(link, e.peer);
  if (p == nullptr) return;
  // Losing the host before its welcome counts as a refusal, so that a join ends at once instead of
  // waiting out its time.
  if (p->member.isHost && !link->welcomed) link->refused = true;
  // Must be read before the slot is cleared, since an empty slot is no member.
  const bool member = is_member(*p);
  *p = {};
  if (member) queue_system(link);
}

void send_welcome(SessionLink* link, LinkPeer* joiner) {
  std::vector<uint8_t> packet(kWelcomeHeadBytes);
  packet[0] = kPacketWelcome;
  write_u32le(&packet[1], joiner->member.id);
  SessionMember self;
  // The host's own address stays at its default; the joiner fills in the address it used to reach
  // the host.
  self.id = link->localId;
  self.isHost = 1;
  std::memcpy(self.name, link->localName, kNetNameBytes);
  std::vector<SessionMember> members{self};
  for (const LinkPeer& p : link->peers)
    if (is_member(p) && &p != joiner) members.push_back(p.member);
  // The joiner itself is left out of the count. For the third player of a session the list holds
  // the host and one member: 6 + 2 * 43 = 92 bytes.
  packet[5] = static_cast<uint8_t>(members.size());
  for (const SessionMember& m : members) {
    packet.resize(packet.size() + kMemberBytes);
    put_member(&packet[packet.size() - kMemberBytes], m);
  }
  send_packet(link, joiner->peer, packet.data(), static_cast<uint32_t>(packet.size()));
}

// The host tells every other member who comes, before the joiner connects to them.
void announce(SessionLink* link, const LinkPeer* joiner) {
  uint8_t packet[1 + kMemberBytes] = {kPacketAnnounce};
  put_member(packet + 1, joiner->member);
  for (const LinkPeer& p : link->peers)
    if (is_member(p) && &p != joiner) send_packet(link, p.peer, packet, sizeof packet);
}

void on_hello(SessionLink* link, LinkPeer* from, const uint8_t* data, uint32_t size) {
  if (!link->isSessionHost || !from->unnamed || size != 1 + kNetNameBytes) return;
  // Unnamed connections hold no place, so there can be more of them than places. With one place
  // left and two unnamed joiners, the first hello takes it and the second is refused here.
  if (!has_room(link)) {  // the places were taken, or joining closed, while it connected
    refuse(link, from->peer);
    *from = {};
    return;
  }
  from->unnamed = false;
  // Ids count up from 1 and are not given out again when a member leaves, so a late message or
  // announcement cannot be taken for a newer player's. The host keeps 0.
  from->member.id = link->nextId++;
  copy_cut(from->member.name, reinterpret_cast<const char*>(data + 1), kNetNameBytes);
  queue_system(link);
  // Sent before the welcome, because the welcome is what makes the joiner start connecting to the
  // others.
  announce(link, from);
  send_welcome(link, from);
}

void on_welcome(SessionLink* link, LinkPeer* from, const uint8_t* data, uint32_t size) {
  // Taken once, and only from the host; a second welcome would change our id in the middle of a
  // session.
  if (!from->member.isHost || link->welcomed || size < kWelcomeHeadBytes) return;
  const uint32_t count = data[5];
  // The size must fit the count exactly, which keeps the reads below inside the packet: a count of
  // 2 needs 92 bytes, no more and no fewer.
  if (count > kMaxProviderPlayers || size != kWelcomeHeadBytes + count * kMemberBytes) return;
  // Only records the answer. session_link_join does the connecting afterwards, outside the event
  // handlers, and uses this id as its connect word.
  link->localId = read_u32le(data + 1);
  link->welcomeMembers.clear();
  for (uint32_t i = 0; i < count; ++i) link->welcomeMembers.push_back(get_member(data + kWelcomeHeadBytes + i * kMemberBytes));
  link->welcomed = true;
}

void on_packet(SessionLink* link, const host::SessionEvent& e, const uint8_t* data) {
  LinkPeer* from = peer_by_connection(link, e.peer);
  // The empty check also guards the reads of data[0] below.
  if (from == nullptr || from->pending || e.truncated || e.size == 0) return;
  if (from->unnamed && data[0] != kPacketHello) return;
  switch (data[0]) {
    case kPacketMessage:
      if (e.size < 1 + kStubBytes) return;  // not even a stub: nothing a reader could drop by its length
      // The sender is taken from the connection's entry, not from the message, so a member cannot
      // speak under another id. The kind byte is cut off.
      queue_entry(link, {from->member.id, false, std::vector<uint8_t>(data + 1, data + e.size)});
      return;
    case kPacketHello: on_hello(link, from, data, e.size); return;
    case kPacketWelcome: on_welcome(link, from, data, e.size); return;
    case kPacketAnnounce: on_announce(link, from, data, e.size); return;
    case kPacketRefused:
      if (from->member.isHost && !link->welcomed) link->refused = true;
      return;
    default: net_debug_print("  WARNING network: session packet of kind %u dropped\n", data[0]);
  }
}

std::vector<uint8_t> make_answer(const SessionLink* link) {
  std::vector<uint8_t> out(kAnswerHeadBytes);
  std::memcpy(&out[0], kAnswerMagic, 4);
  std::memcpy(&out[4], link->application, 16);
  std::memcpy(&out[20], link->open.instance, 16);
  host::SessionAddress here;
  host::session_service().local_address(link->node, &here);
  // Only the port is sent. The asker takes the ip from the sender of the answer, but the answer
  // leaves from the discovery socket, so the node's port has to be told.
  put_u16(&out[36], here.port);
  out[38] = static_cast<uint8_t>(member_count(link));
  out[39] = static_cast<uint8_t>(link->open.maxPlayers);
  std::memcpy(&out[40], link->open.name, kNetNameBytes);
  SessionMember self;
  self.id = link->localId;
  self.isHost = 1;
  std::memcpy(self.name, link->localName, kNetNameBytes);
  std::vector<SessionMember> members{self};
  for (const LinkPeer& p : link->peers)
    if (is_member(p)) members.push_back(p.member);
  out[72] = static_cast<uint8_t>(members.size());
  for (const SessionMember& m : members) {
    out.resize(out.size() + kMemberBytes);
    put_member(&out[out.size() - kMemberBytes], m);
  }
  return out;
}

// Anyone may ask, and a forged source would have the answer sent to someone else: the
// answer is never longer than the query, so asking gains no one more than they send.
void answer_queries(SessionLink* link) {
  uint8_t query[kDiscoveryQueryBytes];
  uint32_t size = 0;
  host::SessionAddress from;
  // Empties the socket on each pump; a query for another application is skipped without an answer.
  while (host::session_service().probe_receive(link->probe, query, sizeof query, &size, &from)) {
    if (size != kDiscoveryQueryBytes || std::memcmp(query, kQueryMagic, 4) != 0 ||
        std::memcmp(query + 4, link->application, 16) != 0)
      continue;
    const std::vector<uint8_t> answer = make_answer(link);
    if (answer.size() > size) continue;
    host::session_service().probe_send(link->probe, answer.data(), static_cast<uint32_t>(answer.size()), from);
  }
}

}  // namespace

SessionLink* session_link_acquire() {
  SessionLink*& link = shared[selected];
  if (link == nullptr) {
    link = new SessionLink;
    // Settings are taken when the link is made; later acquires share them even if the current
    // settings have changed.
    link->settings = current_session_settings();
  }
  ++link->references;
  return link;
}

// Looks through all slots, not just the selected one, so a link can be released after another
// machine was selected. The slots belong to the thread, so the release must come from the thread
// that acquired.
void session_link_release(SessionLink* link) {
  for (SessionLink*& slot : shared) {
    // The order of the tests matters: the count goes down only for the slot that holds this link,
    // and a null link, which would equal an empty slot, is never read.
    if (slot != link || link == nullptr || --link->references > 0) continue;
    session_link_close(link);
    delete link;
    slot = nullptr;
  }
}

void session_link_select_machine(int machine) {
  if (machine >= 0 && machine < kLinkMachines) selected = machine;
}

void session_link_pump(SessionLink* link, uint32_t wait_ms) {
  // Discovery is answered even when no session event is waiting, and before the wait below can
  // delay it.
  if (link->probe != host::kNoProbe && link->isSessionHost) answer_queries(link);
  if (link->node == host::kNoNode) return;
  drop_stalled_joins(link);
  uint8_t packet[kPacketBytes];
  for (uint32_t i = 0; i < kPumpEvents; ++i) {
    host::SessionEvent e;
    // Only the first look may wait; the rest take what is already there. The limit of 256 events
    // lets the caller go on even when packets keep coming.
    if (!host::session_service().service(link->node, i == 0 ? wait_ms : 0, &e, packet, sizeof packet)) return;
    switch (e.kind) {
      case host::SessionEventKind::kNothing: return;
      case host::SessionEventKind::kConnect: on_connect(link, e); break;
      case host::SessionEventKind::kDisconnect: on_disconnect(link, e); break;
      case host::SessionEventKind::kPacket: on_packet(link, e, packet); break;
    }
    if (link->node == host::kNoNode) return;
  }
}

// Expects a link without an open node, since the handle is overwritten. The session name, instance
// and sessionOpen are not set here.
bool session_link_host(SessionLink* link, uint32_t max_players) {
  const SessionSettings& s = link->settings;
  link->node = host::session_service().open({s.bind_address, s.session_port}, kMaxProviderPlayers,
                                            connections_per_address(max_players));
  if (link->node == host::kNoNode) return false;
  link->probe = host::session_service().probe_open({s.bind_address, s.discovery_port}, true);
  if (link->probe == host::kNoProbe) {
    // Closes the node opened just above, so a failed call leaves nothing open.
    session_link_close(link);
    return false;
  }
  link->isSessionHost = true;
  link->localId = 0;
  link->nextId = 1;
  link->open.maxPlayers = std::min<uint32_t>(max_players, kMaxProviderPlayers);
  return true;
}

namespace {

// Pumps until `done` or `wait_ms` passed; sleeps between looks.
template <typename Done>
bool pump_until(SessionLink* link, uint32_t wait_ms, Done done) {
  const uint32_t start = host::clock_ms();
  for (;;) {
    session_link_pump(link);
    // Tested before the time, so an answer that arrives in the last pump still counts.
    if (done()) return true;
    if (host::clock_ms() - start > wait_ms || link->node == host::kNoNode) return false;
    host::sleep_ms(2);
  }
}

// After the welcome: the host's entry gets its id, and every other member a connection.
bool connect_to_members(SessionLink* link, host::SessionAddress host_address) {
  for (const SessionMember& m : link->welcomeMembers) {
    if (m.isHost) {
      LinkPeer* h = peer_by_id(link, kNewPlayerWord);
      if (h == nullptr) return false;
      h->member = m;
      h->member.address = host_address;
      continue;
    }
    // A repeated id, or our own, would make peer_by_id ambiguous, so such a welcome is not
    // followed.
    if (peer_by_id(link, m.id) != nullptr || m.id == link->localId) return false;
    const int32_t c = host::session_service().connect(link->node, m.address, link->localId);
    if (c < 0) return false;
    // Listed as not yet up; on_connect sets the flag when the connection is made, and members_up
    // waits for that.
    add_peer(link, static_cast<uint32_t>(c), m, false);
  }
  return true;
}

// Every member of the welcome is connected; a connection that failed is gone from the list.
bool members_up(SessionLink* link) {
  for (const SessionMember& m : link->welcomeMembers) {
    const LinkPeer* p = peer_by_id(link, m.id);
    // on_disconnect clears the entry of a failed connection, so the id is not found and the join
    // does not succeed without that member.
    if (p == nullptr || !p->up) return false;
  }
  return true;
}

}  // namespace

bool session_link_join(SessionLink* link, host::SessionAddress address, uint32_t max_players) {
  const SessionSettings& s = link->settings;
  link->node = host::session_service().open({s.bind_address, 0}, kMaxProviderPlayers,
                                            connections_per_address(max_players));
  if (link->node == host::kNoNode) return false;
  // Cleared before connecting, so that flags from an earlier attempt cannot end this wait.
  link->welcomed = link->refused = false;
  const int32_t c = host::session_service().connect(link->node, address, kNewPlayerWord);
  if (c < 0) {
    session_link_close(link);
    return false;
  }
  SessionMember h;
  h.id = kNewPlayerWord;  // until the welcome names it
  h.isHost = 1;
  h.address = address;
  add_peer(link, static_cast<uint32_t>(c), h, false);
  // The steps depend on one another: the welcome brings the id and the list, then the connections
  // are started, then awaited. Each wait has its own limit, so a join can take about 20 seconds in
  // all.
  const bool joined = pump_until(link, kJoinAnswerMs, [&] { return link->welcomed || link->refused; }) &&
                      !link->refused && connect_to_members(link, address) &&
                      pump_until(link, kJoinAnswerMs, [&] { return members_up(link); });
  if (!joined) {
    session_link_close(link);
    return false;
  }
  link->isSessionHost = false;
  return true;
}

// Can be called at any stage and more than once, because handles are reset after closing. Unread
// messages are lost. The refused flag, names, application and lastFound stay as they were.
void session_link_close(SessionLink* link) {
  if (link->node != host::kNoNode) host::session_service().close(link->node);
  if (link->probe != host::kNoProbe) host::session_service().probe_close(link->probe);
  link->node = host::kNoNode;
  link->probe = host::kNoProbe;
  link->peers.clear();
  link->queue.clear();
  link->sessionOpen = false;
  link->isSessionHost = false;
  link->welcomed = false;
  link->welcomeMembers.clear();
  link->announced.clear();
}

bool session_link_send(SessionLink* link, uint32_t receiver, const void* message, uint32_t size, bool guaranteed) {
  LinkPeer* p = peer_by_id(link, receiver);
  // The size test keeps the copy inside the packet buffer. The local id has no peer entry, so
  // sending to oneself returns false.
  if (p == nullptr || size > kMaxMessageBytes) return false;
  uint8_t packet[1 + kMaxMessageBytes];
  packet[0] = kPacketMessage;
  std::memcpy(packet + 1, message, size);
  return host::session_service().send(link->node, p->peer, packet, size + 1, guaranteed);
}

std::vector<SessionMember> session_link_members(const SessionLink* link) {
  std::vector<SessionMember> out;
  for (const LinkPeer& p : link->peers)
    if (is_member(p)) out.push_back(p.member);
  return out;
}

bool decode_discovery_answer(const uint8_t* data, uint32_t size, const uint8_t* application, FoundSession* out) {
  // The size comes first, so that the comparisons and the count at 72 read inside the data.
  if (size < kAnswerHeadBytes || std::memcmp(data, kAnswerMagic, 4) != 0 || std::memcmp(data + 4, application, 16) != 0)
    return false;
  const uint32_t count = data[72];
  // The length must match exactly: two members need 73 + 2 * 43 = 159 bytes. Until this has
  // passed, out is left untouched.
  if (count > kMaxProviderPlayers || size != kAnswerHeadBytes + count * kMemberBytes) return false;
  *out = {};
  std::memcpy(out->instance, data + 20, 16);
  // The ip stays unset here, since the packet does not hold it; session_discover adds it from the
  // sender.
  out->address.port = get_u16(data + 36);
  out->players = data[38];
  out->maxPlayers = data[39];
  copy_cut(out->name, reinterpret_cast<const char*>(data + 40), kNetNameBytes);
  for (uint32_t i = 0; i < count; ++i) out->members.push_back(get_member(data + kAnswerHeadBytes + i * kMemberBytes));
  return true;
}

std::vector<FoundSession> session_discover(const SessionSettings& settings, const uint8_t* application,
                                           uint32_t wait_ms, bool* failed) {
  std::vector<FoundSession> found;
  const host::SessionServiceOps& ops = host::session_service();
  const host::ProbeSocket probe = ops.probe_open({settings.bind_address, 0}, false);
  // Lets the caller tell a socket that could not be opened from a search that found nothing, as
  // both return an empty list.
  if (failed != nullptr) *failed = probe == host::kNoProbe;
  if (probe == host::kNoProbe) return found;
  uint8_t query[kDiscoveryQueryBytes] = {};
  std::memcpy(query, kQueryMagic, 4);
  std::memcpy(query + 4, application, 16);
  ops.probe_send(probe, query, sizeof query, {settings.broadcast_address, settings.discovery_port});
  for (int i = 0; i < settings.host_count; ++i) ops.probe_send(probe, query, sizeof query, {settings.hosts[i], settings.discovery_port});
  const uint32_t start = host::clock_ms();
  uint8_t answer[kAnswerHeadBytes + kMaxProviderPlayers * kMemberBytes];
  for (;;) {
    uint32_t size = 0;
    host::SessionAddress from;
    FoundSession s;
    while (ops.probe_receive(probe, answer, sizeof answer, &size, &from)) {
      if (!decode_discovery_answer(answer, size, application, &s)) continue;
      s.address.ip = from.ip;
      // One host may answer both the broadcast and a direct query. The instance decides, not the
      // address, and the first answer is kept.
      const bool known = std::any_of(found.begin(), found.end(),
                                     [&](const FoundSession& f) { return std::memcmp(f.instance, s.instance, 16) == 0; });
      if (!known && found.size() < kMaxProviderSessions) found.push_back(s);
    }
    // The full wait is spent even after answers have come, because there is no telling how many
    // hosts will reply.
    if (host::clock_ms() - start > wait_ms) break;
    host::sleep_ms(5);
  }
  ops.probe_close(probe);
  return found;
}
