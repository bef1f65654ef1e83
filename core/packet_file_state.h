#pragma once
// Named views of the packet recording and replay options block of the game structure
// (its fields lie at fixed offsets and are saved with it). The block stays a byte
// array; these read and write its little-endian fields in place.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/GameStructure.h"

namespace packet_file {

// Offsets inside game.packet_recording (the block starts at 1,351,299).
inline constexpr size_t kSaveActive = 1351317 - 1351299;
inline constexpr size_t kLoadActive = 1351318 - 1351299;
inline constexpr size_t kFileOpen = 1351469 - 1351299;
inline constexpr size_t kFileHandle = 1351470 - 1351299;
inline constexpr size_t kFastForwardTurns = 1351497 - 1351299;
inline constexpr size_t kChecksumActive = 1351502 - 1351299;
inline constexpr size_t kQuitTurn = 1351511 - 1351299;
inline constexpr size_t kReplayViewPlayer = 1351515 - 1351299;
static_assert(kReplayViewPlayer < sizeof(GameStructure::packet_recording));

inline int32_t get_i32(size_t offset) {
  int32_t v;
  std::memcpy(&v, game.packet_recording + offset, 4);
  return v;
}
inline void set_i32(size_t offset, int32_t v) { std::memcpy(game.packet_recording + offset, &v, 4); }
inline uint8_t get_u8(size_t offset) { return game.packet_recording[offset]; }
inline void set_u8(size_t offset, uint8_t v) { game.packet_recording[offset] = v; }

// A packet file is named for recording or replay.
inline bool active() { return get_u8(kSaveActive) != 0 || get_u8(kLoadActive) != 0; }
inline int32_t fast_forward_turns() { return get_i32(kFastForwardTurns); }
// -1: none.
inline int32_t quit_turn() { return get_i32(kQuitTurn); }
inline void set_quit_turn(int32_t turn) { set_i32(kQuitTurn, turn); }

}  // namespace packet_file
