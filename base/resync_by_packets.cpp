#include "base/resync_by_packets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/SETUP.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/resync.h"
#include "kernel/saved_games.h"
#include "kernel/structure_check.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/paged_transfer.h"
#include "platform/Kyerror.h"
#include "render/camera.h"
#include "render/eyelens.h"
#include "world/revealed_slabs.h"

namespace {

constexpr const char* kModule = "PACKET";
constexpr uint32_t kStructureBytes = sizeof(GameStructure);
static_assert(kStructureBytes == variant::kGameStructureSize);

uint8_t* structure_bytes() { return reinterpret_cast<uint8_t*>(&game); }

uint32_t piece_length(uint32_t piece) {
  return std::min(kResyncPieceBytes, kStructureBytes - piece * kResyncPieceBytes);
}

struct ViewWindow {
  uint16_t x = 0, y = 0, width = 0, height = 0;
};

ViewWindow local_view_window() {
  ViewWindow w;
  if (const Player* p = player_get(local_player_number)) w = {p->view_x, p->view_y, p->view_width, p->view_height};
  return w;
}

bool takes_part(int slot) {
  const Player* p = player_get(slot);
  return p != nullptr && (p->flags & kPlayerInUse) && !(p->flags & kPlayerComputer);
}

void report(int line, const char* format, int a, int b = 0, int c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  report_error(kModule, line, text);
}

// Each piece goes to every other player before the next piece; a player whose send
// failed still gets the pieces after it, unless it is gone (the next exchange then
// removes it on every machine): each piece would wait for it in vain.
void send_structure(int32_t left) {
  bool gone[kPlayerCount] = {};
  for (uint32_t piece = 0; piece < kResyncPieceCount; ++piece) {
    const uint32_t length = piece_length(piece);
    for (int slot = 0; slot < kPlayerCount; ++slot) {
      if (slot == local_player_number || !takes_part(slot) || gone[slot]) continue;
      if (KyNetwork_Send(uint32_t(slot), structure_bytes() + piece * kResyncPieceBytes, length) == 0) continue;
      report(__LINE__, "Unable to send game structure packet(%d) in resync to player %d", int(piece), slot);
      gone[slot] = KyNetwork_PlayerGone(uint32_t(slot));
    }
    draw_resync_progress(int(piece) + 1, kResyncProgressSteps, left);
  }
}

// Receives every piece; false when any came short. A host that is gone sends no more.
bool receive_pieces(int host, int32_t left) {
  bool whole = true;
  for (uint32_t piece = 0; piece < kResyncPieceCount; ++piece) {
    const uint32_t length = piece_length(piece);
    const int32_t got = KyNetwork_Receive(uint32_t(host), structure_bytes() + piece * kResyncPieceBytes, length);
    if (got != int32_t(length)) {
      report(__LINE__, "Unable to receive game structure packet(%d) in resync (rc = %d, expecting %d)", int(piece), got,
             int(length));
      whole = false;
      if (KyNetwork_PlayerGone(uint32_t(host))) return false;
    }
    draw_resync_progress(int(piece) + 1, kResyncProgressSteps, left);
  }
  return whole;
}

// The client's side: true when the host's structure was taken. A structure with a
// missing piece cannot be run, nor one whose records point outside their tables (it
// came from a peer): the machine's own game is put back either way.
bool receive_structure(int host, const ViewWindow& window) {
  uint8_t recording[kResyncKeptRecordingBytes];
  std::memcpy(recording, game.packet_recording + kResyncKeptRecordingFrom, sizeof recording);
  auto own = std::make_unique<uint8_t[]>(kStructureBytes);
  std::memcpy(own.get(), structure_bytes(), kStructureBytes);
  std::memset(structure_bytes(), 0, kStructureBytes);
  const bool whole = receive_pieces(host, window.x);
  if (!whole || !game_structure_indices_valid()) {
    std::memcpy(structure_bytes(), own.get(), kStructureBytes);
    if (whole) {
      report_error(kModule, __LINE__, "Resynchronised game refused: indices out of range");
      leave_level = true;
    }
    return false;
  }
  revealed_map_forgotten();
  set_engine_window(window.x, window.y, window.width, window.height);
  std::memcpy(game.packet_recording + kResyncKeptRecordingFrom, recording, sizeof recording);
  return true;
}

}  // namespace

void resync_game_by_packets() {
  const ViewWindow window = local_view_window();
  eyelens_free_memory();
  uint8_t gui_state[sizeof game.front_end_values];
  std::memcpy(gui_state, &game.front_end_values, sizeof gui_state);
  const int host = resync_host();
  const Player* local = player_get(local_player_number);
  if (host < 0 || local == nullptr) {
    KyErrorLogPrintf("Resync skipped: no host player");
    return;
  }
  KyErrorLogPrintf("MY_PLAYER=%d  Host=%d", int(local->player_number), host);
  bool in_step = true;
  if (host == local_player_number) send_structure(window.x);
  else in_step = receive_structure(host, window);
  std::memcpy(&game.front_end_values, gui_state, sizeof gui_state);
  reload_texture_set();
  // A client that did not take the host's game stays out of step, so the next
  // comparison asks again.
  uint8_t flags = uint8_t(game.header.network_flags & ~(kOutOfSync | kSeedOutOfSync));
  if (!in_step) flags |= kOutOfSync;
  game.header.network_flags = flags;
}
