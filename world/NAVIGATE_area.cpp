// Area re-triangulation of the navigation mesh and its connectivity regions.
#include "world/NAVIGATE_area.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/files.h"
#include "core/report_error.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_path.h"

NavRegion nav_regions[NAV_REGIONS_MAX];
int32_t hull_ring[NAV_HULL_RING_MAX];
int32_t hull_ring_count;
int32_t region_queue_max_depth;
int32_t nav_recorded_count;
NavPoint nav_recorded_points[NAV_RECORDED_POINTS_MAX];
int32_t nav_verbose;
const uint8_t* nav_map_in_use;

namespace {

const char kModule[] = "world/NAVIGATE_area.cpp";
#define NAV_REPORT(message) report_error(kModule, __LINE__, message)

int16_t add16(int16_t v, int d) { return int16_t(uint16_t(uint16_t(v) + uint16_t(d))); }

// Region flood queue: every triangle fits, so a fill never stops short.
constexpr int kQueueSize = NAV_TRIANGLES_MAX + 1;
int32_t region_queue[kQueueSize];
int32_t queue_read, queue_write;

const uint8_t* area_map;
int32_t area_x1, area_y1, area_x2, area_y2;

host::FileHandle nav_log = host::kNoFile;
int32_t nav_log_turn = -1;

uint8_t map_byte(const uint8_t* map, int x, int y) { return map[(y & 255) * 256 + (x & 255)]; }

bool on_border_line(const NavPoint& p, int x1, int y1, int x2, int y2) {
  return p.x == x1 || p.x == x2 || p.y == y1 || p.y == y2;
}

}  // namespace

void nav_trace(const char* format, ...) {
  if (!nav_verbose) return;
  if (nav_log == host::kNoFile) nav_log = host::file_open("nav.log", host::FileMode::kCreateTruncate);
  if (nav_log == host::kNoFile) return;
  const int32_t turn = int32_t(nav_game_turn());
  if (turn != nav_log_turn) {
    host::file_write(nav_log, "\n", 1);
    nav_log_turn = turn;
  }
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0) host::file_write(nav_log, line, std::min<size_t>(size_t(n), sizeof line - 1));
}

// ---------------------------------------------------------------- regions

void nav_regions_clear() {
  for (auto& r : nav_regions) r = NavRegion{0, 0};
}

void nav_triangle_leave_region(int t) {
  const int r = nav_region_of(t);
  if (r == 0) return;
  nav_regions[r].count = add16(nav_regions[r].count, -1);
  nav_regions[r].valid = 0;
  nav_regions[0].count = add16(nav_regions[0].count, 1);
  nav_triangles[t].region_edgebits &= 0x003F;
}

void nav_triangle_region_stale(int t) {
  const int r = nav_region_of(t);
  if (r != 0) nav_regions[r].valid = 0;
}

void nav_triangle_set_region(int t, int region) {
  const int old = nav_region_of(t);
  if (old == region) return;
  if (old != 0) {
    nav_regions[old].count = add16(nav_regions[old].count, -1);
    nav_regions[old].valid = 0;
  } else {
    nav_regions[0].count = add16(nav_regions[0].count, -1);
  }
  nav_triangles[t].region_edgebits =
      uint16_t((nav_triangles[t].region_edgebits & 0x003F) | (region << 6));
  if (region != 0) nav_regions[region].count = add16(nav_regions[region].count, 1);
}

namespace {

int region_alloc() {
  for (int r = 1; r < NAV_REGIONS_MAX; ++r)
    if (nav_regions[r].count == 0) return r;
  int best = -1;
  for (int r = 1; r < NAV_REGIONS_MAX; ++r)
    if (!nav_regions[r].valid && (best < 0 || nav_regions[r].count < nav_regions[best].count))
      best = r;
  if (best >= 0) return best;
  // Every region is valid: start connectivity afresh rather than give a wrong answer.
  NAV_REPORT("region_alloc:overflow");
  for (int t = 0; t < tri_high; ++t)
    if (nav_triangle_live(t)) nav_triangles[t].region_edgebits &= 0x003F;
  nav_regions_clear();
  return 1;
}

// A fill puts each triangle in the queue at most once and the queue holds every
// triangle, so within a fill its ends only grow and never wrap round.
bool region_put(int t) {
  if (queue_write + 1 >= kQueueSize) {
    NAV_REPORT("region_put:Q overflow");
    return false;
  }
  region_queue[queue_write++] = t;
  const int depth = queue_write - queue_read;
  if (depth > region_queue_max_depth) region_queue_max_depth = depth;
  return true;
}

}  // namespace

namespace {

// Gives every edge leaving corner j of t class 3 on both of its sides when no solid
// triangle or hull edge is round the point. The searches read the classes, so a
// widening that changes one bumps the mesh version.
void widen_corner(int t, int j) {
  int tt = t, jj = j;
  for (int steps = 0; steps <= tri_live; ++steps) {
    if (nav_colour_solid(nav_triangles[tt].colour)) return;
    if (!nav_fan_step_cw(tt, jj)) return;
    if (tt == t) break;
  }
  tt = t;
  jj = j;
  do {
    const uint16_t bits = nav_triangles[tt].region_edgebits;
    const uint16_t wide = uint16_t(bits | (3 << (2 * jj)) | (3 << (2 * nav_prev(jj))));
    if (wide != bits) {
      nav_triangles[tt].region_edgebits = wide;
      ++nav_mesh_version;
    }
    if (!nav_fan_step_cw(tt, jj)) break;
  } while (tt != t);
}

// A fill widens round each point once: colours stay as they are while it runs and
// widening only sets bits, so a second visit to a point's fan changes nothing.
uint16_t point_widened[NAV_POINTS_MAX];
uint16_t widen_pass;

void widen_new_pass() {
  if (widen_pass == UINT16_MAX) {
    for (auto& s : point_widened) s = 0;
    widen_pass = 0;
  }
  ++widen_pass;
}

void widen_interior_edges(int t) {
  for (int j = 0; j < 3; ++j) {
    const int v = nav_triangles[t].p[j];
    if (point_widened[v] == widen_pass) continue;
    point_widened[v] = widen_pass;
    widen_corner(t, j);
  }
}

}  // namespace

// Regions are read only by triangles_connected, which a kept path answer asks again,
// so a fill leaves the mesh version alone unless it widens an edge.
void region_fill(int t) {
  const int region = region_alloc();
  if (nav_regions[region].count != 0) {
    nav_trace(" garbage");
    for (int u = 0; u < tri_high && nav_regions[region].count != 0; ++u)
      if (nav_triangle_live(u) && nav_region_of(u) == region) nav_triangle_leave_region(u);
    nav_regions[region].count = 0;
  }
  nav_regions[region].valid = 1;
  nav_triangle_set_region(t, region);
  nav_regions[region].valid = 1;
  queue_read = queue_write = 0;
  region_put(t);
  widen_new_pass();
  widen_interior_edges(t);
  while (queue_read != queue_write) {
    const int d = region_queue[queue_read++];
    bool widened = false;
    for (int j = 0; j < 3; ++j) {
      const int n = nav_triangles[d].n[j];
      if (n < 0 || nav_colour_solid(nav_triangles[n].colour) || nav_region_of(n) == region)
        continue;
      if (!widened) {
        widen_interior_edges(d);
        widened = true;
      }
      nav_triangle_set_region(n, region);
      nav_regions[region].valid = 1;
      if (!region_put(n)) return;
    }
  }
}

int triangles_connected(int a, int b) {
  if (!nav_triangle_live(a) || !nav_triangle_live(b)) return 0;
  if (nav_colour_solid(nav_triangles[a].colour) || nav_colour_solid(nav_triangles[b].colour))
    return 0;
  const int ra = nav_region_of(a), rb = nav_region_of(b);
  if ((ra != 0 && nav_regions[ra].valid) || (rb != 0 && nav_regions[rb].valid)) return ra == rb;
  nav_trace(" fill");
  region_fill(a);
  return nav_region_of(a) == nav_region_of(b);
}

int nav_same_component(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  nav_trace("\nF=%d Connect %03d,%03d %03d,%03d", int(nav_game_turn()), int(ax), int(ay),
            int(bx), int(by));
  const int a = triangle_find(ax, ay);
  const int b = triangle_find(bx, by);
  nav_trace(" c=%d %s", 0, " find");
  if (a < 0 || b < 0) {
    NAV_REPORT("nav_same_component:triangle not found");
    return 0;
  }
  const int result = triangles_connected(a, b);
  nav_trace(" c=%d %s", 0, " connect");
  nav_trace(result ? " y" : " n");
  return result;
}

// ---------------------------------------------------------------- rectangles

void colour_rectangle_scan(int x1, int y1, int x2, int y2, uint8_t colour) {
  const int32_t target = 2 * (x2 - x1) * (y2 - y1);
  int32_t sum = 0;
  for (int t = tri_high - 1; t >= 0 && sum != target; --t) {
    if (!nav_triangle_live(t)) continue;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      const NavPoint& p = nav_points[nav_triangles[t].p[k]];
      if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2) inside = false;
    }
    if (!inside) continue;
    // Every triangle of a rebuilt area leaves its region: its shape or colour may have
    // changed since the region was filled, so the region must be filled afresh.
    nav_triangle_leave_region(t);
    nav_triangles[t].colour = colour;
    sum += triangle_area2(t);
  }
}

namespace {

bool triangle_in_box(int t, int x1, int y1, int x2, int y2) {
  for (int k = 0; k < 3; ++k) {
    const NavPoint& p = nav_points[nav_triangles[t].p[k]];
    if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2) return false;
  }
  return true;
}

// Colours the triangles inside the rectangle, gathered from triangle `from` across the
// edges between them, when their areas add up to the rectangle's: then they tile it and
// are every triangle the scan would colour. False, with nothing coloured, when not.
bool colour_rectangle_from(int from, int x1, int y1, int x2, int y2, uint8_t colour) {
  static uint16_t stamp[NAV_TRIANGLES_MAX];
  static uint16_t pass;
  static int32_t found[NAV_TRIANGLES_MAX];
  if (++pass == 0) {
    std::fill(std::begin(stamp), std::end(stamp), 0);
    pass = 1;
  }
  const int32_t target = 2 * (x2 - x1) * (y2 - y1);
  int32_t sum = 0;
  int count = 0;
  stamp[from] = pass;
  found[count++] = from;
  for (int read = 0; read < count && sum <= target; ++read) {
    const int t = found[read];
    sum += triangle_area2(t);
    for (int j = 0; j < 3; ++j) {
      const int n = nav_triangles[t].n[j];
      if (n < 0 || stamp[n] == pass || !triangle_in_box(n, x1, y1, x2, y2)) continue;
      stamp[n] = pass;
      found[count++] = n;
    }
  }
  if (sum != target) return false;
  for (int i = 0; i < count; ++i) {
    nav_triangle_leave_region(found[i]);
    nav_triangles[found[i]].colour = colour;
  }
  return true;
}

}  // namespace

void colour_rectangle(int x1, int y1, int x2, int y2, uint8_t colour, const int corners[4]) {
  const int32_t target = 2 * (x2 - x1) * (y2 - y1);
  const int sides[4][4] = {{x1, y1, x1, y2}, {x2, y2, x2, y1}, {x2, y1, x1, y1}, {x1, y2, x2, y2}};
  int seen[4];
  int nseen = 0;
  int32_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    const int* s = sides[i];
    int t, j;
    const bool found = corners[i] >= 0 ? triangle_find_edge_from_point(corners[i], s[2], s[3], t, j)
                                        : triangle_find_edge_towards(s[0], s[1], s[2], s[3], t, j);
    if (!found) continue;
    // A side that could not be made (a table was full) leads out of the rectangle.
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      const NavPoint& p = nav_points[nav_triangles[t].p[k]];
      if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2) inside = false;
    }
    if (!inside) continue;
    bool before = false;
    for (int i = 0; i < nseen; ++i) before = before || seen[i] == t;
    if (before) continue;
    seen[nseen++] = t;
    nav_triangle_leave_region(t);
    nav_triangles[t].colour = colour;
    sum += triangle_area2(t);
    if (sum == target) return;
  }
  if (nseen > 0 && colour_rectangle_from(seen[0], x1, y1, x2, y2, colour)) return;
  colour_rectangle_scan(x1, y1, x2, y2, colour);
}

void insert_rectangle(int x1, int y1, int x2, int y2, uint8_t colour, int* corner_points) {
  if (x1 > x2) { const int s = x1; x1 = x2; x2 = s; }
  if (y1 > y2) { const int s = y1; y1 = y2; y2 = s; }
  // The sides are made between the points the insertions give: a point is found by its
  // place, and no edit of the sides moves or deletes one.
  const int top_left = insert_point(x1, y1);
  const int bottom_left = insert_point(x1, y2);
  const int bottom_right = insert_point(x2, y2);
  const int top_right = insert_point(x2, y1);
  make_edge_between(top_left, bottom_left);
  make_edge_between(bottom_left, bottom_right);
  make_edge_between(bottom_right, top_right);
  make_edge_between(top_right, top_left);
  const int corners[4] = {top_left, bottom_right, top_right, bottom_left};
  colour_rectangle(x1, y1, x2, y2, colour, corners);
  if (corner_points != nullptr) {
    corner_points[0] = top_left;
    corner_points[1] = bottom_left;
    corner_points[2] = top_right;
    corner_points[3] = bottom_right;
  }
}

// ---------------------------------------------------------------- hull ring

int triangulation_border_start(int& t, int& j) {
  if (hull_ring_count > 0 && nav_triangle_live(hull_ring[0])) {
    for (int k = 0; k < 3; ++k) {
      if (nav_triangles[hull_ring[0]].n[k] < 0) {
        t = hull_ring[0];
        j = k;
        return 1;
      }
    }
  }
  for (int u = 0; u < tri_high; ++u) {
    if (!nav_triangle_live(u)) continue;
    for (int k = 0; k < 3; ++k) {
      if (nav_triangles[u].n[k] < 0) {
        t = u;
        j = k;
        return 1;
      }
    }
  }
  NAV_REPORT("triangulation_border_start : not found");
  return 0;
}

void triangulation_border_init() {
  int t, j;
  if (!triangulation_border_start(t, j)) {
    hull_ring_count = 0;
    return;
  }
  hull_ring_count = 0;
  const int t0 = t, j0 = j;
  for (int guard = 0; guard <= tri_live; ++guard) {
    if (hull_ring_count >= NAV_HULL_RING_MAX) {
      NAV_REPORT("triangulation_border_init:overflow");
      return;
    }
    hull_ring[hull_ring_count++] = t;
    // Round the end point of this hull edge to the next hull edge.
    int tt = t, jj = nav_next(j);
    for (int steps = 0; steps <= tri_live; ++steps) {
      if (nav_triangles[tt].n[jj] < 0) break;
      if (!nav_fan_step_cw(tt, jj)) break;
    }
    t = tt;
    j = jj;
    if (t == t0 && j == j0) return;
  }
}

// ---------------------------------------------------------------- area re-triangulation

namespace {

void fix_border_side(const uint8_t* map, int fixed, int from, int to, bool horizontal) {
  // Pair of cells on either side of the side line at the point `v` along it.
  auto pair = [&](int v) {
    if (horizontal) return (map_byte(map, v, fixed - 1) << 8) | map_byte(map, v, fixed);
    return (map_byte(map, fixed - 1, v) << 8) | map_byte(map, fixed, v);
  };
  auto put = [&](int v) {
    if (horizontal)
      insert_point(v, fixed);
    else
      insert_point(fixed, v);
  };
  put(from);
  int last = pair(from);
  for (int v = from + 1; v <= to - 1; ++v) {
    const int p = pair(v);
    if (p != last) {
      put(v);
      last = p;
    }
  }
  put(to);
  if (horizontal)
    make_edge(from, fixed, to, fixed);
  else
    make_edge(fixed, from, fixed, to);
}

// Deletes every point inside the locked border of the area, walking the inside of the
// border from the top side's first edge round to it again.
void border_internal_points_delete(int x1, int y1, int x2, int y2) {
  int ot, oj;
  if (!triangle_find_edge_towards(x1, y1, x2, y1, ot, oj) || nav_triangles[ot].n[oj] < 0) {
    NAV_REPORT("border_internal_points_delete:top not found");
    return;
  }
  int t = nav_triangles[ot].n[oj];
  int j = nav_edge_to(t, ot);
  if (j < 0) {
    NAV_REPORT("border_internal_points_delete:top not found");
    return;
  }
  const int first_u = nav_triangles[t].p[j], first_w = nav_triangles[t].p[nav_next(j)];
  bool moved = false;
  const int limit = 8 * NAV_TRIANGLES_MAX;
  for (int guard = 0; guard < limit; ++guard) {
    const int u = nav_triangles[t].p[j], w = nav_triangles[t].p[nav_next(j)];
    if (moved && u == first_u && w == first_w) return;
    nav_triangle_leave_region(t);
    const int c = nav_triangles[t].p[nav_prev(j)];
    if (!on_border_line(nav_points[c], x1, y1, x2, y2)) {
      int dt = t, dj = nav_prev(j);
      if (!delete_point(dt, dj)) return;
      // Find the inside triangle on the border edge u -> w again.
      const NavPoint& U = nav_points[u];
      const NavPoint& W = nav_points[w];
      if (!triangle_find_edge_towards(U.x, U.y, W.x, W.y, t, j) ||
          nav_triangles[t].p[nav_next(j)] != w) {
        NAV_REPORT("border_internal_points_delete:top not found");
        return;
      }
      continue;
    }
    // Step on: round w, inside the area, to the next locked edge leaving it.
    int tt = t, jj = nav_next(j);
    bool found = false;
    for (int steps = 0; steps <= tri_live; ++steps) {
      const int n = nav_triangles[tt].n[jj];
      if (n < 0) {
        NAV_REPORT("outer_locked:border edge");
        return;
      }
      const int k = nav_edge_to(n, tt);
      const bool locked = ((nav_triangles[tt].edge_flags >> (jj + 3)) & 1) ||
                          (k >= 0 && ((nav_triangles[n].edge_flags >> (k + 3)) & 1));
      if (locked) {
        found = true;
        break;
      }
      if (!nav_fan_step_cw(tt, jj)) {
        NAV_REPORT("outer_locked:border edge");
        return;
      }
      nav_triangle_leave_region(tt);
    }
    if (!found) return;
    t = tt;
    j = jj;
    moved = true;
  }
}

// The colour of the triangles of an area that no rectangle has covered yet. No map byte
// takes it (a locked door's byte has level 1 and no hazard), so the shaping pass never
// flips an edge between a covered rectangle and the space still to be filled, which
// would carry part of the rectangle's colour out of it.
constexpr uint8_t kUnfilledColour = 0xFE;

bool edge_locked_either_side(int t, int j) {
  if ((nav_triangles[t].edge_flags >> (j + 3)) & 1) return true;
  const int n = nav_triangles[t].n[j];
  if (n < 0) return true;
  const int k = nav_edge_to(n, t);
  return k >= 0 && ((nav_triangles[n].edge_flags >> (k + 3)) & 1);
}

// Gives every triangle inside the locked border of the area the unfilled colour.
void mark_area_unfilled(int x1, int y1, int x2, int y2) {
  int ot, oj;
  if (!triangle_find_edge_towards(x1, y1, x2, y1, ot, oj) || nav_triangles[ot].n[oj] < 0) return;
  static int32_t queue[NAV_TRIANGLES_MAX];
  int count = 0;
  nav_new_pass();
  // Only triangles inside the area's box, should a border edge be missing.
  auto inside = [&](int t) {
    for (int k = 0; k < 3; ++k) {
      const NavPoint& p = nav_points[nav_triangles[t].p[k]];
      if (p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2) return false;
    }
    return true;
  };
  const int start = nav_triangles[ot].n[oj];
  if (!inside(start)) return;
  nav_pass_stamp[start] = nav_pass;
  queue[count++] = start;
  for (int read = 0; read < count; ++read) {
    const int t = queue[read];
    nav_triangles[t].colour = kUnfilledColour;
    for (int j = 0; j < 3; ++j) {
      const int n = nav_triangles[t].n[j];
      if (n < 0 || nav_pass_stamp[n] == nav_pass || edge_locked_either_side(t, j)) continue;
      if (!inside(n)) continue;
      nav_pass_stamp[n] = nav_pass;
      if (count < NAV_TRIANGLES_MAX) queue[count++] = n;
    }
  }
}

void border_unlock(int x1, int y1, int x2, int y2) {
  nav_recorded_count = 0;
  edge_setlock_record(x1, y1, x1, y2);
  edge_setlock_record(x1, y2, x2, y2);
  edge_setlock_record(x2, y2, x2, y1);
  edge_setlock_record(x2, y1, x1, y1);
  for (int i = nav_recorded_count - 1; i >= 0; --i) {
    const NavPoint p = nav_recorded_points[i];
    int t, j;
    if (!triangle_find_corner(p.x, p.y, t, j)) {
      NAV_REPORT("border_unlock:point not found");
      continue;
    }
    const uint8_t colour = nav_triangles[t].colour;
    bool same = true, closed = false;
    int tt = t, jj = j;
    for (int steps = 0; steps <= tri_live; ++steps) {
      if (nav_triangles[tt].colour != colour) same = false;
      if (!nav_fan_step_cw(tt, jj)) break;
      if (tt == t) {
        closed = true;
        break;
      }
    }
    if (closed && same)
      delete_point(t, j);
    else if (closed)
      delete_point_on_straight_boundary(t, j);
  }
}

// How many of the n bytes from p equal e before the first that does not, eight at a time.
// A short tail is read as eight bytes with the ones past it masked off where the map
// (256 rows of 256 bytes from map_start) has them.
[[gnu::always_inline]] inline int run_length(const uint8_t* p, int n, uint8_t e, const uint8_t* map_start) {
  static_assert(std::endian::native == std::endian::little);
  const uint64_t pattern = 0x0101010101010101ull * e;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    if (const uint64_t diff = v ^ pattern) return i + (std::countr_zero(diff) >> 3);
  }
  if (i < n && p + i + 8 <= map_start + 256 * 256) {
    uint64_t v;
    std::memcpy(&v, p + i, sizeof v);
    const uint64_t diff = (v ^ pattern) & ((1ull << (8 * (n - i))) - 1);
    return diff ? i + (std::countr_zero(diff) >> 3) : n;
  }
  while (i < n && p[i] == e) ++i;
  return i;
}

// The columns whose frontier stands at each row, one bit a column.
using ColumnSet = uint64_t[4];
ColumnSet columns_at[257];

// The first column at or after `from` in the set, or 256.
int next_column(const ColumnSet& set, int from) {
  for (int w = from >> 6; w < 4; ++w) {
    uint64_t v = set[w];
    if (w == from >> 6) v &= ~0ull << (from & 63);
    if (v) return w * 64 + std::countr_zero(v);
  }
  return 256;
}

// How many columns from `from` on are in the set without a gap.
int columns_in_run(const ColumnSet& set, int from) {
  int n = 0;
  for (int w = from >> 6, bit = from & 63; w < 4; ++w, bit = 0) {
    const int ones = std::countr_one(set[w] >> bit);
    n += std::min(ones, 64 - bit);
    if (ones < 64 - bit) break;
  }
  return n;
}

void flip_columns(ColumnSet& set, int from, int count) {
  for (int x = from; x < from + count;) {
    const int bit = x & 63, n = std::min(64 - bit, from + count - x);
    set[x >> 6] ^= (n == 64 ? ~0ull : ((1ull << n) - 1)) << bit;
    x += n;
  }
}

// Cuts the area into rectangles of equal byte, leftmost lowest frontier first: row by
// row from the top, the columns whose frontier stands at the row from left to right.
// The area lies within the map (triangulate_area widens any other to the whole map), so
// its rows are read straight from it.
template <typename Yield>
void cut_area(const uint8_t* map, int x1, int y1, int x2, int y2, Yield yield) {
  for (int c = y1; c <= y2; ++c) std::fill(std::begin(columns_at[c]), std::end(columns_at[c]), 0);
  flip_columns(columns_at[y1], x1, x2 - x1);
  for (int c = y1; c < y2; ++c) {
    ColumnSet& at = columns_at[c];
    for (int d = next_column(at, x1); d < x2; d = next_column(at, d)) {
      const int best_len = columns_in_run(at, d);
      const uint8_t e = map[c * 256 + d];
      const int w = run_length(map + c * 256 + d, best_len, e, map);
      int h = 1;
      while (c + h < y2 && run_length(map + (c + h) * 256 + d, w, e, map) == w) ++h;
      flip_columns(at, d, w);
      flip_columns(columns_at[c + h], d, w);
      yield(d, c, d + w, c + h, e);
    }
  }
}

// A whole-map build is a pure function of the rectangles the map cuts into: the same
// leading rectangles always leave the same mesh. Successive builds after small map
// changes share a long leading run, so each build keeps the mesh as it stood before
// every kCheckpointEvery-th rectangle and the next build resumes from the last one its
// own rectangles reach unchanged. The pass stamps are left as they are: every stamp in
// the table is below the next pass's, whatever passes ran since.
struct AreaRect {
  uint16_t x1, y1, x2, y2;
  uint8_t colour;
  bool operator==(const AreaRect&) const = default;
};

// A kept table is held in blocks of about a kilobyte, and a block the rectangles since
// the checkpoint before left as it was is shared with that checkpoint: the kept states
// then take about one table and the few blocks each run of rectangles changes, rather
// than a table each. A build then writes a fraction of the memory, which matters more than
// the compares: its cache share is contended while the game runs.
template <typename T>
struct KeptBlock {
  static constexpr int32_t kSlots = 1024 / sizeof(T);
  int32_t count = 0;  // slots held, from the block's first
  T slots[kSlots];
};

template <typename T>
using KeptTable = std::vector<std::shared_ptr<const KeptBlock<T>>>;

// Keeps table[0, high) in `kept`, sharing the blocks of `before` (or nullptr) it equals.
template <typename T>
void keep_table(KeptTable<T>& kept, const T* table, int32_t high, const KeptTable<T>* before) {
  constexpr int32_t n = KeptBlock<T>::kSlots;
  kept.clear();
  for (int32_t first = 0; first < high; first += n) {
    const size_t b = size_t(first / n);
    const int32_t count = std::min(n, high - first);
    if (before != nullptr && b < before->size()) {
      const KeptBlock<T>& old = *(*before)[b];
      if (old.count == count && std::memcmp(old.slots, table + first, size_t(count) * sizeof(T)) == 0) {
        kept.push_back((*before)[b]);
        continue;
      }
    }
    std::shared_ptr<KeptBlock<T>> block(new KeptBlock<T>);
    block->count = count;
    std::copy_n(table + first, count, block->slots);
    kept.push_back(std::move(block));
  }
}

template <typename T>
void put_back_table(const KeptTable<T>& kept, T* table) {
  for (size_t b = 0; b < kept.size(); ++b)
    std::copy_n(kept[b]->slots, kept[b]->count, table + b * KeptBlock<T>::kSlots);
}

struct MeshCheckpoint {
  int32_t rect_index = 0;
  int32_t tri_high = 0, tri_live = 0, tri_free = -1;
  int32_t pt_high = 0, pt_live = 0, pt_free = -1;
  int32_t cache[4][4] = {};
  KeptTable<NavTriangle> triangles;
  KeptTable<NavPoint> points;
};

constexpr int kCheckpointEvery = 32;
std::vector<AreaRect> built_rects;        // the rectangles of the last whole-map build
std::vector<MeshCheckpoint> checkpoints;  // ascending rect_index, all within built_rects
// The mesh the last whole-map build left, when no table filled during it (a build that
// reported a full table reports it again when repeated).
MeshCheckpoint built_mesh;
bool built_mesh_kept = false;

// `before` is the checkpoint taken last in this build, or nullptr.
void take_checkpoint(MeshCheckpoint& c, int rect_index, const MeshCheckpoint* before) {
  c.rect_index = rect_index;
  c.tri_high = tri_high;
  c.tri_live = tri_live;
  c.tri_free = tri_free;
  c.pt_high = pt_high;
  c.pt_live = pt_live;
  c.pt_free = pt_free;
  std::memcpy(c.cache, triangle_find_cache, sizeof c.cache);
  keep_table(c.triangles, nav_triangles, tri_high, before != nullptr ? &before->triangles : nullptr);
  keep_table(c.points, nav_points, pt_high, before != nullptr ? &before->points : nullptr);
}

// Slots at and above the high marks hold what triangulation_init left in them.
void restore_checkpoint(const MeshCheckpoint& c) {
  for (int32_t t = c.tri_high; t < tri_high; ++t)
    nav_triangles[t] = NavTriangle{{0, 0, 0}, {-1, -1, -1}, NAV_COLOUR_FREE, 0, 0};
  for (int32_t p = c.pt_high; p < pt_high; ++p) nav_points[p] = NavPoint{0, int16_t(-32768)};
  put_back_table(c.triangles, nav_triangles);
  put_back_table(c.points, nav_points);
  tri_high = c.tri_high;
  tri_live = c.tri_live;
  tri_free = c.tri_free;
  pt_high = c.pt_high;
  pt_live = c.pt_live;
  pt_free = c.pt_free;
  std::memcpy(triangle_find_cache, c.cache, sizeof c.cache);
  nav_regions_clear();
}

void start_whole_map() {
  triangulation_init(-256, -256, 512, 512);
  insert_rectangle(0, 0, 256, 256, 0);
}

// The rectangles of a whole-map build, then the mesh from the last checkpoint that
// the unchanged leading rectangles reach.
void build_whole_map(const uint8_t* map) {
  // The rectangles are a function of the map, so an unchanged map cuts into the last ones.
  static uint8_t built_map[256 * 256];
  if (built_mesh_kept && std::memcmp(map, built_map, sizeof built_map) == 0) {
    restore_checkpoint(built_mesh);
    return;
  }
  static std::vector<AreaRect> rects;
  rects.clear();
  cut_area(map, 0, 0, 256, 256, [&](int rx1, int ry1, int rx2, int ry2, uint8_t e) {
    if (e != 0) rects.push_back(AreaRect{uint16_t(rx1), uint16_t(ry1), uint16_t(rx2), uint16_t(ry2), e});
  });
  size_t same = 0;
  while (same < rects.size() && same < built_rects.size() && rects[same] == built_rects[same]) ++same;
  if (built_mesh_kept && same == rects.size() && same == built_rects.size()) {
    restore_checkpoint(built_mesh);
    return;
  }
  built_mesh_kept = false;
  const int32_t full_before = nav_table_full_count;
  while (!checkpoints.empty() && size_t(checkpoints.back().rect_index) > same) checkpoints.pop_back();
  size_t next = 0;
  if (checkpoints.empty()) {
    start_whole_map();
  } else {
    restore_checkpoint(checkpoints.back());
    next = size_t(checkpoints.back().rect_index);
  }
  for (; next < rects.size(); ++next) {
    if (next % kCheckpointEvery == 0 && (checkpoints.empty() || size_t(checkpoints.back().rect_index) < next)) {
      MeshCheckpoint c;
      take_checkpoint(c, int(next), checkpoints.empty() ? nullptr : &checkpoints.back());
      checkpoints.push_back(std::move(c));
    }
    const AreaRect& r = rects[next];
    int corner_points[4];
    insert_rectangle(r.x1, r.y1, r.x2, r.y2, r.colour, corner_points);
    delaunay_seeded(r.x1, r.y1, r.x2, r.y2, corner_points);
  }
  built_rects.swap(rects);
  std::memcpy(built_map, map, sizeof built_map);
  if (nav_table_full_count == full_before) {
    take_checkpoint(built_mesh, int(built_rects.size()), checkpoints.empty() ? nullptr : &checkpoints.back());
    built_mesh_kept = true;
  }
}

}  // namespace

void triangulate_area(const uint8_t* map, int x1, int y1, int x2, int y2) {
  ++nav_mesh_version;
  nav_trace("\nF=%d Area %03d,%03d %03d,%03d T=%04d", int(nav_game_turn()), x1, y1, x2, y2,
            int(tri_live));
  if (x1 > x2) { const int s = x1; x1 = x2; x2 = s; }
  if (y1 > y2) { const int s = y1; y1 = y2; y2 = s; }
  if (x1 == -1 || y1 == -1 || x1 == x2 || y1 == y2) return;
  bool single = x2 == x1 + 1 && y2 == y1 + 1;
  bool local = !(x1 == 0 && y1 == 0 && x2 == 256 && y2 == 256);
  if (x1 < 1 || y1 < 1 || x2 >= 255 || y2 >= 255) {
    x1 = 0;
    y1 = 0;
    x2 = 256;
    y2 = 256;
    local = false;
    single = false;
  }
  const int32_t full_before = nav_table_full_count;
  nav_map_in_use = map;
  area_map = map;
  area_x1 = x1;
  area_y1 = y1;
  area_x2 = x2;
  area_y2 = y2;
  if (!mesh_initialised) {
    mesh_initialised = 1;
    triangulation_init(-256, -256, 512, 512);
  }
  if (local) {
    fix_border_side(map, y1, x1, x2, true);
    fix_border_side(map, y2, x1, x2, true);
    fix_border_side(map, x1, y1, y2, false);
    fix_border_side(map, x2, y1, y2, false);
    lock_edge(x1, y1, x1, y2);
    lock_edge(x1, y2, x2, y2);
    lock_edge(x2, y2, x2, y1);
    lock_edge(x2, y1, x1, y1);
    if (nav_table_full_count != full_before) {
      // A table filled before the border was whole: a walk inside it could leave the
      // area, so rebuild the whole map instead, which stays within its rectangles.
      for (int t = 0; t < tri_high; ++t) nav_triangles[t].edge_flags &= 0x07;
      local = single = false;
      x1 = y1 = 0;
      x2 = y2 = 256;
    }
  }
  if (local) {
    if (!single) border_internal_points_delete(x1, y1, x2, y2);
    mark_area_unfilled(x1, y1, x2, y2);
  } else {
    build_whole_map(map);
  }
  bool uniform = false;
  uint8_t colour = map_byte(map, x1, y1);
  if (single) {
    uniform = true;
  } else if (local && x2 - x1 <= 3 && y2 - y1 <= 3) {
    uniform = true;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) uniform = uniform && map_byte(map, x, y) == colour;
  }
  if (uniform) {
    insert_rectangle(x1, y1, x2, y2, colour);
  } else if (local) {
    cut_area(map, x1, y1, x2, y2, [&](int rx1, int ry1, int rx2, int ry2, uint8_t e) {
      int corner_points[4];
      insert_rectangle(rx1, ry1, rx2, ry2, e, corner_points);
      delaunay_seeded(rx1, ry1, rx2, ry2, corner_points);
    });
  }
  delaunay_seeded(x1, y1, x2, y2);
  if (local) {
    border_unlock(x1, y1, x2, y2);
    // A full table can leave a border side unmade, and its locks with it.
    if (nav_table_full_count != full_before)
      for (int t = 0; t < tri_high; ++t) nav_triangles[t].edge_flags &= 0x07;
  }
  triangulation_border_init();
  area_map = nullptr;
  nav_trace(" c=%d %s", 0, "");
}

void triangulate_map(const uint8_t* map) { triangulate_area(map, 0, 0, 256, 256); }

void nav_forget_whole_map_builds() {
  built_rects.clear();
  checkpoints.clear();
  built_mesh_kept = false;
}
