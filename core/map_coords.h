#pragma once
// Map geometry in plain numbers: a map cell is 256 coordinate units and its high byte is
// the cell, a slab is 3 by 3 cells, the map 256 cells a side. Inline only.
#include <algorithm>
#include <cstdint>

#include "core/thing.h"

// Both ends included.
inline bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

inline uint16_t clamp_coord(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 65535)); }
inline int clamp_cell(int cell) { return std::clamp(cell, 0, 255); }
// The map cell of a coordinate, held on the map.
inline int32_t cell_of_coord(int32_t coord) { return std::clamp(coord / 256, 0, 255); }
inline bool cell_on_map(int x, int y) { return x >= 0 && y >= 0 && x < 256 && y < 256; }

inline Coord3d cell_centre(int x, int y, int z = 0) {
  return Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(z)};
}
// The centre of slab (sx, sy), the centre of its middle cell.
inline Coord3d slab_centre(int sx, int sy, int z = 0) {
  return Coord3d{uint16_t(sx * 768 + 384), uint16_t(sy * 768 + 384), uint16_t(z)};
}
