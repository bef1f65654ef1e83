#pragma once
// One of the 85 × 85 slabs of the level.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct SlabMap {
  uint8_t slab;         // slab kind 0..57
  uint16_t next_slab;   // next slab of the same room (slab number), 0 ends the list
  uint8_t room;         // room index, 0 none
  uint8_t health;
  uint8_t owner;        // bits 0-2 owner; bits 3-4 floor variant
};
GH_ASSERT_SIZE(SlabMap, 6);
GH_ASSERT_OFFSET(SlabMap, next_slab, 1);
GH_ASSERT_OFFSET(SlabMap, room, 3);
GH_ASSERT_OFFSET(SlabMap, health, 4);
GH_ASSERT_OFFSET(SlabMap, owner, 5);

#pragma pack(pop)

// The slab kinds the rules name (SlabMap::slab). Lava is 12 and water 13: a slab's floor
// variant 1 remembers lava under a bridge, 2 water.
inline constexpr uint8_t kSlabGold = 1;
inline constexpr uint8_t kSlabEarth = 2;
inline constexpr uint8_t kSlabPath = 10;
inline constexpr uint8_t kSlabClaimed = 11;
inline constexpr uint8_t kSlabLava = 12;
inline constexpr uint8_t kSlabWater = 13;
inline constexpr uint8_t kSlabBridge = 51;
inline constexpr uint8_t kSlabGem = 52;

inline constexpr int kSlabsPerSide = 85;
inline constexpr int kSlabCount = kSlabsPerSide * kSlabsPerSide;
