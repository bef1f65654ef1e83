#pragma once
// What the scene walk and the face emitters of the 3D engine share: the vertex row,
// wibble entry and bit-run records, the face variants and the three variants' row steps.
#include <cstdint>

#include "core/GameStructure.h"
#include "render/ENGINE3.h"

inline constexpr int kCornerMin = -31;
inline constexpr int kCorners = 64;      // offsets -31..+32 from the camera's cell
inline constexpr int kVertexSlots = 16;  // levels 0..8 used; slot 8 the ceiling in first person
inline constexpr int kCeilingSlot = 8;

struct VertexRow {
  ViewVertex v[kCorners][kVertexSlots];
};

inline ViewVertex& corner_vertex(VertexRow& row, int offset, int level) {
  int i = offset - kCornerMin;
  i = i < 0 ? 0 : (i >= kCorners ? kCorners - 1 : i);
  return row.v[i][level & (kVertexSlots - 1)];
}

struct WibbleEntry {
  int32_t dx, dy, dz, dlight;
  int32_t screen_dx, screen_dy;  // 1/256 pixel, orthographic
  int32_t spare[2];
};

struct MaskRuns {
  uint8_t bottom_top;    // the first clear level from the bottom
  uint8_t second_start;  // levels second_start..second_end-1 form the second run (0: none)
  uint8_t second_end;
  uint8_t length;        // the highest level needed
};

// The face variant of the frame.
enum class FaceVariant : uint8_t { ortho, low_walls, perspective };
