#pragma once
// Per-creature-kind values read at start from the creature data text: 32 rows of 230
// bytes in the game structure. The reader names the fields it fills.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct CreatureStats {
  uint8_t bytes[230];
};
GH_ASSERT_SIZE(CreatureStats, 230);

#pragma pack(pop)

inline constexpr int kCreatureKinds = 32;  // kind 0 is not used
