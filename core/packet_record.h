#pragma once
// One player's commands for one game turn; also the network exchange block and the
// recorded form of a turn. And the game structure's block that holds the packet
// recording and replay state.
#include <cstddef>
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct Packet {
  uint8_t stub[4];  // never read or written by the game code
  uint8_t checksum;
  uint8_t action;
  int16_t param1;
  int16_t param2;
  uint16_t pointer_x;
  uint16_t pointer_y;
  uint16_t control_bits;
  uint8_t flag_byte;
};
GH_ASSERT_SIZE(Packet, 17);
GH_ASSERT_OFFSET(Packet, checksum, 4);
GH_ASSERT_OFFSET(Packet, param1, 6);
GH_ASSERT_OFFSET(Packet, pointer_x, 10);
GH_ASSERT_OFFSET(Packet, control_bits, 14);
GH_ASSERT_OFFSET(Packet, flag_byte, 16);

// The header of a packet file as it lies on disk (little-endian).
struct PacketFileHeader {
  uint32_t zero0;
  uint32_t level_number;  // only the low byte is read back
  uint32_t zero8;
  uint8_t players_mask;   // bit i: player record i in use
  uint8_t computer_mask;  // bit i: in use and computer-controlled
  uint8_t checksums;      // the packet checksum flag when the file was written
};
GH_ASSERT_SIZE(PacketFileHeader, 15);

// Packet recording and replay state (1,351,299 .. 1,351,516 of the game structure).
// The first 18 bytes belong to others. The fields are read by name; a resync copies
// the block from save_active on as bytes.
struct PacketRecording {
  uint8_t unnamed_0[18];
  uint8_t save_active;  // record this game
  uint8_t load_active;  // replay a recording
  char file_name[150];
  uint8_t file_open;
  uint32_t file_handle;
  uint32_t file_position;
  PacketFileHeader header;  // as read
  uint32_t turns_in_file;
  int32_t fast_forward_turns;
  uint8_t fast_replay;      // nothing sets it
  uint8_t checksum_active;  // 1 at program start
  int32_t log_from_turn;    // -1 not set
  int32_t log_to_turn;
  int32_t quit_turn;        // -1 none
  uint8_t replay_view_player;
  uint8_t network_replay;   // nothing sets it

  operator uint8_t*() { return reinterpret_cast<uint8_t*>(this); }
  operator const uint8_t*() const { return reinterpret_cast<const uint8_t*>(this); }
};
GH_ASSERT_SIZE(PacketRecording, 218);
GH_ASSERT_OFFSET(PacketRecording, save_active, 1351317 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, file_name, 1351319 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, file_open, 1351469 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, file_handle, 1351470 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, file_position, 1351474 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, header, 1351478 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, turns_in_file, 1351493 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, fast_forward_turns, 1351497 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, fast_replay, 1351501 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, checksum_active, 1351502 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, log_from_turn, 1351503 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, quit_turn, 1351511 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, replay_view_player, 1351515 - 1351299);
GH_ASSERT_OFFSET(PacketRecording, network_replay, 1351516 - 1351299);

#pragma pack(pop)

inline constexpr int kPacketSlots = 5;
inline constexpr int kExchangeSlots = 4;  // the network exchange buffer: slots 0..3

// Control bits of a packet.
inline constexpr uint16_t kControlRotateA = 0x0001;
inline constexpr uint16_t kControlRotateB = 0x0002;
inline constexpr uint16_t kControlLeftDown = 0x0100;
inline constexpr uint16_t kControlRightDown = 0x0200;
inline constexpr uint16_t kControlLeftHeld = 0x0400;
inline constexpr uint16_t kControlRightHeld = 0x0800;
inline constexpr uint16_t kControlLeftReleased = 0x1000;
inline constexpr uint16_t kControlRightReleased = 0x2000;
inline constexpr uint16_t kControlOverGui = 0x4000;
inline constexpr uint16_t kControlMapPosition = 0x8000;
