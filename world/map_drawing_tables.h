#pragma once
// The map-drawing and slab tables that lie before the light offset table in the
// game structure.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct MapDrawingTables {
  uint8_t bytes[32741];
};
GH_ASSERT_SIZE(MapDrawingTables, 32741);

#pragma pack(pop)
