#pragma once
// One player's commands for one game turn; also the network exchange block and the
// recorded form of a turn.
#include <cstdint>

#include "kernel/layout.h"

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

#pragma pack(pop)

inline constexpr int kPacketSlots = 5;
