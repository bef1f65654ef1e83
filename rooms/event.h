#pragma once
// An in-game event record: 100 in the block "Event".
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct Event {
  uint8_t bytes[21];
};
GH_ASSERT_SIZE(Event, 21);

#pragma pack(pop)

inline constexpr int kEventSlots = 100;
