#pragma once
// A room record: 150 in the block "Rooms"; rooms 1..149 are handed out.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct Room {
  uint8_t flags;  // bit 0 in use
  uint16_t index;
  int8_t owner;
  uint16_t prev_of_kind;
  uint16_t next_of_kind;
  uint8_t unnamed_8[2];
  uint16_t kind;
  uint8_t unnamed_12[57];
};
GH_ASSERT_SIZE(Room, 69);
GH_ASSERT_OFFSET(Room, owner, 3);
GH_ASSERT_OFFSET(Room, prev_of_kind, 4);
GH_ASSERT_OFFSET(Room, next_of_kind, 6);
GH_ASSERT_OFFSET(Room, kind, 10);

#pragma pack(pop)

inline constexpr int kRoomSlots = 150;
inline constexpr int kRoomKinds = 17;
inline constexpr uint8_t kRoomInUse = 0x01;
