#pragma once
// The renderer's records inside the game structure: lights, their cache rows and the
// light maps' work area.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

// 400 slots; slot 0 is never used.
struct Light {
  uint8_t flags;  // kLight* bits
  uint8_t list_flicker;  // bit 0 linked into a list; bits 1-7 flicker
  uint8_t intensity;
  uint8_t intensity_direction;
  uint8_t intensity_step;
  uint8_t range;  // cells, computed when applied
  uint8_t radius_direction;
  uint8_t intensity_max;
  uint8_t intensity_min;
  uint8_t min_radius;
  uint8_t unused_10[4];
  uint16_t index;
  uint16_t cache_row;
  uint32_t slab;  // slab number the light is bound to (from the description)
  uint16_t radius;  // 256 units per cell
  uint16_t turning_value;
  uint16_t value_26;
  int16_t turning_speed;
  uint16_t radius_step;
  uint16_t radius_max;
  uint16_t radius_min;
  uint16_t min_intensity;
  uint16_t next;  // next light in its list
  uint16_t x;
  uint16_t y;
  uint16_t z;
};
GH_ASSERT_SIZE(Light, 46);
GH_ASSERT_OFFSET(Light, index, 14);
GH_ASSERT_OFFSET(Light, slab, 18);
GH_ASSERT_OFFSET(Light, radius, 22);
GH_ASSERT_OFFSET(Light, next, 38);
GH_ASSERT_OFFSET(Light, x, 40);

inline constexpr uint8_t kLightAllocated = 0x01;
inline constexpr uint8_t kLightOn = 0x02;
inline constexpr uint8_t kLightDynamic = 0x04;
inline constexpr uint8_t kLightRecast = 0x08;
inline constexpr uint8_t kLightRadiusAnimates = 0x10;
inline constexpr uint8_t kLightIntensityAnimates = 0x20;
inline constexpr uint8_t kLightNoCache = 0x40;
inline constexpr uint8_t kLightStaticRecast = 0x80;

// The 20-byte input of light_create.
struct LightDescription {
  uint16_t radius;
  uint8_t intensity;
  uint8_t flicker;
  uint16_t turning_value;
  uint16_t unused_6;
  uint16_t value_26;
  uint16_t x;
  uint16_t y;
  uint16_t z;
  uint8_t unused_16;
  uint8_t dynamic;
  uint16_t slab;  // copied zero-extended into the light's slab number
};
GH_ASSERT_SIZE(LightDescription, 20);
GH_ASSERT_OFFSET(LightDescription, x, 10);
GH_ASSERT_OFFSET(LightDescription, dynamic, 17);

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
