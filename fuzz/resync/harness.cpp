// A receiver's resynchronisation from what a host sends. The input's first byte chooses
// the wire: 0 the rest of the input as it stands (the 4-byte size, then the pieces,
// taken in order); 1 the deflated stream of a whole, valid game structure, patched by
// the rest of the input, read as records {u32 offset, u8 length, bytes}. Whatever
// arrives, the machine must end with a structure whose records stay inside their tables.
// The host is a peer on the in-memory transport that sends the wire with the paged
// transfer, in the pieces the size word announces.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fresh_game.h"
#include "host/null/fake_clock.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/resync.h"
#include "kernel/structure_check.h"
#include "kernel/thing_delete.h"
#include "network/KyNetwork.h"
#include "network/memory_peers.h"
#include "network/net_player_slots.h"

namespace {

constexpr uint32_t kPieces = 31;

// The host's side: the size word, then pieces of a 31st of the size (the rest last),
// as long as the wire has bytes and the receiver takes them.
void send_wire(const std::vector<uint8_t>& wire, uint32_t receiver_slot) {
  const size_t word = wire.size() < 4 ? wire.size() : 4;
  if (word == 0 || KyNetwork_Send(receiver_slot, wire.data(), uint32_t(word)) != 0 || word < 4) return;
  uint32_t declared;
  std::memcpy(&declared, wire.data(), 4);
  const uint32_t piece = declared / kPieces > 0 ? declared / kPieces : 1;
  size_t at = 4;
  for (uint32_t remaining = declared; remaining > 0 && at < wire.size();) {
    const size_t n = std::min<size_t>({piece, remaining, wire.size() - at});
    if (KyNetwork_Send(receiver_slot, wire.data() + at, uint32_t(n)) != 0) return;
    at += n;
    remaining -= uint32_t(n);
  }
}

void reset_game() {
  fuzz::clear_game();
  free_all_structures();
  game.level_campaign.current_level = 1;
  game.players[0].flags = kPlayerInUse;
  game.players[1].flags = kPlayerInUse;
  game.header.network_flags = kNetworkGame | kOutOfSync;
  local_player_number = 1;
}

// The size word and the stream of the reset structure, as a host sends them.
const std::vector<uint8_t>& valid_wire() {
  static const std::vector<uint8_t> wire = [] {
    reset_game();
    std::vector<uint8_t> out(4 + compressBound(sizeof game));
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 14, 7, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    z.next_in = reinterpret_cast<Bytef*>(&game);
    z.avail_in = sizeof game;
    z.next_out = out.data() + 4;
    z.avail_out = static_cast<uInt>(out.size() - 4);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    const uint32_t size = static_cast<uint32_t>(z.total_out);
    deflateEnd(&z);
    out.resize(4 + size);
    std::memcpy(out.data(), &size, 4);
    return out;
  }();
  return wire;
}

void apply_patches(std::vector<uint8_t>& wire, const uint8_t* p, size_t n) {
  while (n >= 5) {
    uint32_t offset;
    std::memcpy(&offset, p, 4);
    size_t len = p[4];
    p += 5, n -= 5;
    len = len < n ? len : n;
    offset %= static_cast<uint32_t>(wire.size());
    const size_t room = wire.size() - offset;
    std::memcpy(&wire[offset], p, len < room ? len : room);
    p += len, n -= len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> wire;
  if (data[0] == 1) {
    wire = valid_wire();
    apply_patches(wire, data + 1, size - 1);
  } else {
    wire.assign(data + 1, data + size);
  }
  // The receiver waits many seconds for a host that sends too little; on this clock the
  // wait passes as soon as it sleeps.
  host::null::fake_clock_install(0);
  MemoryPeers session(0x03, 1);
  session.run_peers([&wire](MemoryPeers&, int) { send_wire(wire, 1); });
  bool ran = false;
  session.run(net_player_info, &net_local_slot, [&] {
    reset_game();
    resync_game();
    ran = true;
  });
  host::null::fake_clock_uninstall();
  if (!ran || !game_structure_indices_valid() || (game.header.network_flags & kOutOfSync)) std::abort();
  return 0;
}
