// A receiver's resynchronisation from what a host sends. The input's first byte chooses
// the wire: 0 the rest of the input as it stands (the 4-byte size, then the pieces,
// taken in order); 1 the deflated stream of a whole, valid game structure, patched by
// the rest of the input, read as records {u32 offset, u8 length, bytes}. Whatever
// arrives, the machine must end with a structure whose records stay inside their tables.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fresh_game.h"
#include "kernel/GameStructure.h"
#include "kernel/STRUCTS.h"
#include "kernel/program_state.h"
#include "kernel/resync.h"
#include "network/standin_network_exchange.h"

namespace {

struct WireInput {
  const uint8_t* data;
  size_t left;
};

int32_t receive(int, void* buffer, uint32_t length, void* context) {
  WireInput& in = *static_cast<WireInput*>(context);
  const size_t n = length < in.left ? length : in.left;
  if (n != 0) std::memcpy(buffer, in.data, n);
  in.data += n;
  in.left -= n;
  return static_cast<int32_t>(n);
}
int send(int, const void*, uint32_t, void*) { return -1; }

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
  reset_game();
  WireInput in{wire.data(), wire.size()};
  const TransferPeer peer{send, receive, &in};
  set_transfer_peer(&peer);
  resync_game();
  set_transfer_peer(nullptr);
  if (!game_structure_indices_valid() || (game.header.network_flags & kOutOfSync)) std::abort();
  return 0;
}
