/*
 * Measures distance between map points in three ways: a table-based estimate of the straight line,
 * an exact square, and the longest single axis. Differences are widened to 64 bits first, so
 * extreme coordinates do not overflow.
 */
#include "core/distance.h"

#include <cstdint>

uint32_t approx_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = static_cast<int64_t>(x2) - x1;
  int64_t dy = static_cast<int64_t>(y2) - y1;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  const int64_t longer = dx > dy ? dx : dy;
  const int64_t shorter = dx > dy ? dy : dx;
  if (longer == 0) return 0;
  // The leg ratio picks a factor from 0..256: legs 3000 and 4000 give entry 192, which is 10240,
  // and so 5000. The zero test above prevents a division by zero.
  return static_cast<uint32_t>((longer * distance_factor_table[shorter * 256 / longer]) >> 13);
}

uint32_t approx_distance_2d(const Coord3d& a, const Coord3d& b) {
  return approx_distance_ints(a.x, a.y, b.x, b.y);
}

namespace {
int64_t abs64(int64_t v) { return v < 0 ? -v : v; }
}  // namespace

int64_t distance_squared_2d(const Coord3d& a, const Coord3d& b) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  return dx * dx + dy * dy;
}

int32_t chebyshev_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = abs64(int64_t(x2) - x1), dy = abs64(int64_t(y2) - y1);
  const int64_t d = dx > dy ? dx : dy;
  return d > INT32_MAX ? INT32_MAX : int32_t(d);
}

int32_t chebyshev_distance_2d(const Coord3d& a, const Coord3d& b) {
  return chebyshev_distance_ints(a.x, a.y, b.x, b.y);
}

int32_t chebyshev_distance_3d(const Coord3d& a, const Coord3d& b) {
  const int32_t d = chebyshev_distance_2d(a, b);
  // Height competes for the maximum instead of being added: 300 across and 500 up gives 500.
  const int32_t dz = int32_t(abs64(int64_t(int16_t(b.z)) - int16_t(a.z)));
  return dz > d ? dz : d;
}

bool positions_equal(const Coord3d& a, const Coord3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
