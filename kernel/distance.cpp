/*
 * Estimates straight-line distance without a square root, scaling the longer leg by a table factor
 * chosen from the legs' ratio; 64-bit differences keep far-apart coordinates from overflowing.
 */
#include "kernel/distance.h"

uint32_t approx_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x2) - x1;
  int64_t dy = static_cast<int64_t>(y2) - y1;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  const int64_t longer = dx > dy ? dx : dy;
  const int64_t shorter = dx > dy ? dy : dx;
  if (longer == 0) return 0;
  return static_cast<uint32_t>((longer * distance_factor_table[shorter * 256 / longer]) >> 13);
}

uint32_t approx_distance_2d(const Coord3d& a, const Coord3d& b) {
  return approx_distance_ints(a.x, a.y, b.x, b.y);
}
