#pragma once
// Resynchronisation: when the players' turns differ, the host (the first human player)
// deflates its whole game structure into a file and sends it in pieces to every other
// human player; each of them takes it over, keeping what belongs to its own machine.
#include <cstddef>
#include <cstdint>

#include "core/packet_record.h"

inline constexpr int kResyncProgressSteps = 32;
inline constexpr uint32_t kResyncPieces = 31;
inline constexpr uint32_t kResyncScratchBytes = 65536;
// The packet recording and replay state a receiver keeps: the block from its fifth
// field on (the file state before it is the same on every machine).
inline constexpr size_t kResyncKeptRecordingFrom = offsetof(PacketRecording, save_active);
inline constexpr size_t kResyncKeptRecordingBytes = 200;

// Resynchronises the game: the expansion build's deflated file, or the base build's
// pieces of the structure as it lies in memory (base/resync_by_packets.h).

void resync_game();
// The box with the progress bar; total is always kResyncProgressSteps.
void draw_resync_progress(int done, int total, int32_t left);
// The first player in use and not computer-controlled, or -1.
int resync_host();
// The host sends the 4-byte size to every other human player; the others receive it.
int resync_exchange_size(uint32_t& size, int host);
// The host's sending of the file in kResyncPieces pieces and a remainder.
int resync_send_file(const char* name, uint32_t size, int host);

// What the receiver's piece callback keeps between pieces.
struct ResyncReceiveState {
  uint32_t remaining;
  uint32_t piece_size;
  int count;
  int host;
  int32_t left;
};
using ResyncInput = void (*)(uint8_t* buffer, ResyncReceiveState& state);
// Inflates into dest (room for dest_size bytes, never more), offering the buffer with
// piece_size bytes after each call of input. The bytes produced when the stream ended,
// else 0.
uint32_t resync_inflate(uint8_t* dest, uint32_t dest_size, uint8_t* buffer, uint32_t piece_size, ResyncInput input,
                        ResyncReceiveState& state);
void resync_receive_piece(uint8_t* buffer, ResyncReceiveState& state);
