// Paged transfer of one large block between two players: the receiver asks for up
// to window + 1 pages at a time (CTS), the sender sends them (DATA), the receiver
// confirms the whole (END) or gives up (ABORT). Every command is a type-7 message.
#include "network/paged_transfer.h"

#include <algorithm>
#include <cstring>

#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/net_debug.h"
#include "network/network_state.h"

namespace {

enum PagedCommand : uint32_t { kRTS = 0, kCTS = 1, kDATA = 2, kEND = 3, kABORT = 4 };

constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kWindow = 3;
constexpr uint32_t kDataHeader = 12;  // stub, command, page number
constexpr uint32_t kSenderWaitMs = 50000;
constexpr uint32_t kReceiverWaitForRtsMs = 50000;
constexpr uint32_t kReceiverWindowWaitMs = 25000;

struct Command {
  uint32_t code = 0;
  uint32_t size = 0;  // whole message
  const uint8_t* fields = nullptr;
  uint32_t field(int i) const { return read_u32le(fields + 4 * i); }
};

int send_command(NetworkState& s, uint32_t receiver, uint32_t code, const uint32_t* fields, int count) {
  uint8_t message[8 + 4 * 3];
  ServiceProvider::EncodeMessageStub(message, 4 + 4 * uint32_t(count), kMsgUnidirectional, 0);
  write_u32le(message + 4, code);
  for (int i = 0; i < count; ++i) write_u32le(message + 8 + 4 * i, fields[i]);
  return s.provider->Send(receiver, message);
}

int send_data(NetworkState& s, uint32_t receiver, uint32_t page, const uint8_t* bytes, uint32_t n) {
  uint8_t message[kDataHeader + kPageBytes];
  ServiceProvider::EncodeMessageStub(message, kDataHeader - kStubBytes + n, kMsgUnidirectional, 0);
  write_u32le(message + 4, kDATA);
  write_u32le(message + 8, page);
  std::memcpy(message + kDataHeader, bytes, n);
  return s.provider->Send(receiver, message);
}

// The next command from the slot's player, if one has arrived since the last call. A
// guaranteed send waits for its acknowledgement by reading, so the peer's next command
// may already be waiting here: it is taken before anything more is read over it.
bool take_command(NetworkState& s, uint32_t from, Command& c) {
  if (!s.pagedArrived) s.provider->Receive(kMaskAll);
  if (!s.pagedArrived) return false;
  s.pagedArrived = 0;
  c.size = message_size(s.pagedMessage);
  if (s.pagedSender != from || c.size < 8) {
    net_debug_print("  Warning: paged command from %u refused\n", s.pagedSender);
    return false;
  }
  c.code = read_u32le(s.pagedMessage + 4);
  c.fields = s.pagedMessage + 8;
  return true;
}

bool slot_ready(NetworkState& s, uint32_t slot) {
  s.provider->Receive(kMaskAddPlayer | kMaskDeletePlayer);
  return slot < s.maxPlayers && s.players[slot].active;
}

// Sends pages first..last; false when a send failed.
bool send_pages(NetworkState& s, uint32_t receiver, const uint8_t* data, uint32_t size, uint32_t first, uint32_t last,
                uint32_t& progress) {
  bool ok = true;
  for (uint32_t page = first; page <= last; ++page) {
    const uint32_t at = page * kPageBytes;
    if (send_data(s, receiver, page, data + at, std::min(kPageBytes, size - at)) != 0) ok = false;
    else progress = network_now();
  }
  return ok;
}

}  // namespace

void* UnidirectionalMsgCallback(uint32_t sender, uint32_t length, void* user) {
  NetworkState& s = *static_cast<NetworkState*>(user);
  if (length > kPagedMessageBytes) {
    net_debug_print("  Warning: UnidirectionalMsgCallback invalid length %u vs %u\n", length, kPagedMessageBytes);
    return nullptr;
  }
  s.pagedArrived = 1;
  s.pagedSender = sender;
  return s.pagedMessage;
}

int KyNetwork_Send(uint32_t slot, const void* data, uint32_t size) {
  NetworkState& s = network_state();
  if (s.provider == nullptr || !slot_ready(s, slot) || size == 0 || data == nullptr) return -1;
  const uint32_t receiver = s.players[slot].id;
  const uint32_t last_page = (size - 1) / kPageBytes;
  const uint32_t rts[3] = {size, kPageBytes, kWindow};
  s.pagedArrived = 0;  // the answer may come while the RTS waits for its acknowledgement
  if (send_command(s, receiver, kRTS, rts, 3) != 0) return -1;
  uint32_t progress = network_now();
  for (;;) {
    Command c;
    if (!take_command(s, receiver, c)) {
      // A receiver that is gone (or has said nothing for the silence limit) asks for nothing more.
      if (elapsed_since(progress) > kSenderWaitMs || network_peer_gone(s, receiver, progress)) return -1;
      continue;
    }
    if (c.code == kEND) return 0;
    if (c.code == kABORT) return -1;
    if (c.code != kCTS || c.size != 16) continue;
    const uint32_t first = c.field(0), last = c.field(1);
    if (first > last_page || last > last_page) return -1;
    if (last < first) continue;
    if (!send_pages(s, receiver, static_cast<const uint8_t*>(data), size, first, last, progress)) return -1;
  }
}

namespace {

// Waits for the sender's RTS; false on a time-out.
bool wait_for_rts(NetworkState& s, uint32_t sender, uint32_t started, Command& c) {
  for (;;) {
    if (take_command(s, sender, c) && c.code == kRTS && c.size == 20) return true;
    // The sender may be busy with another player for a while: only its transport's
    // news that it is gone ends the wait early.
    if (elapsed_since(started) > kReceiverWaitForRtsMs || s.provider->PeerGone(sender)) return false;
  }
}

void send_abort(NetworkState& s, uint32_t sender) { send_command(s, sender, kABORT, nullptr, 0); }

// Receives pages first..last into the buffer; false after the window's time-out.
bool receive_window(NetworkState& s, uint32_t sender, uint8_t* buffer, uint32_t total, uint32_t page_bytes,
                    uint32_t first, uint32_t last) {
  bool missing[4] = {};
  uint32_t left = last - first + 1;
  for (uint32_t i = 0; i < left; ++i) missing[i] = true;
  uint32_t progress = network_now();
  while (left > 0) {
    Command c;
    if (take_command(s, sender, c)) {
      const uint32_t page = c.code == kDATA && c.size >= kDataHeader ? c.field(0) : ~0u;
      const uint32_t at = page_bytes * page;
      const bool in_window = page >= first && page <= last;
      if (in_window && c.size == kDataHeader + std::min(page_bytes, total - at)) {
        std::memcpy(buffer + at, s.pagedMessage + kDataHeader, c.size - kDataHeader);
        if (missing[page - first]) --left;
        missing[page - first] = false;
        progress = network_now();
      } else if (c.code != kDATA) {
        net_debug_print("  Warning: unexpected paged command %u\n", c.code);
      }
    }
    if (left > 0 && (elapsed_since(progress) > kReceiverWindowWaitMs || s.provider->PeerGone(sender))) return false;
  }
  return true;
}

}  // namespace

int32_t KyNetwork_Receive(uint32_t slot, void* buffer, uint32_t capacity) {
  const uint32_t started = network_now();
  NetworkState& s = network_state();
  if (s.provider == nullptr) return -1;
  if (!slot_ready(s, slot) || buffer == nullptr) return 0;
  const uint32_t sender = s.players[slot].id;
  Command rts;
  if (!wait_for_rts(s, sender, started, rts)) return 0;
  const uint32_t total = rts.field(0), page_bytes = rts.field(1), window = rts.field(2);
  if (page_bytes == 0 || page_bytes > kPageBytes || total == 0 || total > capacity || window > kWindow) {
    send_abort(s, sender);
    return 0;
  }
  const uint32_t last_page = (total - 1) / page_bytes;
  for (uint32_t next = 0; next <= last_page;) {
    const uint32_t end = std::min(next + window, last_page);
    const uint32_t cts[2] = {next, end};
    if (send_command(s, sender, kCTS, cts, 2) != 0 ||
        !receive_window(s, sender, static_cast<uint8_t*>(buffer), total, page_bytes, next, end)) {
      send_abort(s, sender);
      return 0;
    }
    next = end + 1;
  }
  send_command(s, sender, kEND, nullptr, 0);
  return int32_t(total);
}
