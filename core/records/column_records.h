#pragma once
// Columns (stacks of up to eight cubes) and the cube kinds they are built of.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

// 2048 records; record 0 is the default column.
struct Column {
  uint16_t use_count;
  uint8_t height_bits;  // bit 0 permanent; bits 1-3 own-ceiling code; bits 4-7 floor height
  uint16_t solid_mask;
  uint16_t floor_texture;
  uint8_t own_byte;
  uint16_t cubes[8];
};
GH_ASSERT_SIZE(Column, 24);
GH_ASSERT_OFFSET(Column, cubes, 8);

// Up to 512 kinds of nine texture numbers; word 4 is the top face.
struct CubeKind {
  uint16_t textures[9];
};
GH_ASSERT_SIZE(CubeKind, 18);

#pragma pack(pop)

// The own-ceiling code of height_bits: not 0 when cubes stand above an opening, so the
// column has a second run and keeps its full height when walls are lowered.
inline constexpr uint8_t kColumnOwnCeiling = 0x0E;
inline constexpr int kColumnSlots = 2048;
inline constexpr int kCubeKinds = 512;
