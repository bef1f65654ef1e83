#pragma once
// The creatures that may still come through entrances, shared by all players.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct CreaturePool {
  int32_t count[32];  // per creature kind; -1 unlimited
  uint8_t empty;      // 1 when every kind 1..31 has a count of 0
};
GH_ASSERT_SIZE(CreaturePool, 129);

#pragma pack(pop)
