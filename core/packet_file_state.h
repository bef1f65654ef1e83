#pragma once
// The questions the game asks of the packet recording and replay state
// (game.packet_recording, whose fields the record names).
#include <cstdint>

#include "core/GameStructure.h"

namespace packet_file {

// A packet file is named for recording or replay.
inline bool active() { return game.packet_recording.save_active != 0 || game.packet_recording.load_active != 0; }
inline int32_t fast_forward_turns() { return game.packet_recording.fast_forward_turns; }
// -1: none.
inline int32_t quit_turn() { return game.packet_recording.quit_turn; }
inline void set_quit_turn(int32_t turn) { game.packet_recording.quit_turn = turn; }

}  // namespace packet_file
