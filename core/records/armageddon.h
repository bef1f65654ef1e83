#pragma once
// The block "Armageddon": the gathering of every creature at the caster's heart.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct Armageddon {
  int32_t delay;     // before creatures start arriving
  int32_t duration;  // of the gathering after the last arrival
  uint16_t x;
  uint16_t y;
  uint16_t z;
};
GH_ASSERT_SIZE(Armageddon, 14);

#pragma pack(pop)
