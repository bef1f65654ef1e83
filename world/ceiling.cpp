#include "world/ceiling.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "core/GameStructure.h"
#include "core/report_error.h"
#include "kernel/INITS.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"

namespace {

constexpr const char* kModule = "ceiling";

CeilingParameters& params() { return game.turn_state.ceiling; }

// The ceiling of one cell from a source of wall heights: the first bearing cell of the
// spiral around it, searched from step `first` on (the steps before bear nothing).
template <typename WallHeight>
uint32_t compute_cell_ceiling(int x, int y, const WallHeight& wall_height, int first = 0) {
  const CeilingParameters p = params();
  const int count = std::clamp<int32_t>(p.search_count, 0, kSpiralSteps);
  for (int i = first; i < count; ++i) {
    const int dx = spiral_offsets[i].dx;
    const int dy = spiral_offsets[i].dy;
    const int cx = x + dx;
    const int cy = y + dy;
    if (cx < 0 || cy < 0 || cx > 255 || cy > 255) continue;
    const int h = wall_height(cx, cy);
    if (h < 0) continue;
    const int r = std::max(std::abs(dx), std::abs(dy));
    int64_t ceiling;
    if (h < p.maximum)
      ceiling = std::min<int64_t>(h + int64_t{r} * p.step, p.maximum);
    else if (h > p.maximum)
      ceiling = std::max<int64_t>(h - int64_t{r} * p.step, p.minimum);
    else
      ceiling = p.maximum;
    return static_cast<uint32_t>(ceiling) & 0xF;
  }
  return static_cast<uint32_t>(p.maximum) & 0xF;
}

int live_wall_height(int x, int y) {
  return slab_wall_height(static_cast<uint32_t>(y * 256 + x), static_cast<uint32_t>(x),
                          static_cast<uint32_t>(y));
}

// The bearing height of a cell itself, -1 when it bears nothing: one column look-up
// where cell_is_solid and cell_floor_height take two.
int own_bearing_height(int x, int y) {
  const MapElement& m = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  const Column& c = column_at(map_column_index(m));
  if (column_own_ceiling_code(c) != 0) return column_top_cube_level(c);
  return (m.flags & kCellSolid) ? column_floor_level(c) : -1;
}

// The wall height seen from every cell of a box, held in the shared scratch grid
// (255 for none); cells outside the box are looked up on the map. The box's own
// bearing heights (and those of the row and column before it) are read once, as each
// is seen from up to four cells.
class WallHeights {
 public:
  WallHeights(int x0, int y0, int x1, int y1) : x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
    for (int y = std::max(y0 - 1, 0); y <= y1; ++y)
      for (int x = std::max(x0 - 1, 0); x <= x1; ++x) {
        const int h = own_bearing_height(x, y);
        own_[y * 256 + x] = h < 0 ? 255 : static_cast<uint8_t>(h);
      }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) scratch_[y * 256 + x] = first_bearing(x, y);
  }
  int operator()(int x, int y) const {
    if (x < x0_ || x > x1_ || y < y0_ || y > y1_) return live_wall_height(x, y);
    const uint8_t h = scratch_[y * 256 + x];
    return h == 255 ? -1 : h;
  }
  bool bears(int x, int y) const { return scratch_[y * 256 + x] != 255; }

 private:
  // As slab_wall_height: the cell, then its left, upper and upper-left neighbours.
  static uint8_t first_bearing(int x, int y) {
    const uint8_t* at = own_ + y * 256 + x;
    if (at[0] != 255) return at[0];
    if (x > 0 && at[-1] != 255) return at[-1];
    if (y > 0 && at[-256] != 255) return at[-256];
    if (x > 0 && y > 0) return at[-257];
    return 255;
  }
  static inline uint8_t own_[256 * 256];
  static inline uint8_t scratch_[256 * 256];
  int x0_, y0_, x1_, y1_;
};

// The spiral's ring r (the cells r steps away in x or y, whichever is more) begins at
// step (2r - 1)^2.
int ring_start(int r) { return r == 0 ? 0 : (2 * r - 1) * (2 * r - 1); }

// For every cell of the map, the ring of its spiral that holds its nearest bearing cell
// (255 when none is that near), by two raster passes over the eight neighbours: the
// whole-map pass then searches only that ring instead of every ring inside it. The grid
// has a border of far cells, so no neighbour needs a bounds test.
class NearestBearingRing {
 public:
  explicit NearestBearingRing(const WallHeights& heights) {
    std::fill(std::begin(ring_), std::end(ring_), uint8_t{255});
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        if (heights.bears(x, y)) ring_[at(x, y)] = 0;
    constexpr int kBefore[] = {-1, -kRow - 1, -kRow, -kRow + 1};
    constexpr int kAfter[] = {1, kRow + 1, kRow, kRow - 1};
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) relax(at(x, y), kBefore);
    for (int y = 255; y >= 0; --y)
      for (int x = 255; x >= 0; --x) relax(at(x, y), kAfter);
  }
  int operator()(int x, int y) const { return ring_[at(x, y)]; }

 private:
  static constexpr int kRow = 258;
  static int at(int x, int y) { return (y + 1) * kRow + x + 1; }
  static void relax(int i, const int (&neighbours)[4]) {
    if (ring_[i] == 0) return;
    int r = ring_[i];
    for (int n : neighbours) r = std::min(r, ring_[i + n] + 1);
    ring_[i] = static_cast<uint8_t>(std::min(r, 255));
  }
  static inline uint8_t ring_[kRow * kRow];
};

// The same ring for the cells of a box of heights, from the bearing cells in the box
// alone: an area refresh's box reaches as far round each changed cell as its spiral
// searches, and inside a box a cell r steps away is r steps of a king's walk away, so
// the ring found is the spiral's own for every cell whose search stays in the box.
class BoxBearingRing {
 public:
  BoxBearingRing(const WallHeights& heights, int x0, int y0, int x1, int y1)
      : x0_(x0), y0_(y0), row_(x1 - x0 + 3) {
    const int rows = y1 - y0 + 3;
    std::fill(ring_, ring_ + row_ * rows, uint8_t{255});
    const int before[] = {-1, -row_ - 1, -row_, -row_ + 1};
    const int after[] = {1, row_ + 1, row_, row_ - 1};
    // The first pass marks the bearing cells as it goes: the neighbours it reads are done.
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const int i = at(x, y);
        if (heights.bears(x, y)) ring_[i] = 0;
        else relax(i, before);
      }
    for (int y = y1; y >= y0; --y)
      for (int x = x1; x >= x0; --x) relax(at(x, y), after);
  }
  int operator()(int x, int y) const { return ring_[at(x, y)]; }

 private:
  int at(int x, int y) const { return (y - y0_ + 1) * row_ + x - x0_ + 1; }
  static void relax(int i, const int (&neighbours)[4]) {
    if (ring_[i] == 0) return;
    int r = ring_[i];
    for (int n : neighbours) r = std::min(r, ring_[i + n] + 1);
    ring_[i] = static_cast<uint8_t>(std::min(r, 255));
  }
  static inline uint8_t ring_[258 * 258];
  int x0_, y0_, row_;
};

}  // namespace

bool cell_is_solid(uint32_t x, uint32_t y) {
  const MapElement& m = map_element_at(x, y);
  if (m.flags & kCellSolid) return true;
  return column_own_ceiling_code(column_at(map_column_index(m))) != 0;
}

int cell_floor_height(uint32_t x, uint32_t y) {
  const Column& c = column_at(map_column_index(map_element_at(x, y)));
  if (column_own_ceiling_code(c) != 0) return column_top_cube_level(c);
  return column_floor_level(c);
}

int slab_wall_height(uint32_t /*cell_number*/, uint32_t x, uint32_t y) {
  if (cell_is_solid(x, y)) return cell_floor_height(x, y);
  if (x > 0 && cell_is_solid(x - 1, y)) return cell_floor_height(x - 1, y);
  if (y > 0 && cell_is_solid(x, y - 1)) return cell_floor_height(x, y - 1);
  if (x > 0 && y > 0 && cell_is_solid(x - 1, y - 1)) return cell_floor_height(x - 1, y - 1);
  return -1;
}

int ceiling_setup(int32_t maximum, int32_t minimum, int32_t step) {
  if (step <= 0) return report_error(kModule, __LINE__, "Illegal ceiling step value"), 0;
  if (maximum > 15) return report_error(kModule, __LINE__, "Max height is too high"), 0;
  if (minimum > maximum)
    return report_error(kModule, __LINE__, "Ceiling max height is smaller than min height"), 0;
  CeilingParameters& p = params();
  const int32_t distance = std::min<int32_t>((maximum - minimum) / step, 2500);
  p.search_distance = distance;
  if (distance > 20) return report_error(kModule, __LINE__, "Ceiling search distance too big"), 0;
  p.maximum = maximum;
  p.minimum = minimum;
  p.step = step;
  p.search_count = (2 * distance + 1) * (2 * distance + 1);
  return 1;
}

int ceiling_compute_all() {
  WallHeights heights(0, 0, 255, 255);
  const NearestBearingRing ring(heights);
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x)
      map_set_ceiling_bits(map_element_at(x, y), compute_cell_ceiling(x, y, heights, ring_start(ring(x, y))));
  return 1;
}

void ceiling_update_area(int x0, int y0, int x1, int y1) {
  const int32_t search_distance = params().search_distance;  // a copy: the field is packed
  const int distance = std::clamp<int32_t>(search_distance, 0, 20);
  const int w = std::min(distance, 4);
  const int ax0 = std::max(x0 - w, 0);
  const int ay0 = std::max(y0 - w, 0);
  const int ax1 = std::min(x1 + w, 256) - 1;
  const int ay1 = std::min(y1 + w, 256) - 1;
  if (ax0 > ax1 || ay0 > ay1) return;
  const int bx0 = std::max(ax0 - distance, 0), by0 = std::max(ay0 - distance, 0);
  const int bx1 = std::min(ax1 + distance, 255), by1 = std::min(ay1 + distance, 255);
  WallHeights heights(bx0, by0, bx1, by1);
  // A search longer than the box is wide (counts from a saved game) starts at its first step.
  const int32_t count = params().search_count;
  if (count > (2 * distance + 1) * (2 * distance + 1)) {
    for (int y = ay0; y <= ay1; ++y)
      for (int x = ax0; x <= ax1; ++x) map_set_ceiling_bits(map_element_at(x, y), compute_cell_ceiling(x, y, heights));
    return;
  }
  const BoxBearingRing ring(heights, bx0, by0, bx1, by1);
  for (int y = ay0; y <= ay1; ++y)
    for (int x = ax0; x <= ax1; ++x)
      map_set_ceiling_bits(map_element_at(x, y), compute_cell_ceiling(x, y, heights, ring_start(ring(x, y))));
}
