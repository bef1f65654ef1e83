// The datagram transport's set-up, its queue, the poll that serves every packet, and
// data and session messages. Discovery and joining are in ipx_discovery.cpp.
#include "network/IPXServiceProvider.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "network/KyNetwork.h"
#include "network/ipx_internal.h"
#include "network/message_stub.h"

using namespace ipx;

// Moves messages and player changes between a UDP socket and the player interface. Poll reads
// datagrams into a ring of buffers and Serve hands each well-formed one to the handler for its
// tag; handlers check the sender against the slot table, answer, and queue what the reader should
// see, which TakeMessage later hands out. There is no background work here: datagrams are read
// when a caller reads messages, sends reliably or stops, so a reliable send keeps polling while it
// waits for its acknowledgement. Init must open the socket and allocate the buffers first; Release
// stops a connected session before closing the sockets.
IPXAddress ipx_address(host::DatagramAddress a) {
  IPXAddress r{};
  const uint8_t ip[4] = {uint8_t(a.ip >> 24), uint8_t(a.ip >> 16), uint8_t(a.ip >> 8), uint8_t(a.ip)};
  const uint8_t port[2] = {uint8_t(a.port >> 8), uint8_t(a.port)};
  std::memcpy(&r.socket, port, 2);
  std::memcpy(r.network, ip, 4);
  std::memcpy(r.node, ip, 4);
  std::memcpy(r.node + 4, port, 2);
  return r;
}

// Reads the IP from the first four node bytes and the port from the socket field; the network
// field and the last two node bytes are not used. An all-ones node changes the IP alone, so a
// broadcast still goes to the port in the record.
host::DatagramAddress datagram_address(const IPXAddress& a, uint32_t broadcast_ip) {
  uint8_t port[2];
  std::memcpy(port, &a.socket, 2);
  static constexpr uint8_t kAllOnes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const uint32_t ip = std::memcmp(a.node, kAllOnes, 6) == 0
                          ? broadcast_ip
                          : uint32_t(a.node[0]) << 24 | uint32_t(a.node[1]) << 16 | uint32_t(a.node[2]) << 8 | a.node[3];
  return {ip, uint16_t(port[0] << 8 | port[1])};
}

bool same_address(const IPXAddress& a, const IPXAddress& b) {
  return a.socket == b.socket && std::memcmp(a.network, b.network, 4) == 0 && std::memcmp(a.node, b.node, 6) == 0;
}

namespace ipx {

// The length is found before anything is written, and stops one short of the array so that a NUL
// remains. A null `in` gives an empty name. `in` must not overlap `out`, which is cleared before
// the copy.
void copy_name(char out[kIPXNameBytes], const char* in, size_t room) {
  size_t n = 0;
  if (in != nullptr)
    while (n < room && n + 1 < kIPXNameBytes && in[n] != '\0') ++n;
  std::memset(out, 0, kIPXNameBytes);
  if (n > 0) std::memcpy(out, in, n);
}

}  // namespace ipx

// The limit is held between 1 and kMaxSlots, so 0 becomes 1 and 100 becomes 32.
IPXServiceProvider::IPXServiceProvider(const DatagramSettings& s, uint32_t limit)
    : settings(s), player_limit(std::clamp<uint32_t>(limit, 1, kMaxSlots)) {}

// Closes what is still open without telling the other players; leaving a session properly is done
// by Stop. Release sets both handles to kNoSocket, so nothing is closed twice.
IPXServiceProvider::~IPXServiceProvider() {
  if (game_socket != host::kNoSocket) host::datagram_close(game_socket);
  if (discovery_socket != host::kNoSocket) host::datagram_close(discovery_socket);
}

// Reads four bytes unchecked, which holds because NextDatagram drops anything shorter.
bool IPXServiceProvider::Datagram::is(const char* tag) const { return std::memcmp(bytes, tag, 4) == 0; }

// --- Set-up ---------------------------------------------------------------

int IPXServiceProvider::Init(const uint8_t* application_guid, const uint8_t*,
                             const ServiceProviderCallbacks* callback_record, void* user) {
  queue.reset(new IPXQueueEntry[kIPXQueueEntries]());
  arrival.assign(kIPXQueueEntries, 0);
  ServiceProvider::Init(callback_record, user);
  // A socket left open by an earlier Init is kept, and with it the own address. Port 0 lets the
  // system choose a free port, so the real one has to be read back afterwards.
  if (game_socket == host::kNoSocket) game_socket = host::datagram_open({settings.bind_address, 0}, false);
  if (game_socket == host::kNoSocket || !host::datagram_local_address(game_socket, &own_udp)) {
    if (game_socket != host::kNoSocket) host::datagram_close(game_socket);
    game_socket = host::kNoSocket;
    queue.reset();
    return -1;
  }
  own = ipx_address(own_udp);
  receive_buffers.reset(new uint8_t[kIPXReceiveBuffers * kIPXReceiveBufferBytes]());
  if (application_guid != nullptr) std::memcpy(guid, application_guid, kIPXGuidBytes);
  std::memset(session_table, 0, sizeof session_table);
  session_count = 0;
  mode = kIPXNone;
  allow_new_players = 1;
  initialised = 1;
  return 0;
}

int IPXServiceProvider::Release() {
  // Must come before the sockets close and the buffers go: Stop still polls and sends the leave
  // packet through them.
  if (connected) Stop();
  std::memset(session_table, 0, sizeof session_table);
  session_count = 0;
  if (discovery_socket != host::kNoSocket) host::datagram_close(discovery_socket);
  if (game_socket != host::kNoSocket) host::datagram_close(game_socket);
  discovery_socket = game_socket = host::kNoSocket;
  receive_buffers.reset();
  queue.reset();
  return ServiceProvider::Release();
}

int IPXServiceProvider::ChangeSettings(uint32_t, const void*) { return 0; }

int IPXServiceProvider::AllowNewPlayers(uint32_t allow) {
  if (!connected) return -1;
  allow_new_players = allow;
  return 0;
}

int IPXServiceProvider::Stop() {
  if (!initialised) return -1;
  // Goes on serving datagrams for 700 ms, so the other players still get acknowledgements for what
  // they sent. The unsigned difference stays right when the millisecond clock wraps.
  for (const uint32_t start = host::clock_ms(); host::clock_ms() - start < kStopPause;) PollOrWait();
  allow_new_players = 0;
  // The count includes this machine's own slot, so more than one means somebody is left to tell.
  // The result is ignored: the session is torn down whether or not the others acknowledged.
  if (connected && UsedSlotCount() > 1 && SlotUsed(own_id))
    SendSessionReliably(kTagSessionDelete, slots[own_id], kSessionResendEvery, false, OtherUsedSlots(own_id));
  slots.clear();
  mode = kIPXNone;
  // Both directions restart at 0, the value a new session's first guaranteed packet carries.
  std::memset(send_sequence, 0, sizeof send_sequence);
  std::memset(expected_sequence, 0, sizeof expected_sequence);
  connected = 0;
  if (queue) std::memset(queue.get(), 0, sizeof(IPXQueueEntry) * kIPXQueueEntries);
  ClearPlayers();
  return 0;
}

// --- The slot table --------------------------------------------------------

bool IPXServiceProvider::SlotUsed(uint32_t id) const { return id < slots.size() && slots[id].address.socket != 0; }

// The pointer goes into the slot vector, so it must not be kept across Stop, which empties the
// table.
const IPXSlot* IPXServiceProvider::Slot(uint32_t id) const { return SlotUsed(id) ? &slots[id] : nullptr; }

// SlotUsed runs first and rejects an id beyond the table, so an id taken straight from a packet
// can be passed in. Handlers rely on this before they index by sender.
bool IPXServiceProvider::FromSlot(const Datagram& d, uint32_t id) const {
  return SlotUsed(id) && same_address(slots[id].address, ipx_address(d.from));
}

void IPXServiceProvider::StoreSlot(const IPXSlot& record) {
  if (record.id >= slots.size()) return;
  // Has to be tested before the record is written, while a free slot can still be told from a used
  // one. Rewriting a used slot keeps its sequence numbers.
  if (!SlotUsed(record.id)) send_sequence[record.id] = expected_sequence[record.id] = 0;  // a new player
  IPXSlot& s = slots[record.id];
  s = record;
  // Copies the name again to cut and terminate it, since a record from a packet need not hold a
  // NUL.
  copy_name(s.name, record.name, kIPXNameBytes);
  s.acknowledged = 0;
}

// The blank record has a zero socket, which is what marks a slot free. A reliable send waiting on
// this player notices at its next check: a data send fails, a session send stops counting the
// player.
void IPXServiceProvider::ClearSlot(uint32_t id) {
  if (id >= slots.size()) return;
  slots[id] = IPXSlot{};
  send_sequence[id] = expected_sequence[id] = 0;
}

uint32_t IPXServiceProvider::UsedSlotCount() const {
  uint32_t n = 0;
  for (uint32_t i = 0; i < slots.size(); ++i) n += SlotUsed(i);
  return n;
}

// This machine is left out whatever `except` is, so passing own_id simply means everybody else.
std::vector<uint32_t> IPXServiceProvider::OtherUsedSlots(uint32_t except) const {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < slots.size(); ++i)
    if (SlotUsed(i) && i != own_id && i != except) ids.push_back(i);
  return ids;
}

// Derives the whole player list from the slot table, so it has to follow each change to a slot. On
// the host it also refreshes the player count that HostInfoImage copies out.
void IPXServiceProvider::RebuildPlayers() {
  ClearPlayers();
  for (uint32_t i = 0; i < slots.size(); ++i)
    if (SlotUsed(i)) AddPlayer(i, slots[i].name, i == own_id, i == host_id);
  if (mode == kIPXHost) host_info.player_count = uint16_t(UsedSlotCount());
}

// The interface's migration chose the new host (the leaver's slot may already be
// clear): the transport follows it, so that a rebuilt list keeps that host and its
// session packets and deletes are taken.
void IPXServiceProvider::HostChanged(uint32_t new_host) { host_id = new_host; }

// A player the interface removed itself (the exchange gave it up) is out of the slot
// table too: nothing more is sent to it, and leaving does not wait for its answer.
void IPXServiceProvider::PlayerDeleted(uint32_t id) {
  if (id == own_id || !SlotUsed(id)) return;
  ClearSlot(id);
  RebuildPlayers();
}

// --- The incoming queue ----------------------------------------------------

void IPXServiceProvider::QueueMessage(uint32_t sender, const uint8_t* message, uint32_t size) {
  // The size check keeps the copy within a message's room; an oversized message is dropped without
  // a report.
  if (!queue || size > kIPXDataMessageBytes) return;
  for (int i = 0; i < kIPXQueueEntries; ++i) {
    IPXQueueEntry& e = queue[i];
    if (e.full) continue;
    std::memcpy(e.message, message, size);
    e.full = 1;
    e.sender = sender;
    // The stamp grows with each message, so order survives the reuse of entries: if entry 0 is
    // freed and refilled while entry 1 waits with stamp 2, entry 0 gets a higher stamp and is read
    // after it.
    arrival[i] = ++arrivals;
    return;
  }  // all full: dropped
}

// Puts a locally built message in the same queue as received data, so the reader learns of a new
// player in order with the messages around it.
void IPXServiceProvider::QueueAddPlayer(const IPXSlot& record, uint32_t sender) {
  uint8_t message[64];
  const uint32_t size = BuildAddPlayerMessage(message, record.id, record.name);
  QueueMessage(sender, message, size);
}

void IPXServiceProvider::QueueDeletePlayer(uint32_t id, uint32_t sender) {
  uint8_t message[8];
  const uint32_t size = BuildDeletePlayerMessage(message, id);
  QueueMessage(sender, message, size);
}

// Messages leave in the order they arrived: a slot freed early must not let a later
// message overtake an earlier one.
int IPXServiceProvider::TakeMessage(uint32_t* sender, void* buffer, uint32_t* size, bool remove) {
  int oldest = -1;
  for (int i = 0; queue && i < kIPXQueueEntries; ++i)
    if (queue[i].full && (oldest < 0 || arrival[i] < arrival[oldest])) oldest = i;
  // An empty queue gives size 0 and result 0 even if the poll below queues something; the next
  // call finds it. The counter rises only when a poll served nothing, so the first such read
  // returns at once and later ones wait up to 1 ms.
  if (oldest < 0) {
    *size = 0;
    // A caller that finds the queue empty twice running is waiting for something:
    // from then on each call waits on the socket a little instead of spinning.
    if (initialised && Poll() == 0 && empty_reads++ > 0) WaitThenPoll();
    return 0;
  }
  empty_reads = 0;
  IPXQueueEntry& e = queue[oldest];
  const uint32_t length = message_size(e.message);
  // Reading with a null buffer throws the oldest message away without reporting its size.
  if (buffer == nullptr && remove) {
    e.full = 0;
    return 1;
  }
  // A null buffer on a peek, or one too small, returns 0 with the needed size and leaves the
  // message queued. A nonzero size tells this apart from an empty queue.
  if (buffer == nullptr || *size < length) {
    *size = length;
    return 0;
  }
  std::memcpy(buffer, e.message, length);
  *size = length;
  if (sender != nullptr) *sender = e.sender;
  if (remove) e.full = 0;
  return 1;
}

int IPXServiceProvider::ReadMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  return TakeMessage(sender, buffer, size, true);
}

int IPXServiceProvider::PeekMessage(uint32_t* sender, void* buffer, uint32_t* size) {
  return TakeMessage(sender, buffer, size, false);
}

// --- Reading and serving datagrams -----------------------------------------

bool IPXServiceProvider::NextDatagram(Datagram* d) {
  if (game_socket == host::kNoSocket || !receive_buffers) return false;
  // Bad datagrams are skipped within the same call, with a bound so that a run of them cannot hold
  // the caller. The bytes stay in the ring and are overwritten once the reads come round to that
  // buffer again.
  for (int tries = 0; tries < kIPXReceiveBuffers; ++tries) {
    uint8_t* buffer = receive_buffers.get() + next_buffer * kIPXReceiveBufferBytes;
    uint32_t size = 0;
    host::DatagramAddress from;
    const host::Received r = host::datagram_receive(game_socket, buffer, kIPXReceiveBufferBytes, &size, &from);
    if (r == host::Received::kNothing || r == host::Received::kError) return false;
    next_buffer = (next_buffer + 1) % kIPXReceiveBuffers;
    // The buffers hold 618 bytes, more than the 546 allowed, so a slightly oversized datagram
    // arrives whole and is dropped by its size. This limit is also what lets Serve copy into a
    // 546-byte array.
    if (r == host::Received::kTruncated || size > kIPXLargestDatagram || size < 4) continue;
    *d = {buffer, size, from};
    return true;
  }
  return false;
}

// The size is checked before the guid is compared, so the guid is not read past the end of a short
// packet. Extra bytes are accepted; an unknown tag is not.
bool IPXServiceProvider::WellFormed(const Datagram& d) const {
  for (const IPXTag& t : kIPXTags) {
    if (std::memcmp(d.bytes, t.tag, 4) != 0) continue;
    if (d.size < t.size) return false;
    return !t.has_guid || std::memcmp(d.bytes + offsetof(IPXHeader, guid), guid, kIPXGuidBytes) == 0;
  }
  return false;
}

// Serves at most 48 datagrams a call, so steady traffic cannot keep the caller here. Work on the
// discovery socket is not in the returned count.
int IPXServiceProvider::Poll() {
  int served = 0;
  Datagram d;
  while (served < kIPXReceiveBuffers && NextDatagram(&d)) {
    Serve(d);
    ++served;
  }
  if (mode == kIPXHost) ServeDiscoverySocket();
  return served;
}

void IPXServiceProvider::PollOrWait() {
  if (Poll() == 0) WaitThenPoll();
}

void IPXServiceProvider::WaitThenPoll() {
  const host::DatagramSocket sockets[2] = {game_socket, discovery_socket};
  // The discovery socket stands second in the array, so a count of 1 leaves it out of the wait.
  const int count = discovery_socket != host::kNoSocket && mode == kIPXHost ? 2 : 1;
  if (game_socket != host::kNoSocket && host::datagram_wait(sockets, count, kIdlePollWait)) Poll();
}

void IPXServiceProvider::Serve(const Datagram& received) {
  if (mode == kIPXNone || !WellFormed(received)) return;
  // Serving may wait and read further datagrams into the receive buffers: work on a copy.
  uint8_t copy[kIPXLargestDatagram];
  std::memcpy(copy, received.bytes, received.size);
  const Datagram d{copy, received.size, received.from};
  if (d.is(kTagSessionAdd) || d.is(kTagSessionDelete)) ReceiveSessionPacket(d);
  else if (d.is(kTagSessionAck)) ReceiveSessionAck(d);
  else if (d.is(kTagData) || d.is(kTagDataPlain)) ReceiveData(d);
  else if (d.is(kTagDataAck)) ReceiveDataAck(d);
  else if (mode == kIPXHost && d.is(kTagQueryHost)) ServeQueryHost(d);
  else if (mode == kIPXHost && d.is(kTagConnectJoin)) Admit(d);
  else if (mode == kIPXHost && d.is(kTagQueryPlayers)) ServeQueryPlayers(d);
}

// --- Sending -----------------------------------------------------------------

bool IPXServiceProvider::SendToDatagram(const void* packet, uint32_t size, host::DatagramAddress to) {
  return game_socket != host::kNoSocket && host::datagram_send(game_socket, packet, size, to);
}

bool IPXServiceProvider::SendTo(const void* packet, uint32_t size, const IPXAddress& to) {
  return SendToDatagram(packet, size, datagram_address(to, settings.broadcast_address));
}

// Clears the whole header, so a counter must be set after this call.
void IPXServiceProvider::FillHeader(IPXHeader* h, const char* tag, uint32_t sender) const {
  std::memset(h, 0, sizeof *h);
  std::memcpy(h->tag, tag, 4);
  h->sender = sender;
  std::memcpy(h->guid, guid, kIPXGuidBytes);
}

// Works on a copy, so the same host details can go out under different tags while host_info keeps
// its own.
IPXHostInfo IPXServiceProvider::HostInfoImage(const char* tag) const {
  IPXHostInfo info = host_info;
  std::memcpy(info.header.tag, tag, 4);
  return info;
}

// --- Data --------------------------------------------------------------------

int IPXServiceProvider::SendMessage(uint32_t receiver, const void* message, uint32_t send_mode) {
  return SendMessageToPlayer(receiver, message, send_mode);
}

int IPXServiceProvider::SendMessageToPlayer(uint32_t receiver, const void* message, uint32_t send_mode) {
  if (!connected || !SlotUsed(receiver) || message == nullptr) return -1;
  // The length comes from the message's own header, which is why callers pass no size.
  const uint32_t length = message_size(message);
  if (length > kIPXDataMessageBytes) return -1;  // the packet has no room for it
  IPXDataPacket p{};
  std::memcpy(p.tag, send_mode == kSendGuaranteed ? kTagData : kTagDataPlain, 4);
  p.sender = own_id;
  p.counter = ++message_counter;
  std::memcpy(p.message, message, length);
  // An unguaranteed send carries sequence 0 and reports just whether the socket took the packet.
  if (send_mode != kSendGuaranteed) return SendTo(&p, sizeof p, slots[receiver].address) ? 0 : -1;

  p.sequence = send_sequence[receiver]++;
  // Polling can run other handlers, so the state of any outer wait is saved here and put back at
  // the end. An acknowledgement for the outer packet that arrives meanwhile is not recorded, but
  // its resend brings another.
  const bool outer_waiting = data_ack_waiting;
  const uint32_t outer_receiver = data_ack_receiver;
  const uint8_t outer_counter = data_ack_counter;
  data_ack_waiting = true;
  data_ack_receiver = receiver;
  data_ack_counter = p.counter;
  data_ack_arrived = false;
  const uint32_t start = host::clock_ms();
  uint32_t last_sent = start;
  SendTo(&p, sizeof p, slots[receiver].address);
  int result = -1;
  for (;;) {
    PollOrWait();
    if (data_ack_arrived) {
      result = 0;
      break;
    }
    const uint32_t now = host::clock_ms();
    // Gives up after 5 seconds, or at once when polling removed the receiver. Each resend is the
    // identical packet, so a late acknowledgement of the first copy still counts.
    if (!SlotUsed(receiver) || now - start > kDataGiveUpAfter) break;
    if (now - last_sent >= kDataResendEvery) {
      SendTo(&p, sizeof p, slots[receiver].address);
      last_sent = now;
    }
  }
  data_ack_waiting = outer_waiting;
  data_ack_receiver = outer_receiver;
  data_ack_counter = outer_counter;
  data_ack_arrived = false;
  return result;
}

// A guaranteed packet is delivered when it carries the sequence expected from its
// sender; a repeat of the one just before is acknowledged again and dropped; any other
// sequence means the sender gave up on some packet, so it is delivered and its
// sequence taken as the new start (else the receiver would wait for ever for the one
// the sender abandoned).
void IPXServiceProvider::ReceiveData(const Datagram& d) {
  const auto* p = reinterpret_cast<const IPXDataPacket*>(d.bytes);
  const uint32_t sender = p->sender;
  if (!FromSlot(d, sender)) return;
  // Checked apart from the sequence, so a message too long for the packet is still acknowledged
  // and the sender stops resending it.
  const bool fits = stub_length(read_u32le(p->message)) + kStubBytes <= kIPXDataMessageBytes;
  bool deliver = true;
  if (d.is(kTagData)) {
    uint8_t& expected = expected_sequence[sender];
    // With 1 expected, a repeated 0 equals 1 - 1 and is dropped, while 5 is delivered and makes 6
    // expected. The cast handles the wrap: with 0 expected, the repeat is 255, not -1.
    deliver = p->sequence != uint8_t(expected - 1);
    if (deliver) expected = uint8_t(p->sequence + 1);
    IPXDataAck ack{};
    std::memcpy(ack.tag, kTagDataAck, 4);
    ack.sender = own_id;
    ack.counter = p->counter;
    SendTo(&ack, sizeof ack, slots[sender].address);
  }
  if (deliver && fits) Deliver(sender, p->message);
}

// The message is queued before the slot table changes, so the reader sees a delete even when the
// sender had no right to make it and the slot stays.
void IPXServiceProvider::Deliver(uint32_t sender, const uint8_t* message) {
  const uint32_t length = message_size(message);
  QueueMessage(sender, message, length);
  if (stub_type(read_u32le(message)) != kMsgDeletePlayer || length < 8) return;
  // Only the host or the leaver itself may take a player out of the table.
  const uint32_t leaver = read_u32le(message + kStubBytes);
  if (sender != host_id && sender != leaver) return;
  ClearSlot(leaver);
  RebuildPlayers();
}

void IPXServiceProvider::ReceiveDataAck(const Datagram& d) {
  const auto* a = reinterpret_cast<const IPXDataAck*>(d.bytes);
  if (!FromSlot(d, a->sender)) return;
  // Sender and counter must both match, because one counter numbers the packets to all players and
  // an old acknowledgement may still arrive.
  if (data_ack_waiting && a->sender == data_ack_receiver && a->counter == data_ack_counter) data_ack_arrived = true;
}

// --- Session add and delete ------------------------------------------------

void IPXServiceProvider::ReceiveSessionPacket(const Datagram& d) {
  const auto* p = reinterpret_cast<const IPXSessionPacket*>(d.bytes);
  const uint32_t sender = p->header.sender;
  IPXSlot record = p->slot;
  if (!FromSlot(d, sender) || record.id >= slots.size()) return;
  IPXSessionPacket ack{};
  FillHeader(&ack.header, kTagSessionAck, own_id);
  ack.header.counter = p->header.counter;
  // The own slot can be empty, since the host may delete this player; the acknowledgement then
  // carries a blank record.
  if (SlotUsed(own_id)) ack.slot = slots[own_id];
  // Sent before the packet is judged, so repeats and refused changes are acknowledged too and the
  // sender can stop. It also has to precede ClearSlot, which would wipe the address when a leaver
  // reports itself.
  SendTo(&ack, sizeof ack, slots[sender].address);

  if (d.is(kTagSessionAdd)) {
    // Only the host adds, and never over the host's or this machine's own slot.
    if (sender != host_id || record.id == own_id || record.id == host_id || record.address.socket == 0) return;
    // The same id with a different address is not a repeat: it replaces the player in that slot.
    if (SlotUsed(record.id) && same_address(slots[record.id].address, record.address)) return;  // a repeat
    StoreSlot(record);
    QueueAddPlayer(slots[record.id], sender);
  } else {
    // The host, or the leaver about itself.
    if ((sender != host_id && sender != record.id) || !SlotUsed(record.id)) return;
    ClearSlot(record.id);
    QueueDeletePlayer(record.id, sender);
  }
  RebuildPlayers();
}

void IPXServiceProvider::ReceiveSessionAck(const Datagram& d) {
  const auto* p = reinterpret_cast<const IPXSessionPacket*>(d.bytes);
  if (!FromSlot(d, p->header.sender)) return;
  if (session_send_running && p->header.counter == session_send_counter) slots[p->header.sender].acknowledged = 1;
}

// Sends an HVSA or HVSD to `targets` until each acknowledges or the time is up. With
// `drop_silent`, each target that stayed silent is dropped: its slot is cleared here
// and an HVSD for it goes to those that answered.
int IPXServiceProvider::SendSessionReliably(const char* tag, const IPXSlot& record, uint32_t resend_every,
                                            bool drop_silent, const std::vector<uint32_t>& targets) {
  if (targets.empty()) return 0;
  IPXSessionPacket p{};
  FillHeader(&p.header, tag, own_id);
  p.header.counter = ++message_counter;
  p.slot = record;
  for (const uint32_t t : targets) slots[t].acknowledged = 0;
  const bool outer_running = session_send_running;
  const uint8_t outer_counter = session_send_counter;
  session_send_running = true;
  session_send_counter = p.header.counter;
  const uint32_t start = host::clock_ms();
  // Set one interval back so the first pass sends at once: with start 1000 and an interval of 500
  // it is 500, and 1000 - 500 already reaches the interval.
  uint32_t last_sent = start - resend_every;
  for (;;) {
    bool all = true;
    // A target whose slot was cleared meanwhile counts as done, so a departed player does not hold
    // up the rest.
    for (const uint32_t t : targets) all = all && (!SlotUsed(t) || slots[t].acknowledged);
    const uint32_t now = host::clock_ms();
    if (all || now - start > kSessionGiveUpAfter) break;
    if (now - last_sent >= resend_every) {
      for (const uint32_t t : targets)
        if (SlotUsed(t)) SendTo(&p, sizeof p, slots[t].address);
      last_sent = now;
    }
    PollOrWait();
  }
  session_send_running = outer_running;
  session_send_counter = outer_counter;
  // Holds copies, because the slots are cleared before the delete packets that carry these records
  // go out.
  std::vector<IPXSlot> silent;
  for (const uint32_t t : targets)
    if (SlotUsed(t) && !slots[t].acknowledged) silent.push_back(slots[t]);
  if (!drop_silent) return silent.empty() ? 0 : -1;
  // All silent players are cleared before the first delete is sent, so none of them is among its
  // targets. Those sends pass false for `drop_silent`, so they cannot start further rounds of
  // dropping.
  for (const IPXSlot& gone : silent) {
    ClearSlot(gone.id);
    QueueDeletePlayer(gone.id, own_id);
  }
  RebuildPlayers();
  // Everyone still here hears of it, a player this packet did not go to included.
  for (const IPXSlot& gone : silent)
    SendSessionReliably(kTagSessionDelete, gone, kSilentDropResendEvery, false, OtherUsedSlots(gone.id));
  return silent.empty() ? 0 : -1;
}
