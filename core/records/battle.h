#pragma once
// A battle record: 33 in the game structure, row 0 never used. Members are chained
// through battle_next and battle_prev of their control records; a row is free while
// its member count is 0.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct Battle {
  uint32_t member_count;
  uint8_t reserved[9];
  uint16_t first;
  uint16_t last;
};
GH_ASSERT_SIZE(Battle, 17);
GH_ASSERT_OFFSET(Battle, member_count, 0);
GH_ASSERT_OFFSET(Battle, first, 13);
GH_ASSERT_OFFSET(Battle, last, 15);

#pragma pack(pop)

inline constexpr int kBattleSlots = 33;
