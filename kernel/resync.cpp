/*
 * Puts the human players' machines back on one common game structure. resync_game takes its sender
 * from resync_host; that machine deflates the structure to a file, sends the size and then the
 * pieces, while a receiver inflates each piece as it arrives over its own cleared structure and
 * keeps the result only if it passes the checks. Both sides derive the piece length from the size
 * alone, so the size has to travel first. One static piece buffer and one zlib work area serve
 * every step, so the steps must run one after another.
 */
#include "kernel/resync.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/resync_by_packets.h"
#include "gui/button_draw.h"
#include "gui/text_output.h"
#include "host/zstream.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/saved_games.h"
#include "kernel/structure_check.h"
#include "network/KyNetwork.h"
#include "network/paged_transfer.h"
#include "platform/Kyfile.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "programs/variant.h"
#include "render/camera.h"
#include "render/eyelens.h"
#include "world/revealed_slabs.h"

namespace {

constexpr const char* kModule = "RESYNC";
constexpr const char* kResyncFile = "SAVE\\RESYNC.DAT";
constexpr int kProgressText = 869;
constexpr uint32_t kWorkAreaBytes = 262144;
// The kept block has to run exactly to the end of the recording, so a field added to
// PacketRecording after save_active needs kResyncKeptRecordingBytes raised with it.
static_assert(sizeof(GameStructure::packet_recording) == kResyncKeptRecordingFrom + kResyncKeptRecordingBytes);
static_assert(sizeof(GameStructure::front_end_values) == 47);

// zlib's working memory, reset for each stream.
alignas(16) uint8_t work_area[kWorkAreaBytes];
// Holds deflated output while the file is written, then the pieces read back or received; its size
// is therefore the upper limit of a piece.
uint8_t piece_buffer[kResyncScratchBytes];

// A stream that failed for want of working memory says so.
void report_if_short(const host::ZWorkArea& work) {
  if (work.exhausted) report_error(kModule, __LINE__, "Temporary Decompress Buffer too small");
}

void report(int line, const char* format, int a, int b = 0) {
  std::snprintf(packet_message, sizeof packet_message, format, a, b);
  report_error(kModule, line, packet_message);
}

bool is_other_human(int player) {
  const Player* p = player_get(player);
  return player != local_player_number && p != nullptr && (p->flags & kPlayerInUse) && !(p->flags & kPlayerComputer);
}

int32_t local_window_x() {
  const Player* p = player_get(local_player_number);
  return p != nullptr ? p->view_x : 0;
}

// A piece of at least one byte, so that a stream shorter than the piece count still ends.
uint32_t piece_bytes(uint32_t piece_size, uint32_t remaining) { return std::min(std::max(piece_size, 1u), remaining); }

// Deflates the whole structure into the open file; the stream's size, or 0.
uint32_t deflate_structure(KyFileHandle file) {
  host::ZWorkArea work{work_area, kWorkAreaBytes};
  auto write = [](const uint8_t* bytes, uint32_t count, void* to) {
    KyFileWrite(*static_cast<KyFileHandle*>(to), bytes, count);
  };
  const uint32_t size = host::zdeflate(reinterpret_cast<const uint8_t*>(&game), sizeof game, 14, 7, piece_buffer,
                                       kResyncScratchBytes, write, &file, work);
  report_if_short(work);
  return size;
}

void send_structure(int host) {
  const KyFileHandle file = KyFileOpen(kResyncFile, 0);
  if (file == -1) return;
  uint32_t size = deflate_structure(file);
  // Closed before sending, because resync_send_file opens the file again by name.
  KyFileClose(file);
  if (size != 0 && resync_exchange_size(size, host)) resync_send_file(kResyncFile, size, host);
}

// What a receiver keeps of its own while the host's structure replaces it.
struct KeptByReceiver {
  uint8_t recording[kResyncKeptRecordingBytes];
  uint16_t x, y, width, height;
};

void receive_structure(int host, int32_t left) {
  uint32_t size = 0;
  if (!resync_exchange_size(size, host)) return;
  // A size of 100000 gives pieces of 3225 bytes: 31 of them make 99975 and a 32nd carries the last
  // 25. The limit below keeps a piece inside piece_buffer, and resync_send_file applies the same
  // one.
  const uint32_t piece = size / kResyncPieces;
  if (piece > kResyncScratchBytes) {
    report_error(kModule, __LINE__, "max_packet_size for resync > scratch size");
    return;
  }
  KeptByReceiver kept{};
  // Copied before the structure is cleared, since the host's structure brings its own values for
  // this player's window.
  if (const Player* p = player_get(local_player_number)) {
    kept.x = p->view_x;
    kept.y = p->view_y;
    kept.width = p->view_width;
    kept.height = p->view_height;
  }
  std::memcpy(kept.recording, game.packet_recording + kResyncKeptRecordingFrom, kResyncKeptRecordingBytes);
  // A cleared or half-filled structure cannot be run, nor one whose records point
  // outside their tables (it came from a peer): a failed transfer puts the machine's
  // own game back, still out of step, and the next turn's comparison asks again.
  auto own = std::make_unique<uint8_t[]>(sizeof game);
  std::memcpy(own.get(), &game, sizeof game);
  std::memset(&game, 0, sizeof game);
  // The count starts at 1 so that the first piece draws step 2, matching the host's k + 1.
  ResyncReceiveState state{size, piece, 1, host, left};
  const uint32_t produced =
      resync_inflate(reinterpret_cast<uint8_t*>(&game), sizeof game, piece_buffer, piece, resync_receive_piece, state);
  bool taken = true;
  if (produced != sizeof game) {
    report_error(kModule, __LINE__, "Decompressed resync to wrong size");
    taken = false;
  } else if (!game_structure_indices_valid()) {
    report_error(kModule, __LINE__, "Resynchronised game refused: indices out of range");
    taken = false;
  }
  if (!taken) {
    std::memcpy(&game, own.get(), sizeof game);
    return;
  }
  revealed_map_forgotten();
  set_engine_window(kept.x, kept.y, kept.width, kept.height);
  std::memcpy(game.packet_recording + kResyncKeptRecordingFrom, kept.recording, kResyncKeptRecordingBytes);
}

}  // namespace

// Takes the lowest qualifying player number. Each machine works this out from its own structure,
// so they name the same host only while these flags agree.
int resync_host() {
  for (int p = 0; p < kPlayerCount; ++p) {
    const Player& player = game.players[p];
    if ((player.flags & kPlayerInUse) && !(player.flags & kPlayerComputer)) return p;
  }
  return -1;
}

void resync_game() {
  const int32_t left = local_window_x();
  draw_resync_progress(0, kResyncProgressSteps, left);
  if constexpr (!variant::kExpansion) {
    resync_game_by_packets();
    return;
  }
  // The lens buffers' state lies in the game header, so they are released before a received
  // structure overwrites it.
  eyelens_free_memory();
  uint8_t front_end[sizeof game.front_end_values];
  // Set aside here and put back after either path, so a receiver does not end up with the host's
  // front-end values.
  std::memcpy(front_end, &game.front_end_values, sizeof front_end);
  const int host = resync_host();
  if (host >= 0 && host == local_player_number) send_structure(host);
  else receive_structure(host, left);
  std::memcpy(&game.front_end_values, front_end, sizeof front_end);
  // Does more than its name says: it also rebuilds the thing tables and the navigation map and
  // restores the computer players from the structure, so it has to follow the transfer.
  reload_texture_set();
  // The host's structure was deflated with these flags as they stood, so they are cleared after
  // the copy, not before.
  game.header.network_flags = static_cast<uint8_t>(game.header.network_flags & ~(kOutOfSync | kSeedOutOfSync));
}

int resync_exchange_size(uint32_t& size, int host) {
  uint8_t word[4];
  if (host >= 0 && host == local_player_number) {
    // Lowest byte first, whatever the machine's own byte order: 0x00012345 goes out as 45 23 01
    // 00.
    for (int i = 0; i < 4; ++i) word[i] = static_cast<uint8_t>(size >> (8 * i));
    for (int p = 0; p < kPlayerCount; ++p) {
      if (!is_other_human(p)) continue;
      if (KyNetwork_Send(p, word, 4) != 0) {
        report(__LINE__, "Unable to send compressed file size to player %d", p);
        return 0;
      }
    }
    return 1;
  }
  if (KyNetwork_Receive(host, word, 4) != 4) {
    report(__LINE__, "Unable to receive compressed file size from player %d", host);
    return 0;
  }
  size = uint32_t{word[0]} | uint32_t{word[1]} << 8 | uint32_t{word[2]} << 16 | uint32_t{word[3]} << 24;
  return 1;
}

int resync_send_file(const char* name, uint32_t size, int) {
  const uint32_t piece = size / kResyncPieces;
  if (piece > kResyncScratchBytes) {
    report_error(kModule, __LINE__, "max_packet_size for resync > scratch size");
    return 0;
  }
  const KyFileHandle file = KyFileOpen(name, 2);
  if (file == -1) {
    report_error(kModule, __LINE__, "Unable to open resync file");
    return 0;
  }
  const int32_t left = local_window_x();
  uint32_t remaining = size;
  // A size below 31 makes piece 0, which piece_bytes raises to 1: a 20-byte file goes out as 20
  // single bytes instead of looping without progress.
  for (int k = 1; remaining > 0; ++k) {
    const uint32_t n = piece_bytes(piece, remaining);
    if (KyFileRead(file, piece_buffer, n) != static_cast<int32_t>(n)) {
      KyFileClose(file);
      report_error(kModule, __LINE__, "Unable to read resync file");
      return 0;
    }
    for (int p = 0; p < kPlayerCount; ++p) {
      if (!is_other_human(p)) continue;
      if (KyNetwork_Send(p, piece_buffer, n) != 0) {
        KyFileClose(file);
        report(__LINE__, "Unable to send game structure packet(%d) in resync to player %d", k, p);
        return 0;
      }
    }
    remaining -= n;
    draw_resync_progress(k + 1, kResyncProgressSteps, left);
  }
  KyFileClose(file);
  return 1;
}

uint32_t resync_inflate(uint8_t* dest, uint32_t dest_size, uint8_t* buffer, uint32_t piece_size, ResyncInput input,
                        ResyncReceiveState& state) {
  // One offer per piece: a stream that has not ended when the pieces run out failed.
  struct Pieces {
    ResyncInput input;
    ResyncReceiveState& state;
    uint32_t piece_size;
  } pieces{input, state, piece_size};
  // Offers the full piece length even when the last piece was shorter; a deflate stream marks its
  // own end, so the stale bytes behind it are not needed. Once remaining is 0, more turns false
  // and no further piece is asked for.
  auto refill = [](uint8_t* into, bool& more, void* context) {
    Pieces& p = *static_cast<Pieces*>(context);
    p.input(into, p.state);
    more = p.state.remaining > 0;
    return std::max(p.piece_size, 1u);
  };
  host::ZWorkArea work{work_area, kWorkAreaBytes};
  const uint32_t produced = host::zinflate(dest, dest_size, 14, buffer, refill, &pieces, work);
  report_if_short(work);
  return produced;
}

void resync_receive_piece(uint8_t* buffer, ResyncReceiveState& state) {
  const uint32_t n = piece_bytes(state.piece_size, state.remaining);
  const int32_t got = KyNetwork_Receive(state.host, buffer, n);
  // A short receive is reported but still counted as n bytes, so remaining reaches 0 and later
  // requests keep the sender's lengths; receive_structure judges the outcome.
  if (got != static_cast<int32_t>(n)) report(__LINE__, "Unable to receive compressed resync data (got %d)", got);
  state.remaining -= n;
  state.count += 1;
  draw_resync_progress(state.count, kResyncProgressSteps, state.left);
}

void draw_resync_progress(int done, int total, int32_t left) {
  // The last of 32 pieces arrives with done at 33; the clamp holds d at 64, so the fill's width 2
  // * d just meets the background's 4 * total, 128.
  const int d = std::clamp(2 * done, 0, 2 * total);
  if (KyScreenLock() != 1) return;
  const int32_t u = std::max(screen_metrics.scale, 1);
  // Centres the 200-wide box in the space to the right of left: a width of 640 and a left of 140
  // give 140 + 300 / 2 = 290.
  const int32_t x = left + (screen_metrics.width - left - 200) / 2;
  const int32_t y = (screen_metrics.height - 100) / 2;
  draw_ornate_box(x, y, 200, 100);
  set_text_window(x / u, y / u, 200 / u, 100 / u);
  const char* text = text_strings[kProgressText] != nullptr ? text_strings[kProgressText] : "";
  draw_text_block(0, (50 - text_line_height() * u) / u, text);
  const int32_t bar_x = x + 100 - 2 * total;
  KyDrawBox(bar_x / u, (y + 58) / u, 4 * total / u, 16 / u, 0);
  KyDrawBox(bar_x / u, (y + 58) / u, 2 * d / u, 16 / u, 133);
  KyScreenUnlock();
  KyScreenSwap();
}
