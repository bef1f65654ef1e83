#pragma once
// A level marker that scripts refer to: 32 in the block "ActionPoint"; record 0 is
// never used.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct ActionPoint {
  uint8_t flags;  // bit 0 in use
  uint16_t x;
  uint16_t y;
  uint16_t range;
  uint16_t number;
  uint8_t players_inside;
};
GH_ASSERT_SIZE(ActionPoint, 10);
GH_ASSERT_OFFSET(ActionPoint, number, 7);
GH_ASSERT_OFFSET(ActionPoint, players_inside, 9);

#pragma pack(pop)

inline constexpr int kActionPointSlots = 32;
