#pragma once
// The base build's resynchronisation: the host sends its game structure as it lies in
// memory, in fixed pieces through the paged transfer, to every other human player; no
// compression and no file. What belongs to each machine is kept across the transfer.
#include <cstdint>

#include "programs/variant.h"

inline constexpr uint32_t kResyncPieceBytes = 43201;
inline constexpr uint32_t kResyncPieceCount = 33;  // 32 whole pieces and 5 bytes
static_assert(uint64_t{kResyncPieceBytes} * (kResyncPieceCount - 1) < variant::kGameStructureSize);
static_assert(uint64_t{kResyncPieceBytes} * kResyncPieceCount >= variant::kGameStructureSize);

// Runs on every machine at once, within one game turn.
void resync_game_by_packets();
