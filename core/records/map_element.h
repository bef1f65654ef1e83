#pragma once
// One of the 256 × 256 map cells of the block "Map".
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct MapElement {
  uint8_t flags;
  uint32_t data;  // column, first thing, wibble, ceiling, revealed bits
};
GH_ASSERT_SIZE(MapElement, 5);

#pragma pack(pop)

// MapElement::flags
inline constexpr uint8_t kCellGold = 0x01;
inline constexpr uint8_t kCellRoom = 0x02;
inline constexpr uint8_t kCellDigMark = 0x04;
inline constexpr uint8_t kCellEarth = 0x08;
inline constexpr uint8_t kCellSolid = 0x10;
inline constexpr uint8_t kCellHard = 0x20;
inline constexpr uint8_t kCellDoor = 0x40;
inline constexpr uint8_t kCellGoldDigMark = 0x80;

inline constexpr int kMapCells = 256 * 256;

#pragma pack(push, 1)

// The ceiling pass's parameters (set by ceiling_setup).
struct CeilingParameters {
  int32_t maximum;
  int32_t minimum;
  int32_t search_distance;
  int32_t search_count;
  int32_t step;
};
GH_ASSERT_SIZE(CeilingParameters, 20);

#pragma pack(pop)
