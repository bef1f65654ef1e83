// Navigation mesh under any sequence of map changes: each record fills a block of the
// navigation map and rebuilds the enlarged rectangle as the map refresh does; then the
// mesh must be sound (and cover every cell with its byte unless a table filled), and
// path searches and connectivity queries between recorded points must stay in bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "navigate_support.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_path.h"

namespace {

// Rock, floors at three levels, hazard floor, locked doors of two owners, level 0.
constexpr uint8_t kBytes[8] = {15, 1, 2, 3, 0x11, 97, 193, 0};

// Any byte the navigation map builder makes: a floor level (15 solid) with or without
// the hazard bit, or a locked door of owner code 0..6.
uint8_t any_byte(uint8_t v) {
  if (v & 0x80) return uint8_t((((v & 0x7F) % 7 + 1) << 5) | 1);
  return uint8_t(v & 0x1F);
}

void fail(const std::string& what) {
  std::fprintf(stderr, "navigation mesh: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> map;
  map.assign(256 * 256, 15);
  for (int i = 0; i < 256; ++i) map[255 * 256 + i] = map[i * 256 + 255] = 0;
  // A room to start from, so that short inputs reach the local rebuild.
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 140; ++x) map[y * 256 + x] = 1;
  triangulate_map(map.data());
  nav_passability_test = route_passability;
  nav_route_player = -1;
  nav_may_cross_hazard = 0;
  const int32_t full_before = nav_table_full_count;
  size_t at = 0;
  for (int record = 0; record < 48 && at + 5 <= size; ++record, at += 5) {
    // Blocks land anywhere the map refresh reaches (it keeps two cells off the edge and
    // rebuilds one cell round the change); noise gives every cell its own byte.
    const int x = 3 + data[at] % 248, y = 3 + data[at + 1] % 248;
    const int w = 1 + (data[at + 2] & 15), h = 1 + (data[at + 2] >> 4);
    const bool noise = data[at + 3] & 0x80;
    const uint8_t byte = (data[at + 3] & 0x40) ? any_byte(data[at + 4]) : kBytes[data[at + 3] & 7];
    uint32_t seed = data[at + 4] | 1u;
    for (int yy = y; yy < y + h && yy < 251; ++yy)
      for (int xx = x; xx < x + w && xx < 251; ++xx) {
        seed = seed * 1103515245u + 12345u;
        map[yy * 256 + xx] = noise ? kBytes[(seed >> 16) & 7] : byte;
      }
    triangulate_area(map.data(), x - 1, y - 1, std::min(x + w + 1, 252), std::min(y + h + 1, 252));
  }
  const bool full = nav_table_full_count != full_before;
  const std::string problem = nav_mesh_check(full ? nullptr : map.data());
  if (!problem.empty()) fail(problem);
  // Queries between the starts of the records, any size class.
  NavPath path;
  for (size_t a = 0; a + 10 <= size && a < 60; a += 5) {
    const int32_t ax = data[a] * 256 + 128, ay = data[a + 1] * 256 + 128;
    const int32_t bx = data[a + 5] * 256 + 128, by = data[a + 6] * 256 + 128;
    if ((map[(ay >> 8) * 256 + (ax >> 8)] & 15) == 15 || (map[(by >> 8) * 256 + (bx >> 8)] & 15) == 15)
      continue;
    nav_same_component(ax, ay, bx, by);
    path_init8(path, ax, ay, bx, by, -2, data[a + 2] % 3);
    if (path.count < 0 || path.count > NAV_WAYPOINTS_MAX) fail("waypoint count");
    for (int w = 0; w < path.count; ++w)
      if (path.waypoints[w].x < 0 || path.waypoints[w].x >= 65536 || path.waypoints[w].y < 0 ||
          path.waypoints[w].y >= 65536)
        fail("waypoint off the map");
  }
  return 0;
}
