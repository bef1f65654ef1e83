// Which map cells a frame visits: the row extents of the view circle, narrowed by the
// first-person view wedge and occlusion, or replaced by the map under the window in
// the isometric view.
#include "render/engine_rows.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Kymath.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "world/MAPWHO.h"

namespace {

constexpr int32_t kExtentMin = -30, kExtentMax = 31;

void clear_extents() {
  for (RowExtent& e : engine_view.extents) e = {0, 0};
}

RowExtent limited(int64_t first, int64_t last) {
  return {static_cast<int32_t>(std::clamp<int64_t>(first, kExtentMin, kExtentMax)),
          static_cast<int32_t>(std::clamp<int64_t>(last, kExtentMin, kExtentMax))};
}

// Narrows cells [lo, hi] (inclusive) of map row `row` to where p·g + k <= 0 holds for
// the cell's span, p in map units.
void narrow_by_half_plane(int64_t gx, int64_t gy, int64_t ax, int64_t ay, int64_t row, int64_t& lo, int64_t& hi) {
  const int64_t py = row * 256 + 128;
  const int64_t k = (py - ay) * gy - ax * gx;
  if (gx == 0) {
    if (k > 0) hi = lo - 1;
    return;
  }
  const int64_t bound = -k / gx;  // px on the line
  const int64_t cell = (bound >= 0 ? bound : bound - 255) / 256;
  if (gx > 0) hi = std::min(hi, cell);
  else lo = std::max(lo, cell);
}

// The first-person view wedge: apex 6 cells behind the camera, opening by the window's
// width over the lens factor.
void narrow_by_wedge(int32_t yaw, int32_t window_width) {
  const int64_t dx = angle_sin(yaw), dy = -int64_t{angle_cos(yaw)};
  const int64_t px = -dy, py = dx;
  const int64_t slope = int64_t{window_width} * 32768 / std::max(engine_view.lens_factor, 1);
  const int64_t ax = engine_view.camera_x - 6 * dx * 256 / 65536, ay = engine_view.camera_y - 6 * dy * 256 / 65536;
  const int64_t g1x = px - slope * dx / 65536, g1y = py - slope * dy / 65536;
  const int64_t g2x = -px - slope * dx / 65536, g2y = -py - slope * dy / 65536;
  const int32_t cx = engine_view.camera_cell_x;
  for (int offset = kRowOffsetMin; offset < kRowOffsetMin + kRowExtents; ++offset) {
    RowExtent& e = row_extent(offset);
    if (e.last <= e.first) continue;
    const int64_t row = engine_view.camera_cell_y + offset - 1;
    int64_t lo = cx + e.first, hi = cx + e.last - 1;
    narrow_by_half_plane(g1x, g1y, ax, ay, row, lo, hi);
    narrow_by_half_plane(g2x, g2y, ax, ay, row, lo, hi);
    e = hi < lo ? RowExtent{0, 0} : limited(lo - cx, hi + 1 - cx);
  }
}

}  // namespace

void compute_view_circle() {
  clear_extents();
  const int32_t d = engine_view.distance;
  for (int32_t j = 0; j <= d; ++j) {
    const int32_t w = static_cast<int32_t>(KySqrt(static_cast<uint32_t>((d + 1) * (d + 1) - j * j)));
    row_extent(j) = limited(-w, w + 1);
    row_extent(-j) = limited(-w, w + 1);
  }
  if (engine_view.perspective) narrow_by_wedge(engine_view.yaw, graphics_window.window_width);
}

// ---- the isometric view: the map under the window ----

namespace {

struct RowSpan {
  int64_t min_x = INT64_MAX, max_x = INT64_MIN;
  void include(int64_t x) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
  }
};

struct MapPoint16 {
  int64_t x, y;
};

// One edge walked down the rows it crosses: x stepped by a fixed 16.16 slope from one
// row boundary to the next, each row taking the x where the edge enters and leaves it.
// Rows outside the table are stepped over in one jump, which gives the same x.
void step_edge(MapPoint16 p, MapPoint16 q, int64_t first_row, RowSpan* rows, int count) {
  if (q.y < p.y) std::swap(p, q);
  auto take = [&](int64_t row, int64_t x) {
    if (row >= first_row && row < first_row + count) rows[row - first_row].include(x);
  };
  const int64_t r0 = p.y >> 16, r1 = q.y >> 16;
  if (r0 == r1) {
    take(r0, p.x);
    take(r0, q.x);
    return;
  }
  const int64_t slope = ((q.x - p.x) << 16) / (q.y - p.y);
  const int64_t leaves_r0 = p.x + (slope * (((r0 + 1) << 16) - p.y) >> 16);
  auto leaves = [&](int64_t r) { return leaves_r0 + (r - r0) * slope; };  // where the edge leaves row r
  const int64_t from = std::max(r0, first_row - 1), to = std::min(r1 - 1, first_row + count);
  for (int64_t r = from; r <= to; ++r) {
    take(r, r == r0 ? p.x : leaves(r - 1));
    take(r, leaves(r));
  }
  // The last row: from the boundary to the end, or only the end when the edge ends on it.
  take(r1, q.y == r1 << 16 ? q.x : leaves(r1 - 1));
  take(r1, q.x);
}

}  // namespace

void rasterise_map_quadrilateral(const QuarterPoint (&corners)[4]) {
  clear_extents();
  // Far enough outside the map for any window corner; keeps the 16.16 products in 64 bits.
  constexpr int32_t kReach = 1 << 20;
  MapPoint16 map[4];
  for (int i = 0; i < 4; ++i)
    map[i] = {int64_t{std::clamp(corners[i].a, -kReach, kReach)} << 14,
              int64_t{std::clamp(corners[i].b, -kReach, kReach)} << 14};
  const int32_t cx = engine_view.camera_cell_x;
  const int64_t first_row = int64_t{engine_view.camera_cell_y} + kRowOffsetMin - 1;
  RowSpan rows[kRowExtents];
  for (int i = 0; i < 4; ++i) step_edge(map[i], map[(i + 1) & 3], first_row, rows, kRowExtents);
  for (int i = 0; i < kRowExtents; ++i) {
    if (rows[i].min_x > rows[i].max_x) continue;
    row_extent(kRowOffsetMin + i) = limited((rows[i].min_x >> 16) - cx, (rows[i].max_x >> 16) + 1 - cx);
  }
}

void compute_visible_quadrilateral() {
  const int32_t w = engine_view.clip_width, h = engine_view.clip_height;
  const int32_t out = static_cast<int32_t>(int64_t{engine_view.zoom} * 3 / 512);
  const int32_t drop = std::abs(engine_view.axis_h.y / 32);
  const ScreenPoint corners[4] = {{-out, -out}, {w + out, -out}, {w + out, h + drop + out}, {-out, h + drop + out}};
  QuarterPoint map[4];
  for (int i = 0; i < 4; ++i)
    if (!solve_screen_to_quarter_cell(corners[i].x, corners[i].y, 0, map[i].a, map[i].b)) return;
  rasterise_map_quadrilateral(map);
}

// ---- first person: occlusion ----

namespace {

bool solid(int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x > 255 || y > 255) return true;
  return (map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)).flags & kCellSolid) != 0;
}

struct Bound {
  int64_t at = 0;
  bool valid = false;
};

// The nearest solid cell of one row from X towards `end` (inclusive), if any.
bool nearest_solid(int64_t x0, int64_t end, int64_t y, int64_t& found) {
  const int64_t step = end >= x0 ? 1 : -1;
  for (int64_t x = x0;; x += step) {
    if (solid(x, y)) {
      found = x;
      return true;
    }
    if (x == end) return false;
  }
}

void camera_row_bounds(int64_t X, int64_t Y, Bound& L, Bound& R) {
  RowExtent& e = row_extent(1);
  int64_t xs[3];
  const int64_t rows[3] = {Y, Y - 1, Y + 1};
  bool all = true;
  for (int i = 0; i < 3; ++i) all = all && nearest_solid(X, X + e.first, rows[i], xs[i]);
  if (all) {
    L = {std::min({xs[0], xs[1], xs[2]}), true};
    e.first = static_cast<int32_t>(L.at - X);
  }
  all = true;
  for (int i = 0; i < 3; ++i) all = all && nearest_solid(X, X + e.last, rows[i], xs[i]);
  if (all) {
    R = {std::max({xs[0], xs[1], xs[2]}), true};
    e.last = static_cast<int32_t>(R.at - X + 1);
  }
}

struct RowScan {
  int64_t X, y, m, o, h;
};

void narrow_left(const RowScan& r, RowExtent& e, Bound& L) {
  const int64_t previous = L.at;
  bool moved = false;
  if (r.m >= 2) {
    const int64_t q = (L.at - r.X) / (r.m - 1);
    if (q >= 2) {
      L.at += q - 1;
      moved = true;
    }
  }
  int64_t g = L.at - 1;
  if (solid(L.at, r.y))
    for (g = L.at; g + 1 <= r.h && solid(g + 1, r.y);) ++g;
  if (moved || g > L.at || solid(g, r.y)) {
    e.first = static_cast<int32_t>(L.at - r.X - 1);
    L = {g, true};
    return;
  }
  int64_t t = r.o;
  if (r.m == 1 || (t = L.at + (g - r.X) / (r.m - 1) - 1) < r.o) {
    t = r.o;
    L.valid = false;
  } else {
    e.first = static_cast<int32_t>(t - r.X - 1);
    L = {t, true};
  }
  for (int64_t c = previous; c >= t; --c)
    if (solid(c, r.y)) {
      e.first = static_cast<int32_t>(c - r.X - 1);
      L = {c, true};
      break;
    }
}

void narrow_right(const RowScan& r, RowExtent& e, Bound& R) {
  const int64_t previous = R.at;
  bool moved = false;
  if (r.m >= 2) {
    const int64_t q = (R.at - r.X) / (r.m - 1);
    if (q <= -2) {
      R.at += q + 1;
      moved = true;
    }
  }
  int64_t f = R.at + 1;
  if (solid(R.at, r.y))
    for (f = R.at; f - 1 >= r.o && solid(f - 1, r.y);) --f;
  if (moved || f < R.at || solid(f, r.y)) {
    e.last = static_cast<int32_t>(R.at - r.X + 2);
    R = {f, true};
    return;
  }
  int64_t t = r.h;
  if (r.m == 1 || (t = R.at + (f - r.X) / (r.m - 1) + 1) > r.h) {
    t = r.h;
    R.valid = false;
  } else {
    e.last = static_cast<int32_t>(t - r.X + 2);
    R = {t, true};
  }
  for (int64_t c = previous; c <= t; ++c)
    if (solid(c, r.y)) {
      e.last = static_cast<int32_t>(c - r.X + 2);
      R = {c, true};
      break;
    }
}

void clear_from(int s, int64_t m, int64_t count) {
  for (; m < count; ++m) row_extent(static_cast<int>(s * m + 1)) = {0, 0};
}

void occlusion_run(int s, int64_t count) {
  const int64_t X = engine_view.camera_cell_x, Y = engine_view.camera_cell_y, d = engine_view.distance;
  Bound L, R;
  camera_row_bounds(X, Y, L, R);
  for (int64_t m = 1; m < count; ++m) {
    RowExtent& e = row_extent(static_cast<int>(s * m + 1));
    if (e.last <= e.first) return clear_from(s, m, count);
    const RowScan r{X, Y + s * m, m, X + e.first, X + e.last};
    L.at = L.valid ? std::max(L.at, r.o) : r.o;
    R.at = R.valid ? std::min(R.at, r.h) : r.h;
    narrow_left(r, e, L);
    narrow_right(r, e, R);
    e.first = static_cast<int32_t>(std::max<int64_t>(e.first, -d));
    e.last = static_cast<int32_t>(std::min<int64_t>(e.last, d));
    if (e.last <= e.first) return clear_from(s, m, count);
  }
}

}  // namespace

void compute_view_row_extents() {
  occlusion_run(+1, engine_view.distance);
  occlusion_run(-1, engine_view.distance + 2);
}
