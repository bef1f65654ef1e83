#pragma once
// One byte per map cell, row-major: the input of the navigation mesh.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct NavigationMap {
  uint8_t cells[256 * 256];
};
GH_ASSERT_SIZE(NavigationMap, 65536);

#pragma pack(pop)
