// The datagram transport's sessions: hosting and advertising, finding hosts, asking a
// host for its players, admitting a joiner and joining.
#include "network/ipx_discovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "network/IPXServiceProvider.h"
#include "network/KyNetwork.h"
#include "network/ipx_internal.h"

using namespace ipx;

namespace {

void put_be16(uint8_t* out, uint16_t v) {
  out[0] = uint8_t(v >> 8);
  out[1] = uint8_t(v);
}
uint16_t get_be16(const uint8_t* in) { return uint16_t(in[0] << 8 | in[1]); }

}  // namespace

// Host and searcher build this name from the same guid, and a search keeps only hosts whose name
// is equal. The 16 bytes become four hex words without leading zeros: 3c 9e 51 07 gives 7519e3c on
// a little-endian machine. The whole array is copied into packets, so it is cleared first.
void ipx_service_name(const uint8_t* guid, char out[kSapNameBytes]) {
  std::memset(out, 0, kSapNameBytes);
  int n = std::snprintf(out, kSapNameBytes, "HV.GI.");
  for (int w = 0; w < 4; ++w) {
    uint32_t word = 0;
    std::memcpy(&word, guid + 4 * w, 4);
    n += std::snprintf(out + n, size_t(kSapNameBytes - n), "%x.", word);
  }
}

int GenericDatagramInit(const uint8_t* application_guid, const uint8_t* service_guid, void*) {
  // A limit of 0 means no player count has been set, and the provider then gets its own maximum.
  // network_install_provider takes over the new object, even when its Init fails.
  const uint32_t limit = network_max_players();
  auto* provider = new IPXServiceProvider(current_datagram_settings(), limit ? limit : kMaxProviderPlayers);
  return network_install_provider(provider, application_guid, service_guid);
}

// --- Hosting -------------------------------------------------------------------

int IPXServiceProvider::Start(const char* session_name, const char* player_name, uint32_t max_players, void*) {
  if (!initialised) return -1;
  if (connected) Stop();
  const uint32_t most = std::min<uint32_t>(max_players, kMaxSlots);
  if (most == 0) return -1;
  // The table may have more entries than the session allows, so admission is checked against
  // host_info.max_players, not against its size.
  slots.assign(std::max<uint32_t>(most, kIPXMinSlots), IPXSlot{});
  ipx_service_name(guid, service_name);
  if (!OpenDiscoverySocket()) {
    slots.clear();
    return -1;
  }
  mode = kIPXHost;
  own_id = host_id = 0;
  host_address = own;
  Advertise({settings.broadcast_address, kDiscoverySocket});
  last_advert_ms = host::clock_ms();
  host_info = IPXHostInfo{};
  FillHeader(&host_info.header, kTagHostInfo, 0);
  copy_name(host_info.session_name, session_name, kIPXNameBytes);
  host_info.host_id = 0;
  host_info.max_players = uint16_t(most);
  // A new number for each hosting, so that Admit can refuse a request meant for an earlier
  // session.
  host_info.session_number = ++session_counter;
  IPXSlot me{};
  copy_name(me.name, player_name, kIPXNameBytes);
  me.address = own;
  StoreSlot(me);
  std::memset(send_sequence, 0, sizeof send_sequence);
  std::memset(expected_sequence, 0, sizeof expected_sequence);
  RebuildPlayers();
  localPlayerId = 0;
  connected = 1;
  allow_new_players = 1;
  return 0;
}

bool IPXServiceProvider::OpenDiscoverySocket() {
  // A socket that is already open skips the loop and counts as success; otherwise opening is tried
  // up to twice.
  for (int attempt = 0; attempt < 2 && discovery_socket == host::kNoSocket; ++attempt)
    discovery_socket = host::datagram_open({host::kAnyAddress, kDiscoverySocket}, true);
  return discovery_socket != host::kNoSocket;
}

// The response names the game socket and goes out from it, so that a listener can see
// that the address inside is the one it came from.
void IPXServiceProvider::Advertise(host::DatagramAddress to) {
  SapResponse r{};
  put_be16(r.operation, kSapResponseOperation);
  put_be16(r.service_type, kSapServiceType);
  std::memcpy(r.name, service_name, kSapNameBytes);
  std::memcpy(r.network, own.network, 4);
  std::memcpy(r.node, own.node, 6);
  // Copied as stored, without the byte order conversion of the other 16-bit fields; the receiver
  // compares it with the sender's address in the same stored form.
  std::memcpy(r.socket, &own.socket, 2);
  put_be16(r.hops, 1);
  SendToDatagram(&r, sizeof r, to);
}

void IPXServiceProvider::ServeDiscoverySocket() {
  if (discovery_socket == host::kNoSocket || !allow_new_players) return;
  uint8_t buffer[kIPXReceiveBufferBytes];
  uint32_t size = 0;
  host::DatagramAddress from;
  // At most one datagram is read per call. The host's own broadcasts can come back to this socket
  // and are skipped by their sender.
  if (host::datagram_receive(discovery_socket, buffer, sizeof buffer, &size, &from) == host::Received::kDatagram &&
      size >= sizeof(SapQuery) && !(from == own_udp)) {
    const auto* q = reinterpret_cast<const SapQuery*>(buffer);
    const uint16_t type = get_be16(q->service_type);
    if (get_be16(q->operation) == kSapQueryOperation && (type == kSapServiceType || type == kSapAllTypes))
      Advertise(from);
  }
  if (host::clock_ms() - last_advert_ms > kReadvertiseAfter) {
    Advertise({settings.broadcast_address, kDiscoverySocket});
    last_advert_ms = host::clock_ms();
  }
}

void IPXServiceProvider::ServeQueryHost(const Datagram& d) {
  if (!allow_new_players) return;
  const IPXHostInfo info = HostInfoImage(kTagHostInfo);
  SendToDatagram(&info, sizeof info, d.from);
}

// Page p holds the used slots after the first 6 x p of them.
void IPXServiceProvider::ServeQueryPlayers(const Datagram& d) {
  const auto* q = reinterpret_cast<const IPXQueryPlayers*>(d.bytes);
  // With 8 players and 6 slots a page, pages 0 and 1 are served and page 2 is not, as 12 >= 8. The
  // 64-bit product keeps a huge page number from wrapping into range.
  if (uint64_t(q->page) * kIPXSlotsPerPage >= host_info.max_players) return;
  IPXHostPlayers p{};
  p.info = HostInfoImage(kTagHostPlayers);
  p.info.page = q->page;
  // Used slots are counted, not table positions. With slots 0 to 7 in use except 3, page 0 carries
  // 0, 1, 2, 4, 5, 6 and page 1 carries 7. Entries left over stay zero, and the receiver skips
  // them by their socket of 0.
  uint32_t used = 0, filled = 0;
  for (uint32_t i = 0; i < slots.size() && filled < kIPXSlotsPerPage; ++i) {
    if (!SlotUsed(i)) continue;
    if (used++ >= q->page * kIPXSlotsPerPage) p.slots[filled++] = slots[i];
  }
  SendToDatagram(&p, sizeof p, d.from);
}

// A joiner is admitted into the lowest free slot; a repeated request (its HVNP was
// lost) gets the same slot again, even when that made the session full.
void IPXServiceProvider::Admit(const Datagram& d) {
  const auto* j = reinterpret_cast<const IPXConnectJoin*>(d.bytes);
  const IPXAddress from = ipx_address(d.from);
  if (!same_address(j->address, from)) return;  // it claims an address it is not at
  uint32_t id = 0;
  while (id < slots.size() && !(SlotUsed(id) && same_address(slots[id].address, from))) ++id;
  const bool repeated = id < slots.size();
  if (!repeated) {
    // No reason is sent back. The joiner repeats its request, so one that came while another
    // admission was being announced can succeed a little later.
    if (session_send_running || !allow_new_players || j->session_number != host_info.session_number) return;
    if (UsedSlotCount() >= host_info.max_players) return;  // full
    // Slot 0 is the host's. With 0, 1 and 3 taken and max_players 4, the newcomer gets 2.
    id = 1;
    while (id < host_info.max_players && SlotUsed(id)) ++id;
    if (id >= host_info.max_players) return;
    IPXSlot record{};
    record.id = id;
    copy_name(record.name, j->player_name, kIPXNameBytes);
    record.address = from;
    StoreSlot(record);
    RebuildPlayers();
  }
  IPXNewPlayer np{};
  np.info = HostInfoImage(kTagNewPlayer);
  np.info.header.sender = host_id;
  np.slot = slots[id];
  SendToDatagram(&np, sizeof np, d.from);
  // The announcement below belongs to the first request, so a repeat gets only its answer again.
  if (repeated) return;
  const IPXSlot added = slots[id];
  QueueAddPlayer(added, own_id);
  // Comes last, so the joiner's answer is sent before the announcement to the other players
  // starts.
  SendSessionReliably(kTagSessionAdd, added, kSessionResendEvery, true, OtherUsedSlots(id));
}

// --- Finding sessions --------------------------------------------------------

bool IPXServiceProvider::Await(uint32_t limit, uint32_t every, const std::function<void()>& resend,
                               const std::function<Taken(const Datagram&)>& take) {
  // Two timers run: progress is restarted by each kProgress, so limit is the time allowed per step
  // and not for the whole exchange, while last_sent paces the repeats.
  uint32_t progress = host::clock_ms();
  uint32_t last_sent = progress;
  resend();
  for (;;) {
    Datagram d;
    bool read = false;
    // Everything that has arrived is looked at before the clock, so an answer already waiting is
    // not lost to a late poll.
    while (NextDatagram(&d)) {
      read = true;
      if (!WellFormed(d)) continue;
      const Taken t = take(d);
      if (t == kDone) return true;
      if (t == kGiveUp) return false;
      if (t == kProgress) progress = host::clock_ms();
    }
    const uint32_t now = host::clock_ms();
    // Unsigned subtraction holds when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (now - progress > limit) return false;
    // An interval of 0 means the request is sent once, which JoinAskHost uses.
    if (every != 0 && now - last_sent >= every) {
      resend();
      last_sent = now;
    }
    if (!read) host::datagram_wait(&game_socket, 1, kIdlePollWait);
  }
}

int IPXServiceProvider::Enumerate(SessionCallback callback, void* user) {
  if (!initialised) return -1;
  if (connected) {
    ServiceProviderSession s{};
    s.inUse = 1;
    std::memcpy(s.name, host_info.session_name, kIPXNameBytes);
    std::memcpy(s.address, &host_address, sizeof host_address);
    s.extra = host_info.session_number;
    if (callback) callback(&s, user);
    return 0;
  }
  ClearSessions();
  ipx_service_name(guid, service_name);
  SapQuery q{};
  put_be16(q.operation, kSapQueryOperation);
  put_be16(q.service_type, kSapServiceType);
  // Hosts themselves listen on kDiscoverySocket; this first query goes to the SAP agent's socket.
  SendToDatagram(&q, sizeof q, {settings.broadcast_address, kSapAgentSocket});
  SendToDatagram(&q, sizeof q, {settings.broadcast_address, kDiscoverySocket});
  // The wait is short and a host needs two exchanges to be listed, advertisement and then host
  // info, so it may appear only on a later call.
  host::datagram_wait(&game_socket, 1, kIdlePollWait);
  Datagram d;
  for (int i = 0; i < kIPXReceiveBuffers && NextDatagram(&d); ++i) {
    // Advertisements do not carry the transport's own header, so they are told by size and
    // operation before WellFormed is asked.
    if (d.size >= sizeof(SapResponse) && get_be16(d.bytes) == kSapResponseOperation) ReceiveDiscoveryResponse(d);
    else if (WellFormed(d) && d.is(kTagHostInfo)) RecordSession(d);
  }
  ForgetSilentSessions();
  for (uint32_t i = 0; i < kIPXMaxSessions; ++i) {
    const IPXSessionEntry& e = session_table[i];
    if (e.host.socket == 0) continue;
    ServiceProviderSession s{};
    // The table index, which Session checks when the lobby hands it back.
    s.id = i;
    s.inUse = 1;
    copy_name(s.name, e.name, kIPXNameBytes);
    std::memcpy(s.address, &e.host, sizeof e.host);
    s.extra = e.number;
    if (callback) callback(&s, user);
  }
  return 0;
}

// A host's advertisement is taken only when the address inside is the one it came from.
void IPXServiceProvider::ReceiveDiscoveryResponse(const Datagram& d) {
  const auto* r = reinterpret_cast<const SapResponse*>(d.bytes);
  // memchr makes sure a terminator lies inside the field before strcmp reads it.
  if (get_be16(r->service_type) != kSapServiceType || std::memchr(r->name, 0, kSapNameBytes) == nullptr ||
      std::strcmp(r->name, service_name) != 0)
    return;
  const IPXAddress from = ipx_address(d.from);
  if (std::memcmp(r->network, from.network, 4) != 0 || std::memcmp(r->node, from.node, 6) != 0 ||
      std::memcmp(r->socket, &from.socket, 2) != 0)
    return;
  // An advertisement alone lists nothing, as it has no session name or number. The host is asked
  // for them, and its answer goes to RecordSession.
  IPXQueryHost q{};
  FillHeader(&q.header, kTagQueryHost, 0);
  SendToDatagram(&q, sizeof q, d.from);
}

// Sessions are told apart by their host's node; the table keeps its indexes, which
// the lobby holds as session ids.
void IPXServiceProvider::RecordSession(const Datagram& d) {
  const auto* info = reinterpret_cast<const IPXHostInfo*>(d.bytes);
  const IPXAddress from = ipx_address(d.from);
  int index = -1, free_index = -1;
  for (int i = 0; i < kIPXMaxSessions; ++i) {
    const IPXSessionEntry& e = session_table[i];
    // Matched by node and not by socket, so a host that returns on another socket keeps its index
    // and has its address replaced.
    if (e.host.socket != 0 && std::memcmp(e.host.node, from.node, 6) == 0) index = i;
    if (e.host.socket == 0 && free_index < 0) free_index = i;
  }
  if (index < 0) {
    if (free_index < 0) return;
    index = free_index;
    ++session_count;
  }
  IPXSessionEntry& e = session_table[index];
  e.host = from;
  copy_name(e.name, info->session_name, kIPXNameBytes);
  e.heard_ms = host::clock_ms();
  e.number = info->session_number;
}

void IPXServiceProvider::ForgetSilentSessions() {
  const uint32_t now = host::clock_ms();
  for (IPXSessionEntry& e : session_table) {
    if (e.host.socket == 0 || now - e.heard_ms <= kSessionForgottenAfter) continue;
    // Cleared in place; moving the other entries up would change the ids the lobby holds.
    e = IPXSessionEntry{};
    --session_count;
  }
}

const IPXSessionEntry* IPXServiceProvider::Session(uint32_t index) const {
  return index < kIPXMaxSessions && session_table[index].host.socket != 0 ? &session_table[index] : nullptr;
}

// --- A host's players, without joining --------------------------------------

int IPXServiceProvider::Enumerate(const ServiceProviderSession* session, PlayerCallback callback, void* user) {
  if (!initialised) return -1;
  if (connected) return EnumeratePlayersForSessionRunning(callback, user);
  if (session == nullptr || Session(session->id) == nullptr) return -1;
  IPXSessionEntry& entry = session_table[session->id];
  uint32_t page = 0, pages_asked = 1, reported = 0, count = 0, most = player_limit;
  bool count_known = false;
  IPXQueryPlayers q{};
  FillHeader(&q.header, kTagQueryPlayers, 0);
  copy_name(q.session_name, entry.name, kIPXNameBytes);
  q.session_index = session->id;
  const bool done = Await(kPlayerQueryWait, kJoinResendEvery,
      [&] { q.page = page; SendTo(&q, sizeof q, entry.host); },
      [&](const Datagram& d) -> Taken {
        // Bounds the exchange with a host whose answers never add up to its count: with most at 8,
        // it ends once more than 48 pages have been asked for.
        if (pages_asked > most * kIPXSlotsPerPage) return kGiveUp;
        if (!same_address(ipx_address(d.from), entry.host)) return kIgnored;
        if (d.is(kTagHostInfo)) entry.heard_ms = host::clock_ms();
        if (!d.is(kTagHostPlayers)) return kIgnored;
        const auto* hp = reinterpret_cast<const IPXHostPlayers*>(d.bytes);
        // Repeated requests can bring a page twice; a late copy of an earlier page is ignored.
        if (hp->info.page != page) return kIgnored;
        const uint32_t c = std::min<uint32_t>(hp->info.player_count, player_limit);
        most = std::clamp<uint32_t>(hp->info.max_players, 1, player_limit);
        if (count_known && c != count) page = reported = 0;
        count = c;
        count_known = true;
        for (const IPXSlot& s : hp->slots) {
          if (s.address.socket == 0 || reported >= count) continue;
          ServiceProviderPlayer pl{};
          pl.id = s.id;
          pl.isHost = s.id == hp->info.host_id;
          copy_name(pl.name, s.name, kIPXNameBytes);
          if (callback) callback(&pl, user);
          ++reported;
        }
        if (reported >= count) return kDone;
        q.page = ++page;
        ++pages_asked;
        SendTo(&q, sizeof q, entry.host);
        return kProgress;
      });
  // A host that does not complete the list in time is dropped from the table. Players already
  // passed to the callback are not taken back.
  if (!done) {
    entry = IPXSessionEntry{};
    --session_count;
    return -1;
  }
  entry.heard_ms = host::clock_ms();
  return 0;
}

// --- Joining -------------------------------------------------------------------

int IPXServiceProvider::Start(const ServiceProviderSession* session, const char* player_name, void*) {
  if (!initialised || connected || session == nullptr || Session(session->id) == nullptr) return -1;
  // A copy, so the join keeps its target whatever happens to the table meanwhile.
  const IPXSessionEntry entry = session_table[session->id];
  uint32_t count = 0, most = 0;
  if (JoinAskHost(entry, &count, &most) != 0 || count >= most) return -1;
  // Sized before JoinConnect, which checks the ids it is given against slots.size().
  slots.assign(std::max<uint32_t>(most, kIPXMinSlots), IPXSlot{});
  host_address = entry.host;
  // The table the host sent must hold this machine where the host placed it, and the host.
  if (JoinConnect(entry, player_name) != 0 || JoinDownloadPlayers(entry) != 0 || !SlotUsed(own_id) ||
      !same_address(slots[own_id].address, own) || !SlotUsed(host_id) ||
      !same_address(slots[host_id].address, entry.host)) {
    slots.clear();
    ClearPlayers();
    return -1;
  }
  mode = kIPXJoined;
  connected = 1;
  localPlayerId = own_id;
  std::memset(send_sequence, 0, sizeof send_sequence);
  std::memset(expected_sequence, 0, sizeof expected_sequence);
  RebuildPlayers();
  return 0;
}

int IPXServiceProvider::JoinAskHost(const IPXSessionEntry& entry, uint32_t* count, uint32_t* most) {
  IPXQueryHost q{};
  FillHeader(&q.header, kTagQueryHost, 0);
  // The session number must be the one listed, so a host that has since opened another session
  // does not pass for it.
  const bool answered = Await(kJoinHostInfoWait, 0, [&] { SendTo(&q, sizeof q, entry.host); },
      [&](const Datagram& d) -> Taken {
        const auto* info = reinterpret_cast<const IPXHostInfo*>(d.bytes);
        if (!d.is(kTagHostInfo) || !same_address(ipx_address(d.from), entry.host) ||
            info->session_number != entry.number)
          return kIgnored;
        *count = std::min<uint32_t>(info->player_count, player_limit);
        *most = std::min<uint32_t>(info->max_players, player_limit);
        return kDone;
      });
  return answered ? 0 : -1;
}

int IPXServiceProvider::JoinConnect(const IPXSessionEntry& entry, const char* player_name) {
  IPXConnectJoin j{};
  FillHeader(&j.header, kTagConnectJoin, 0);
  j.session_number = entry.number;
  copy_name(j.player_name, player_name, kIPXNameBytes);
  j.address = own;
  const bool admitted = Await(kJoinAdmitWait, kJoinResendEvery, [&] { SendTo(&j, sizeof j, entry.host); },
      [&](const Datagram& d) -> Taken {
        // The admission must name this machine's address, ids inside the table and a slot other
        // than the host's. The fields are read only after the tag test has passed.
        const auto* np = reinterpret_cast<const IPXNewPlayer*>(d.bytes);
        if (!d.is(kTagNewPlayer) || !same_address(ipx_address(d.from), entry.host) ||
            !same_address(np->slot.address, own) || np->slot.id >= slots.size() ||
            np->info.host_id >= slots.size() || np->slot.id == np->info.host_id)
          return kIgnored;
        own_id = np->slot.id;
        host_id = np->info.host_id;
        // The record came in a new-player message, so its tag is put back to the one a host info
        // carries.
        host_info = np->info;
        std::memcpy(host_info.header.tag, kTagHostInfo, 4);
        return kDone;
      });
  return admitted ? 0 : -1;
}

int IPXServiceProvider::JoinDownloadPlayers(const IPXSessionEntry& entry) {
  uint32_t page = 0, pages_asked = 1, count = 0;
  // At least 1, or the bound on pages below would be 0 and the exchange would be given up at the
  // first answer.
  const uint32_t most = std::max<uint32_t>(host_info.max_players, 1);
  bool count_known = false;
  IPXQueryPlayers q{};
  FillHeader(&q.header, kTagQueryPlayers, 0);
  copy_name(q.session_name, host_info.session_name, kIPXNameBytes);
  q.host_id = host_id;
  q.own_id = own_id;
  return Await(kJoinDownloadWait, kJoinResendEvery, [&] { q.page = page; SendTo(&q, sizeof q, entry.host); },
      [&](const Datagram& d) -> Taken {
        if (pages_asked > most * kIPXSlotsPerPage) return kGiveUp;
        const auto* hp = reinterpret_cast<const IPXHostPlayers*>(d.bytes);
        if (!d.is(kTagHostPlayers) || !same_address(ipx_address(d.from), entry.host) || hp->info.page != page)
          return kIgnored;
        const uint32_t c = std::min<uint32_t>(hp->info.player_count, player_limit);
        if (count_known && c != count) {  // someone came or left: start again
          std::fill(slots.begin(), slots.end(), IPXSlot{});
          page = 0;
        }
        count = c;
        count_known = true;
        // Each slot is stored with the id the host gave it; empty entries and ids past the table
        // are skipped.
        for (const IPXSlot& s : hp->slots)
          if (s.address.socket != 0 && s.id < slots.size()) StoreSlot(s);
        // Counts filled slots, not received ones, so a page that arrives twice cannot end the
        // download early.
        if (UsedSlotCount() >= count) return kDone;
        q.page = ++page;
        ++pages_asked;
        SendTo(&q, sizeof q, entry.host);
        return kProgress;
      }) ? 0 : -1;
}
