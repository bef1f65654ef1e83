#pragma once
// The renderer's records inside the game structure: lights, their cache rows and the
// light maps' work area.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

// 400 slots; slot 0 is never used.
struct Light {
  uint8_t bytes[46];
};
GH_ASSERT_SIZE(Light, 46);

// 40 rows; row 0 is never used; dynamic lights take rows 1..39.
struct LightCache {
  uint8_t bytes[129];
};
GH_ASSERT_SIZE(LightCache, 129);

// One entry of the table of cells around a light, ordered by distance.
struct LightOffset {
  uint8_t used;
  uint8_t ring;
  int8_t dx;
  int8_t dy;
  int32_t distance;
};
GH_ASSERT_SIZE(LightOffset, 8);

// The static light map and the light values that follow it.
struct LightWorkArea {
  uint16_t static_light_map[256 * 256];
  int32_t light_ambient_step;
  uint8_t light_quality;
  uint8_t tables_built;
  uint32_t light_seed;
  uint32_t offset_table_used;
};
GH_ASSERT_SIZE(LightWorkArea, 131086);

#pragma pack(pop)

inline constexpr int kLightSlots = 400;
inline constexpr int kLightCacheRows = 40;
