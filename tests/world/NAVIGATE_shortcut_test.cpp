// Point location and the shaping pass take short cuts (hints kept per mesh point, edges
// not asked twice while nothing flipped). On a kit level's mesh they must give exactly
// what the plain walk from the per-square cache and the plain flip loop give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "navigate_support.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"

namespace {

int64_t side(int a, int b, int64_t x, int64_t y) {
  const int64_t ax = nav_points[a].x * 256 - x, ay = nav_points[a].y * 256 - y;
  const int64_t bx = nav_points[b].x * 256 - x, by = nav_points[b].y * 256 - y;
  const int64_t c = ax * by - ay * bx;
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// The plain walk: start in the cache entry of the query's square, step out of the
// edges the query lies outside, store the result, then break ties towards (257, 257).
struct PlainLocator {
  int32_t cache[4][4];

  int find(int32_t x, int32_t y) {
    const int sx = std::clamp(x >> 14, 0, 3), sy = std::clamp(y >> 14, 0, 3);
    int t = cache[sy][sx];
    if (!nav_triangle_live(t)) t = triangle_find_first_used(x, y);
    for (;;) {
      const NavTriangle& tr = nav_triangles[t];
      int code = 0;
      for (int e = 0; e < 3; ++e)
        if (side(tr.p[e], tr.p[nav_next(e)], x, y) > 0) code |= 1 << e;
      if (code == 0) break;
      int j = code == 3 ? 1 : code == 5 ? 0 : 2;
      if (code == 1 || code == 2 || code == 4) t = tr.n[code >> 1];
      else if (rotate_to_wedge(x, y, t, j) < 0) return -1;
      if (t < 0) return -1;
    }
    cache[sy][sx] = t;
    const int32_t g = 257 * 256;
    const NavTriangle& tr = nav_triangles[t];
    for (int k = 0; k < 3; ++k)
      if (nav_points[tr.p[k]].x * 256 == x && nav_points[tr.p[k]].y * 256 == y) {
        int tt = t, jj = k;
        return rotate_to_wedge(g, g, tt, jj) >= 0 ? tt : t;
      }
    for (int j = 0; j < 3; ++j)
      if (side(tr.p[j], tr.p[nav_next(j)], x, y) == 0)
        return tr.n[j] >= 0 && side(tr.p[j], tr.p[nav_next(j)], g, g) > 0 ? tr.n[j] : t;
    return t;
  }
};

// The plain shaping pass, seeded from the plain walk: every edge of every stacked triangle asked.
int plain_delaunay(PlainLocator& at, int x1, int y1, int x2, int y2) {
  static uint8_t stamped[NAV_TRIANGLES_MAX];
  std::memset(stamped, 0, sizeof stamped);
  std::vector<int> stack;
  auto push = [&](int t) {
    if (!nav_triangle_live(t) || nav_colour_solid(nav_triangles[t].colour) || stamped[t]) return;
    stamped[t] = 1;
    stack.push_back(t);
  };
  const int corners[4][2] = {{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
  for (const auto& c : corners) {
    const int t = at.find(c[0] * 256, c[1] * 256);
    if (t < 0) continue;
    push(t);
    for (int k = 0; k < 3; ++k) push(nav_triangles[t].n[k]);
    int j = -1;
    for (int k = 0; k < 3; ++k)
      if (nav_points[nav_triangles[t].p[k]].x == c[0] && nav_points[nav_triangles[t].p[k]].y == c[1]) j = k;
    if (j < 0) continue;
    int tt = t, jj = j;
    bool closed = false;
    do {
      push(tt);
      if (!nav_fan_step_cw(tt, jj)) break;
      closed = tt == t;
    } while (!closed);
    for (tt = t, jj = j; !closed && nav_fan_step_ccw(tt, jj) && tt != t;) push(tt);
  }
  int flips = 0;
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    for (int j = 0; j < 3; ++j) {
      if (!edge_wants_flip(t, j) || !edge_rotateAC(t, j)) continue;
      ++flips;
      for (int k = 0; k < 3; ++k) push(nav_triangles[t].n[k]);
      if (stack.size() >= 996) return flips;
    }
  }
  return flips;
}

void build_kit_level_mesh() {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, datakit::busy_level_rows(), datakit::quartered_owner_rows());
  ceiling_setup(12, 4, 1);
  ceiling_compute_all();
  init_navigation_map();
}

// Corners of 12 x 12 squares of one open byte, away from the mesh's points: a shaping
// pass over each after its corners are inserted has long thin triangles to flip.
std::vector<std::array<int, 4>> open_squares() {
  const uint8_t* cells = game.navigation_map.cells;
  std::vector<std::array<int, 4>> squares;
  for (int y = 2; y + 12 < 254 && squares.size() < 12; y += 3)
    for (int x = 2; x + 12 < 254 && squares.size() < 12; x += 3) {
      const uint8_t b = cells[y * 256 + x];
      bool same = !nav_colour_solid(b);
      for (int dy = -1; dy <= 12 && same; ++dy)
        for (int dx = -1; dx <= 12 && same; ++dx) same = cells[(y + dy) * 256 + x + dx] == b;
      bool clear = true;
      for (const auto& s : squares) clear = clear && (x > s[2] + 1 || x + 12 < s[0] - 1 || y > s[3] + 1 || y + 12 < s[1] - 1);
      if (same && clear) squares.push_back({x + 1, y + 2, x + 11, y + 9});
    }
  return squares;
}

std::vector<uint8_t> mesh_bytes() {
  std::vector<uint8_t> bytes(sizeof(NavTriangle) * tri_high + sizeof(NavPoint) * pt_high);
  std::memcpy(bytes.data(), nav_triangles, sizeof(NavTriangle) * tri_high);
  std::memcpy(bytes.data() + sizeof(NavTriangle) * tri_high, nav_points, sizeof(NavPoint) * pt_high);
  return bytes;
}

TEST(NavShortcuts, LocationGivesThePlainWalksAnswersOnAKitLevel) {
  build_kit_level_mesh();
  ASSERT_EQ(nav_mesh_check(game.navigation_map.cells), "");
  PlainLocator plain;
  std::memcpy(plain.cache, triangle_find_cache, sizeof plain.cache);
  // Corners, edge middles and centres of every cell, in rows and then strided across
  // the map so that the walks start from caches left by far-off queries.
  std::vector<std::pair<int32_t, int32_t>> queries;
  for (int y = 0; y <= 256; ++y)
    for (int x = 0; x <= 256; ++x)
      for (int q = 0; q < 4; ++q) queries.push_back({x * 256 + (q & 1) * 128, y * 256 + (q >> 1) * 128});
  const size_t n = queries.size();
  for (size_t i = 0; i < n; ++i) queries.push_back(queries[(i * 7919) % n]);
  for (const auto& [x, y] : queries) ASSERT_EQ(triangle_find(x, y), plain.find(x, y)) << x / 256.0 << "," << y / 256.0;
  // Every mesh point is found in its own corner by both.
  for (int p = 4; p < pt_high; ++p) {
    if (nav_points[p].y == int16_t(NAV_POINT_FREE_Y)) continue;
    int t, j;
    ASSERT_EQ(triangle_find_corner(nav_points[p].x, nav_points[p].y, t, j), 1);
    ASSERT_EQ(t, plain.find(nav_points[p].x * 256, nav_points[p].y * 256));
    ASSERT_EQ(nav_triangles[t].p[j], p);
  }
}

TEST(NavShortcuts, ShapingPassFlipsAsThePlainLoopDoes) {
  build_kit_level_mesh();
  const auto squares = open_squares();
  ASSERT_GE(squares.size(), 4u);
  std::vector<int> fast_flips;
  for (const auto& s : squares) {
    for (int k = 0; k < 4; ++k) ASSERT_GE(insert_point(s[k & 1 ? 2 : 0], s[k & 2 ? 3 : 1]), 0);
    fast_flips.push_back(delaunay_seeded(s[0], s[1], s[2], s[3]));
  }
  const std::vector<uint8_t> fast = mesh_bytes();

  build_kit_level_mesh();
  PlainLocator plain;
  std::vector<int> plain_flips;
  for (const auto& s : squares) {
    for (int k = 0; k < 4; ++k) ASSERT_GE(insert_point(s[k & 1 ? 2 : 0], s[k & 2 ? 3 : 1]), 0);
    std::memcpy(plain.cache, triangle_find_cache, sizeof plain.cache);
    plain_flips.push_back(plain_delaunay(plain, s[0], s[1], s[2], s[3]));
  }
  EXPECT_EQ(fast_flips, plain_flips);
  EXPECT_GT(*std::max_element(plain_flips.begin(), plain_flips.end()), 0);
  EXPECT_TRUE(fast == mesh_bytes());
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

}  // namespace
