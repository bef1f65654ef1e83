#include "world/ceiling.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/report_error.h"
#include "render/LIGHT.h"
#include "world/world_services.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"

namespace {

constexpr const char* kModule = "ceiling";

CeilingParameters& params() { return game.turn_state.ceiling; }

// The ceiling of one cell from a source of wall heights.
template <typename WallHeight>
uint32_t compute_cell_ceiling(int x, int y, const WallHeight& wall_height) {
  const CeilingParameters p = params();
  const int count = std::clamp<int32_t>(p.search_count, 0, kSpiralSteps);
  for (int i = 0; i < count; ++i) {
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

// The wall height seen from every cell of a box, held in the shared scratch grid
// (255 for none); cells outside the box are looked up on the map.
class WallHeights {
 public:
  WallHeights(int x0, int y0, int x1, int y1) : x0_(x0), y0_(y0), x1_(x1), y1_(y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const int h = live_wall_height(x, y);
        scratch_[y * 256 + x] = h < 0 ? 255 : static_cast<uint8_t>(h);
      }
  }
  int operator()(int x, int y) const {
    if (x < x0_ || x > x1_ || y < y0_ || y > y1_) return live_wall_height(x, y);
    const uint8_t h = scratch_[y * 256 + x];
    return h == 255 ? -1 : h;
  }

 private:
  static inline uint8_t scratch_[256 * 256];
  int x0_, y0_, x1_, y1_;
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
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x)
      map_set_ceiling_bits(map_element_at(x, y), compute_cell_ceiling(x, y, heights));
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
  WallHeights heights(std::max(ax0 - distance, 0), std::max(ay0 - distance, 0),
                      std::min(ax1 + distance, 255), std::min(ay1 + distance, 255));
  for (int y = ay0; y <= ay1; ++y)
    for (int x = ax0; x <= ax1; ++x)
      map_set_ceiling_bits(map_element_at(x, y), compute_cell_ceiling(x, y, heights));
}
