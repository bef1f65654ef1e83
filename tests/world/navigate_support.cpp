/*
 * Turns ASCII art into a navigation map and checks the global triangle mesh built from such a map.
 * The checker walks the live triangles once, gathering points, area, region counts and hull
 * triangles, and then compares these totals with the mesh's own counters. The flood fill works on
 * the map bytes alone, so it gives an answer about connections that does not depend on the mesh.
 */
#include "navigate_support.h"
#include "world/NAVIGATE_area.h"

#include <deque>
#include <set>

#include "world/NAVIGATE.h"

TestNavMap nav_map_from_art(const std::vector<std::string>& rows, int ox, int oy) {
  TestNavMap m;
  for (int i = 0; i < 256; ++i) {
    m.at(i, 255) = 0;
    m.at(255, i) = 0;
  }
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      // A character not listed below, a space included, stays rock.
      uint8_t b = 15;
      if (c == '.') b = 1;
      else if (c >= '0' && c <= '9') b = uint8_t(c - '0');
      else if (c == 'h') b = 0x11;
      else if (c == 'D') b = 97;
      // Art is written last and replaces what was there, and at() does no bounds check, so the
      // drawing must fit inside the 256 by 256 cells from (ox, oy).
      m.at(ox + int(x), oy + int(y)) = b;
    }
  }
  return m;
}

std::string nav_mesh_check(const uint8_t* map) {
  auto fail = [](int t, const std::string& what) {
    return "triangle " + std::to_string(t) + ": " + what;
  };
  int live = 0;
  int64_t area = 0;
  std::set<int> used_points;
  std::vector<int> region_count(NAV_REGIONS_MAX, 0);
  std::set<int> hull_triangles;
  int locked = -1;
  for (int t = 0; t < tri_high; ++t) {
    if (!nav_triangle_live(t)) continue;
    ++live;
    const NavTriangle& tr = nav_triangles[t];
    for (int j = 0; j < 3; ++j) {
      const int p = tr.p[j];
      if (p < 0 || p >= pt_high || nav_points[p].y == -32768) return fail(t, "free point");
      used_points.insert(p);
    }
    const NavPoint &a = nav_points[tr.p[0]], &b = nav_points[tr.p[1]], &c = nav_points[tr.p[2]];
    // Twice the signed area, which must be negative: corners (0,0), (0,1), (1,0) give -1. A flat
    // triangle gives 0 and fails as well.
    const int64_t o = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
    if (o >= 0) return fail(t, "bad winding");
    area += -o;
    if (tr.edge_flags & 0x38) locked = t;
    for (int j = 0; j < 3; ++j) {
      const int n = tr.n[j];
      if (n < 0) {
        hull_triangles.insert(t);
        continue;
      }
      if (!nav_triangle_live(n)) return fail(t, "neighbour not live");
      const int k = nav_edge_to(n, t);
      if (k < 0) return fail(t, "neighbour does not point back");
      // Edge j runs from p[j] to p[nav_next(j)], and the neighbour must hold the same two points
      // in the opposite order.
      if (nav_triangles[n].p[k] != tr.p[nav_next(j)] || nav_triangles[n].p[nav_next(k)] != tr.p[j])
        return fail(t, "neighbour edge differs");
    }
    ++region_count[nav_region_of(t)];
    bool outside = false;
    for (int j = 0; j < 3; ++j) {
      const NavPoint& p = nav_points[tr.p[j]];
      if (p.x < 0 || p.y < 0 || p.x > 256 || p.y > 256) outside = true;
    }
    if (outside && tr.colour != 15) return fail(t, "margin not solid");
  }
  if (live != tri_live) return "tri_live " + std::to_string(tri_live) + " but " + std::to_string(live) + " live";
  int points = 0;
  for (int p = 0; p < pt_high; ++p)
    if (nav_points[p].y != -32768) ++points;
  if (points != pt_live) return "pt_live differs";
  if (int(used_points.size()) != pt_live) return "unused point";
  // The sum holds doubled areas, hence the factor 2 for a square of side 768. An overlap or a hole
  // changes it.
  if (area != int64_t(2) * 768 * 768) return "area " + std::to_string(area);
  for (int r = 1; r < NAV_REGIONS_MAX; ++r)
    if (nav_regions[r].count != region_count[r]) return "region " + std::to_string(r) + " count";
  if (locked >= 0) return fail(locked, "locked edge left");
  // Compared as sets, so the order of hull_ring and repeated entries are not checked.
  std::set<int> ring(hull_ring, hull_ring + hull_ring_count);
  if (ring != hull_triangles) return "hull ring differs";
  if (map) {
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        // Mesh look-ups use 256 units to a cell, so cell 10 is probed at 10 * 256 + 128 = 2688,
        // its centre.
        const int t = triangle_find(x * 256 + 128, y * 256 + 128);
        if (t < 0) return "cell " + std::to_string(x) + "," + std::to_string(y) + " not found";
        if (nav_triangles[t].colour != map[y * 256 + x])
          return "cell " + std::to_string(x) + "," + std::to_string(y) + " colour " +
                 std::to_string(nav_triangles[t].colour) + " not " + std::to_string(map[y * 256 + x]);
      }
    }
  }
  return "";
}

std::vector<int> nav_grid_components(const uint8_t* map) {
  std::vector<int> label(256 * 256, -1);
  int next = 0;
  std::deque<int> queue;
  for (int start = 0; start < 256 * 256; ++start) {
    // Only the low four bits decide: 0x11 and 97 (0x61) both leave 1, so hazard floor and locked
    // doors count as open.
    if (label[start] >= 0 || (map[start] & 15) == 15) continue;
    label[start] = next;
    queue.push_back(start);
    while (!queue.empty()) {
      const int c = queue.front();
      queue.pop_front();
      const int x = c & 255, y = c >> 8;
      const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (auto& a : around) {
        if (a[0] < 0 || a[1] < 0 || a[0] > 255 || a[1] > 255) continue;
        const int n = a[1] * 256 + a[0];
        if (label[n] >= 0 || (map[n] & 15) == 15) continue;
        // Labelled when queued, not when taken out, so a cell enters the queue only once.
        label[n] = next;
        queue.push_back(n);
      }
    }
    ++next;
  }
  return label;
}

int nav_fresh_triangle_count(const uint8_t* map) {
  // This replaces the global mesh, so anything wanted from the earlier one must be read before the
  // call.
  triangulate_map(map);
  return tri_live;
}
