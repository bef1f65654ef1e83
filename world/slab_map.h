#pragma once
// One of the 85 × 85 slabs of the level.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct SlabMap {
  uint8_t bytes[6];
};
GH_ASSERT_SIZE(SlabMap, 6);

#pragma pack(pop)

inline constexpr int kSlabsPerSide = 85;
inline constexpr int kSlabCount = kSlabsPerSide * kSlabsPerSide;
