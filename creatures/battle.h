#pragma once
// A battle record: 33 in the game structure, row 0 never used.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct Battle {
  uint8_t bytes[17];
};
GH_ASSERT_SIZE(Battle, 17);

#pragma pack(pop)

inline constexpr int kBattleSlots = 33;
