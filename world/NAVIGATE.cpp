// Navigation mesh storage and editing: fixed tables with free lists, point location
// with a per-square cache, point insertion and deletion, forced, locked and flipped
// edges, and the shaping pass.
#include "world/NAVIGATE.h"

#include <algorithm>
#include <iterator>
#include <cstdio>

#include "core/report_error.h"
#include "world/NAVIGATE_area.h"

NavPoint nav_points[NAV_POINTS_MAX];
NavTriangle nav_triangles[NAV_TRIANGLES_MAX];
int32_t pt_high, pt_live, pt_free = -1;
int32_t tri_high, tri_live, tri_free = -1;
int32_t triangle_find_cache[4][4];
uint8_t mesh_initialised;
uint8_t nav_pass_stamp[NAV_TRIANGLES_MAX];
uint8_t nav_pass;
int32_t nav_table_full_count;

namespace {

const char kModule[] = "world/NAVIGATE.cpp";
#define NAV_REPORT(message) report_error(kModule, __LINE__, message)

// Width class of an edge by its cell extent [dy][dx], each clamped to 3.
constexpr uint8_t kEdgeClass[4][4] = {{1, 1, 2, 3}, {1, 1, 2, 3}, {2, 2, 2, 3}, {3, 3, 3, 3}};

int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }
int sign(int64_t v) { return (v > 0) - (v < 0); }

int32_t fx(int p) { return int32_t(nav_points[p].x) * 256; }
int32_t fy(int p) { return int32_t(nav_points[p].y) * 256; }

// Sign of cross(a - q, b - q) with points a, b and the fixed-point query q: > 0 when q
// lies strictly outside the edge a -> b.
[[gnu::always_inline]] inline int side_of(int a, int b, int32_t qx, int32_t qy) {
  return sign(cross(int64_t(fx(a)) - qx, int64_t(fy(a)) - qy, int64_t(fx(b)) - qx,
                    int64_t(fy(b)) - qy));
}

// Orientation of three points in cells: negative for a valid triangle. Inlined: the
// flip tests ask it twice for every edge they reach.
[[gnu::always_inline]] inline int orient(int a, int b, int c) {
  const NavPoint& A = nav_points[a];
  const NavPoint& B = nav_points[b];
  const NavPoint& C = nav_points[c];
  return sign(cross(B.x - A.x, B.y - A.y, C.x - A.x, C.y - A.y));
}

uint8_t edge_bits(uint8_t flags, int j) {
  return uint8_t(((flags >> j) & 1) | (((flags >> (j + 3)) & 1) << 1));
}
// Edge e's two bits of flags (e and e + 3) at edge pos of an empty byte.
uint8_t moved_edge(uint8_t flags, int e, int pos) { return uint8_t(((flags >> e) & 9) << pos); }
uint8_t with_edge_bits(uint8_t flags, int j, uint8_t bits) {
  flags = uint8_t(flags & ~((1 << j) | (1 << (j + 3))));
  return uint8_t(flags | ((bits & 1) << j) | (((bits >> 1) & 1) << (j + 3)));
}
constexpr uint8_t kNewEdge = 1;  // flippable, unlocked
// Its flip bit alone is set, so shifted to edge j it is that edge's bits in a flags byte.
static_assert(kNewEdge == 1);
bool edge_locked(int t, int j) { return (nav_triangles[t].edge_flags >> (j + 3)) & 1; }

// Points the neighbour link of n that leads to old_t at new_t instead.
bool relink(int n, int old_t, int new_t) {
  if (n < 0) return true;
  for (int k = 0; k < 3; ++k) {
    if (nav_triangles[n].n[k] == old_t) {
      nav_triangles[n].n[k] = int16_t(new_t);
      return true;
    }
  }
  return false;
}

// Points the link of n across its edge p -> q at new_t.
bool relink_edge(int n, int p, int q, int new_t) {
  if (n < 0) return true;
  NavTriangle& tr = nav_triangles[n];
  for (int k = 0; k < 3; ++k) {
    if (tr.p[k] == p && tr.p[nav_next(k)] == q) {
      tr.n[k] = int16_t(new_t);
      return true;
    }
  }
  return false;
}

// Whether k more triangles and p more points can be had; reports as the allocators do.
bool reserve(int triangles, int points) {
  if (tri_live + triangles > NAV_TRIANGLES_MAX) {
    ++nav_table_full_count;
    NAV_REPORT("tri_new : out of memory");
    return false;
  }
  if (pt_live + points > NAV_POINTS_MAX) {
    ++nav_table_full_count;
    NAV_REPORT("point_new:overflow");
    return false;
  }
  return true;
}

void tri_release(int t) {
  nav_triangle_leave_region(t);
  NavTriangle& tr = nav_triangles[t];
  tr.colour = NAV_COLOUR_FREE;
  tr.n[0] = int16_t(tri_free);
  tri_free = t;
  --tri_live;
}

void point_release(int p) {
  nav_points[p].x = int16_t(pt_free);
  nav_points[p].y = int16_t(-32768);
  pt_free = p;
  --pt_live;
}

int square_of(int32_t v) {
  int32_t s = v >> 14;
  return s < 0 ? 0 : (s > 3 ? 3 : s);
}

int locate(int32_t x, int32_t y, int& corner, int side[3], int start = -1);

// The mesh point at (x, y), or -1. Which of its triangles the search stops in does not
// matter here, so the tie-break that picks one is skipped.
int find_point_index(int x, int y) {
  int corner, side[3];
  const int t = locate(x * 256, y * 256, corner, side);
  return t >= 0 && corner >= 0 ? nav_triangles[t].p[corner] : -1;
}

// The bounds triangulation_init was given: a point strictly inside them has a closed
// fan, so the triangle of its fan holding a direction is the only one, wherever a walk
// round the fan starts.
int32_t hull_x1, hull_y1, hull_x2, hull_y2;

bool vertex_inside_hull(int v) {
  const NavPoint& p = nav_points[v];
  return p.x > hull_x1 && p.x < hull_x2 && p.y > hull_y1 && p.y < hull_y2;
}

// The triangle last found holding the direction towards the point location's tie-break
// corner from each mesh point: most searches for a point ask again before its fan
// changes, and a check of the one triangle replaces the walk round the fan. Until then
// it holds any triangle found with the point as a corner, which point location starts
// from instead of walking to the point.
int16_t vertex_wedge_hint[NAV_POINTS_MAX];

// The mesh point last made at each cell corner of the map. Checked against the point
// table when read, so nothing clears it when points go or a kept mesh is put back.
int16_t point_at_corner[257][257];

bool hint_has_corner(int t, int v) { return nav_triangle_live(t) && nav_corner_of(t, v) >= 0; }

void note_point(int p, int t) {
  const NavPoint& P = nav_points[p];
  if (P.x >= 0 && P.x <= 256 && P.y >= 0 && P.y <= 256) point_at_corner[P.y][P.x] = int16_t(p);
  if (!hint_has_corner(vertex_wedge_hint[p], p)) vertex_wedge_hint[p] = int16_t(t);
}

// After an edit took point p out of triangle from, which handed it to triangle to.
void keep_hint(int p, int from, int to) {
  if (vertex_wedge_hint[p] == from) vertex_wedge_hint[p] = int16_t(to);
}

// A triangle with its corner at the mesh point (x, y) inside the hull, found from the
// hints without a walk, or -1. Round such a point every caller's answer is the same
// whichever triangle of its fan the search stops in.
int hinted_corner(int32_t x, int32_t y, int& corner) {
  if ((x | y) & 255) return -1;
  const int cx = x >> 8, cy = y >> 8;
  if (cx < 0 || cx > 256 || cy < 0 || cy > 256) return -1;
  const int v = point_at_corner[cy][cx];
  if (v >= pt_high || nav_points[v].x != cx || nav_points[v].y != cy || !vertex_inside_hull(v)) return -1;
  const int t = vertex_wedge_hint[v];
  if (!nav_triangle_live(t)) return -1;
  corner = nav_corner_of(t, v);
  return corner >= 0 ? t : -1;
}

// Whether live triangle h has corner v with the direction from v towards (x, y) in its
// wedge, as rotate_to_wedge tests it.
bool wedge_holds(int h, int v, int32_t x, int32_t y) {
  if (!nav_triangle_live(h)) return false;
  const int k = nav_corner_of(h, v);
  if (k < 0) return false;
  const NavTriangle& tr = nav_triangles[h];
  return side_of(v, tr.p[nav_prev(k)], x, y) > 0 && side_of(v, tr.p[nav_next(k)], x, y) <= 0;
}

}  // namespace

bool nav_triangle_live(int t) {
  return t >= 0 && t < tri_high && nav_triangles[t].colour != NAV_COLOUR_FREE;
}

void nav_new_pass() {
  if (nav_pass >= 255) {
    for (auto& s : nav_pass_stamp) s = 0;
    nav_pass = 0;
  }
  ++nav_pass;
}

int nav_corner_of(int t, int p) {
  for (int k = 0; k < 3; ++k)
    if (nav_triangles[t].p[k] == p) return k;
  return -1;
}

int nav_edge_to(int t, int n) {
  for (int k = 0; k < 3; ++k)
    if (nav_triangles[t].n[k] == n) return k;
  return -1;
}

bool nav_fan_step_cw(int& t, int& j) {
  const int v = nav_triangles[t].p[j];
  const int n = nav_triangles[t].n[j];
  if (n < 0) return false;
  const int k = nav_corner_of(n, v);
  if (k < 0) return false;
  t = n;
  j = k;
  return true;
}

bool nav_fan_step_ccw(int& t, int& j) {
  const int v = nav_triangles[t].p[j];
  const int n = nav_triangles[t].n[nav_prev(j)];
  if (n < 0) return false;
  const int k = nav_corner_of(n, v);
  if (k < 0) return false;
  t = n;
  j = k;
  return true;
}

namespace {
// An edge's cell extent in one axis clamped to 3, without branches: the class is asked
// for every edge of every triangle an edit makes.
[[gnu::always_inline]] inline uint32_t extent3(int32_t a, int32_t b) {
  const int32_t d = a - b;
  const int32_t m = d >> 31;
  const uint32_t v = uint32_t((d ^ m) - m);
  return v > 3 ? 3 : v;
}

[[gnu::always_inline]] inline uint16_t edge_class(const NavPoint& a, const NavPoint& b) {
  return kEdgeClass[extent3(a.y, b.y)][extent3(a.x, b.x)];
}
}  // namespace

void update_edgebits(int t) {
  NavTriangle& tr = nav_triangles[t];
  const NavPoint a = nav_points[tr.p[0]], b = nav_points[tr.p[1]], c = nav_points[tr.p[2]];
  const uint16_t bits = uint16_t(edge_class(a, b) | (edge_class(b, c) << 2) | (edge_class(c, a) << 4));
  tr.region_edgebits = uint16_t((tr.region_edgebits & 0xFFC0) | bits);
}

void triangulation_init(int x1, int y1, int x2, int y2) {
  hull_x1 = x1;
  hull_y1 = y1;
  hull_x2 = x2;
  hull_y2 = y2;
  for (auto& tr : nav_triangles) tr = NavTriangle{{0, 0, 0}, {-1, -1, -1}, NAV_COLOUR_FREE, 0, 0};
  tri_high = tri_live = 2;
  tri_free = -1;
  for (auto& p : nav_points) p = NavPoint{0, int16_t(-32768)};
  pt_high = pt_live = 4;
  pt_free = -1;
  nav_points[0] = NavPoint{int16_t(x1), int16_t(y1)};
  nav_points[1] = NavPoint{int16_t(x2), int16_t(y1)};
  nav_points[2] = NavPoint{int16_t(x2), int16_t(y2)};
  nav_points[3] = NavPoint{int16_t(x1), int16_t(y2)};
  nav_triangles[0] = NavTriangle{{3, 1, 0}, {1, -1, -1}, 15, 7, 0};
  nav_triangles[1] = NavTriangle{{1, 3, 2}, {0, -1, -1}, 15, 7, 0};
  update_edgebits(0);
  update_edgebits(1);
  nav_regions_clear();
  const int first = triangle_find_first_used(0, 0);
  for (auto& row : triangle_find_cache)
    for (auto& e : row) e = first;
}

int tri_new() {
  int t;
  if (tri_free >= 0) {
    t = tri_free;
    tri_free = nav_triangles[t].n[0];
  } else if (tri_high < NAV_TRIANGLES_MAX) {
    t = tri_high++;
  } else {
    ++nav_table_full_count;
    NAV_REPORT("tri_new : out of memory");
    return -1;
  }
  ++tri_live;
  return t;
}

int point_new(int x, int y) {
  int p;
  if (pt_free >= 0) {
    p = pt_free;
    pt_free = nav_points[p].x;
  } else if (pt_high < NAV_POINTS_MAX) {
    p = pt_high++;
  } else {
    ++nav_table_full_count;
    NAV_REPORT("point_new:overflow");
    return -1;
  }
  ++pt_live;
  nav_points[p] = NavPoint{int16_t(x), int16_t(y)};
  return p;
}

int triangle_find_first_used(int32_t x, int32_t y) {
  const int sx = square_of(x), sy = square_of(y);
  const int around[4][2] = {{sx - 1, sy}, {sx + 1, sy}, {sx, sy - 1}, {sx, sy + 1}};
  for (auto& a : around) {
    if (a[0] < 0 || a[0] > 3 || a[1] < 0 || a[1] > 3) continue;
    const int t = triangle_find_cache[a[1]][a[0]];
    if (nav_triangle_live(t)) return t;
  }
  for (auto& row : triangle_find_cache)
    for (int t : row)
      if (nav_triangle_live(t)) return t;
  for (int t = 0; t < tri_high; ++t)
    if (nav_triangle_live(t)) return t;
  NAV_REPORT("triangle_find_first_used:not found!!");
  return -1;
}

int rotate_to_wedge(int32_t x, int32_t y, int& t, int& j) {
  const int start = t;
  const int v = nav_triangles[t].p[j];
  // side_of(v, b, x, y) with the fan's centre v taken from the query once, kept as the
  // cross product itself: only its sign is asked.
  const int64_t vx = int64_t(fx(v)) - x, vy = int64_t(fy(v)) - y;
  auto side = [&](int b) { return cross(vx, vy, int64_t(fx(b)) - x, int64_t(fy(b)) - y); };
  // The edge leaving the point in one triangle arrives at it in the next one clockwise,
  // so each step reuses the side the step before it worked out.
  int64_t arriving = side(nav_triangles[t].p[nav_prev(j)]);
  for (int steps = 0; steps <= tri_live; ++steps) {
    const NavTriangle& tr = nav_triangles[t];
    const int64_t leaving = side(tr.p[nav_next(j)]);
    if (arriving > 0 && leaving <= 0) return nav_next(j);
    // One step clockwise round v, which is not read again from the triangle.
    const int n = tr.n[j];
    if (n < 0) return -1;
    const NavTriangle& nt = nav_triangles[n];
    const int k = nt.p[0] == v ? 0 : nt.p[1] == v ? 1 : nt.p[2] == v ? 2 : -1;
    if (k < 0) return -1;
    t = n;
    j = k;
    if (t == start) return -1;
    arriving = leaving;
  }
  return -1;
}

namespace {

// A triangle holding the point: for a mesh point inside the hull, the one its hints
// give; otherwise the walk from the cached triangle of the point's square, which it
// caches. corner is the index of the triangle's corner at the point, or
// -1; then side[e] is the point's side of edge e (never 0 for the edge the walk came in
// by, which has the point strictly inside).
int locate(int32_t x, int32_t y, int& corner, int side[3], int start) {
  if (const int h = hinted_corner(x, y, corner); h >= 0) return h;
  const int sx = square_of(x), sy = square_of(y);
  int t = nav_triangle_live(start) ? start : triangle_find_cache[sy][sx];
  if (t < 0 || t >= NAV_TRIANGLES_MAX) {
    NAV_REPORT("triangle_find_cache_get:overflow");
    t = triangle_find_first_used(x, y);
  } else if (!nav_triangle_live(t)) {
    t = triangle_find_first_used(x, y);
  }
  if (t < 0) return -1;
  int entry = -1;
  // A walk in a valid mesh ends long before this; the bound only guards a broken one.
  for (int steps = 0; steps < 4 * NAV_TRIANGLES_MAX; ++steps) {
    const NavTriangle& tr = nav_triangles[t];
    int64_t dx[3], dy[3];
    for (int k = 0; k < 3; ++k) {
      dx[k] = int64_t(fx(tr.p[k])) - x;
      dy[k] = int64_t(fy(tr.p[k])) - y;
    }
    int code = 0;
    for (int e = 0; e < 3; ++e) {
      const int n = nav_next(e);
      side[e] = e == entry ? -1 : sign(cross(dx[e], dy[e], dx[n], dy[n]));
      if (side[e] > 0) code |= 1 << e;
    }
    if (code == 0) {
      // A corner lies on two edges and strictly inside the third of a sound triangle, so
      // a walk stops at the first triangle with the point as a corner: it is looked for
      // only here.
      corner = -1;
      for (int k = 0; k < 3 && corner < 0; ++k)
        if (dx[k] == 0 && dy[k] == 0) corner = k;
      triangle_find_cache[sy][sx] = t;
      if (corner >= 0) note_point(tr.p[corner], t);
      return t;
    }
    const int from = t;
    int j;
    switch (code) {
      case 1: t = tr.n[0]; break;
      case 2: t = tr.n[1]; break;
      case 4: t = tr.n[2]; break;
      case 3: j = 1; if (rotate_to_wedge(x, y, t, j) < 0) return -1; break;
      case 5: j = 0; if (rotate_to_wedge(x, y, t, j) < 0) return -1; break;
      default: j = 2; if (rotate_to_wedge(x, y, t, j) < 0) return -1; break;
    }
    if (t < 0) return -1;
    entry = (code == 1 || code == 2 || code == 4) ? nav_edge_to(t, from) : -1;
  }
  return -1;
}


// The triangle triangle_find gives for a point that locate stopped at in t.
int break_tie(int t, int corner, const int side[3]) {
  const int32_t gx = 257 * 256, gy = 257 * 256;
  const NavTriangle& tr = nav_triangles[t];
  if (corner >= 0) {
    const int v = tr.p[corner];
    const int hint = vertex_wedge_hint[v];
    if (vertex_inside_hull(v) && wedge_holds(hint, v, gx, gy)) return hint;
    int tt = t, jj = corner;
    if (rotate_to_wedge(gx, gy, tt, jj) >= 0) {
      vertex_wedge_hint[v] = int16_t(tt);
      return tt;
    }
    return t;
  }
  for (int j = 0; j < 3; ++j) {
    if (side[j] == 0) {
      if (tr.n[j] >= 0 && side_of(tr.p[j], tr.p[nav_next(j)], gx, gy) > 0) return tr.n[j];
      return t;
    }
  }
  return t;
}

// A triangle t with corner j at the mesh point (x, y), for searches whose answer does not
// depend on which of the point's triangles they start from: round a point inside the
// hull, a walk finds the same edge or wedge from any of them.
int find_corner_any(int x, int y, int& t, int& j) {
  int corner, side[3];
  int f = locate(x * 256, y * 256, corner, side);
  if (f < 0) return 0;
  if (corner < 0 || !vertex_inside_hull(nav_triangles[f].p[corner])) {
    // As triangle_find_corner has it.
    f = break_tie(f, corner, side);
    corner = -1;
    for (int k = 0; k < 3 && corner < 0; ++k) {
      const NavPoint& p = nav_points[nav_triangles[f].p[k]];
      if (p.x == x && p.y == y) corner = k;
    }
    if (corner < 0) return 0;
  }
  t = f;
  j = corner;
  return 1;
}

// find_corner_any for mesh point a, from a's own hint when that still has a as a corner.
[[gnu::always_inline]] inline bool find_corner_of_point(int a, int& t, int& j) {
  const int h = vertex_wedge_hint[a];
  if (vertex_inside_hull(a) && nav_triangle_live(h)) {
    j = nav_corner_of(h, a);
    if (j >= 0) {
      t = h;
      return true;
    }
  }
  return find_corner_any(nav_points[a].x, nav_points[a].y, t, j);
}

// The edge leaving corner j0 of t0, the point (ax, ay), along the ray towards (bx, by):
// round a point inside the hull the one triangle holding it, wherever the walk starts.
int edge_towards_from(int t0, int j0, int ax, int ay, int bx, int by, int& t, int& j) {
  const int dx = bx - ax, dy = by - ay;
  auto on_ray = [&](int tt, int jj) {
    const NavPoint& q = nav_points[nav_triangles[tt].p[nav_next(jj)]];
    const int ex = q.x - ax, ey = q.y - ay;
    return cross(ex, ey, dx, dy) == 0 && sign(ex) == sign(dx) && sign(ey) == sign(dy);
  };
  int tt = t0, jj = j0;
  for (int steps = 0; steps <= tri_live; ++steps) {
    if (on_ray(tt, jj)) {
      t = tt;
      j = jj;
      return 1;
    }
    if (!nav_fan_step_cw(tt, jj)) break;
    if (tt == t0) return 0;
  }
  // The hull stopped the walk: look the other way round as well.
  tt = t0;
  jj = j0;
  for (int steps = 0; steps <= tri_live; ++steps) {
    if (!nav_fan_step_ccw(tt, jj)) return 0;
    if (tt == t0) return 0;
    if (on_ray(tt, jj)) {
      t = tt;
      j = jj;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int triangle_find(int32_t x, int32_t y) {
  int corner, side[3];
  const int t = locate(x, y, corner, side);
  if (t < 0) return t;
  return break_tie(t, corner, side);
}

int triangle_find_corner(int x, int y, int& t, int& j) {
  const int f = triangle_find(x * 256, y * 256);
  if (f < 0) return 0;
  for (int k = 0; k < 3; ++k) {
    const NavPoint& p = nav_points[nav_triangles[f].p[k]];
    if (p.x == x && p.y == y) {
      t = f;
      j = k;
      return 1;
    }
  }
  return 0;
}

int triangle_find_edge_towards(int ax, int ay, int bx, int by, int& t, int& j) {
  if (ax == bx && ay == by) return 0;
  int t0, j0;
  if (!find_corner_any(ax, ay, t0, j0)) return 0;
  return edge_towards_from(t0, j0, ax, ay, bx, by, t, j);
}

int triangle_find_edge_from_point(int a, int bx, int by, int& t, int& j) {
  const NavPoint A = nav_points[a];
  if (A.x == bx && A.y == by) return 0;
  int t0, j0;
  if (!find_corner_of_point(a, t0, j0)) return 0;
  return edge_towards_from(t0, j0, A.x, A.y, bx, by, t, j);
}

void edge_points(int t, int n, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  const int j = (t >= 0 && t < NAV_TRIANGLES_MAX) ? nav_edge_to(t, n) : -1;
  if (j < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "edge_points : edge not found %d->%d", t, n);
    NAV_REPORT(text);
    x0 = y0 = x1 = y1 = 0;
    return;
  }
  const NavTriangle& tr = nav_triangles[t];
  x0 = fx(tr.p[nav_next(j)]);
  y0 = fy(tr.p[nav_next(j)]);
  x1 = fx(tr.p[j]);
  y1 = fy(tr.p[j]);
}

int32_t triangle_area2(int t) {
  const NavTriangle& tr = nav_triangles[t];
  const NavPoint& a = nav_points[tr.p[0]];
  const NavPoint& b = nav_points[tr.p[1]];
  const NavPoint& c = nav_points[tr.p[2]];
  const int64_t v = cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
  return int32_t(v < 0 ? -v : v);
}

int tri_split3(int t, int x, int y) {
  if (!reserve(2, 1)) return -1;
  const int P = point_new(x, y);
  const int t2 = tri_new();
  const int t3 = tri_new();
  NavTriangle old = nav_triangles[t];
  const int a = old.p[0], b = old.p[1], c = old.p[2];
  nav_triangles[t2] = old;
  nav_triangles[t3] = old;
  NavTriangle& T1 = nav_triangles[t];
  NavTriangle& T2 = nav_triangles[t2];
  NavTriangle& T3 = nav_triangles[t3];
  T1.p[0] = uint16_t(a); T1.p[1] = uint16_t(b); T1.p[2] = uint16_t(P);
  T1.n[0] = old.n[0]; T1.n[1] = int16_t(t2); T1.n[2] = int16_t(t3);
  T2.p[0] = uint16_t(b); T2.p[1] = uint16_t(c); T2.p[2] = uint16_t(P);
  T2.n[0] = old.n[1]; T2.n[1] = int16_t(t3); T2.n[2] = int16_t(t);
  T3.p[0] = uint16_t(c); T3.p[1] = uint16_t(a); T3.p[2] = uint16_t(P);
  T3.n[0] = old.n[2]; T3.n[1] = int16_t(t); T3.n[2] = int16_t(t2);
  // Each keeps its outer edge's bits; both edges to P are new.
  constexpr uint8_t kNewEdges12 = uint8_t((kNewEdge << 1) | (kNewEdge << 2));
  T1.edge_flags = uint8_t(moved_edge(old.edge_flags, 0, 0) | kNewEdges12);
  T2.edge_flags = uint8_t(moved_edge(old.edge_flags, 1, 0) | kNewEdges12);
  T3.edge_flags = uint8_t(moved_edge(old.edge_flags, 2, 0) | kNewEdges12);
  T2.region_edgebits &= 0x003F;
  T3.region_edgebits &= 0x003F;
  keep_hint(c, t, t2);
  if (!relink(old.n[1], t, t2)) NAV_REPORT("tri_split3 : A not found");
  if (!relink(old.n[2], t, t3)) NAV_REPORT("tri_split3 : B not found");
  nav_triangle_leave_region(t);
  update_edgebits(t);
  update_edgebits(t2);
  update_edgebits(t3);
  note_point(P, t);
  return P;
}

int tri_split2(int t, int j, int P) {
  const int u = tri_new();
  if (u < 0) return -1;
  const NavTriangle old = nav_triangles[t];
  const int a = old.p[j], b = old.p[nav_next(j)], c = old.p[nav_prev(j)];
  nav_triangles[u] = old;
  NavTriangle& T = nav_triangles[t];
  NavTriangle& U = nav_triangles[u];
  T.p[0] = uint16_t(a); T.p[1] = uint16_t(P); T.p[2] = uint16_t(c);
  T.n[0] = old.n[j]; T.n[1] = int16_t(u); T.n[2] = old.n[nav_prev(j)];
  T.edge_flags = uint8_t(moved_edge(old.edge_flags, j, 0) | (kNewEdge << 1) | moved_edge(old.edge_flags, nav_prev(j), 2));
  U.p[0] = uint16_t(P); U.p[1] = uint16_t(b); U.p[2] = uint16_t(c);
  U.n[0] = old.n[j]; U.n[1] = old.n[nav_next(j)]; U.n[2] = int16_t(t);
  U.edge_flags = uint8_t(moved_edge(old.edge_flags, j, 0) | moved_edge(old.edge_flags, nav_next(j), 1) | (kNewEdge << 2));
  U.region_edgebits &= 0x003F;
  keep_hint(b, t, u);
  if (!relink(old.n[nav_next(j)], t, u)) NAV_REPORT("tri_split2 : A not found");
  nav_triangle_leave_region(t);
  update_edgebits(t);
  update_edgebits(u);
  return u;
}

namespace {
// Where the last insertion found its point: rectangles are inserted corner by corner
// and one after the next along the map, so the next point is near.
int last_insertion = -1;
}  // namespace

int insert_point(int x, int y) {
  int corner, side[3];
  const int f = locate(x * 256, y * 256, corner, side, last_insertion);
  last_insertion = f;
  if (f < 0) {
    NAV_REPORT("insert_point : triangle not found");
    return -1;
  }
  if (corner >= 0) return nav_triangles[f].p[corner];  // there already
  const int t = break_tie(f, corner, side);
  const NavTriangle& tr = nav_triangles[t];
  for (int k = 0; k < 3; ++k) {
    const NavPoint& p = nav_points[tr.p[k]];
    if (p.x == x && p.y == y) return tr.p[k];
  }
  for (int j = 0; j < 3; ++j) {
    if (side_of(tr.p[j], tr.p[nav_next(j)], x * 256, y * 256) != 0) continue;
    const int s = tr.n[j];
    const int k = s >= 0 ? nav_edge_to(s, t) : -1;
    if (!reserve(k >= 0 ? 2 : 1, 1)) return -1;
    const int P = point_new(x, y);
    const int u = tri_split2(t, j, P);  // t keeps a->P, u takes P->b
    if (k >= 0) {
      const int v = tri_split2(s, k, P);  // s keeps b->P, v takes P->a
      nav_triangles[t].n[0] = int16_t(v);
      nav_triangles[v].n[0] = int16_t(t);
      nav_triangles[u].n[0] = int16_t(s);
      nav_triangles[s].n[0] = int16_t(u);
    } else {
      nav_triangles[t].n[0] = -1;
      nav_triangles[u].n[0] = -1;
    }
    note_point(P, t);
    return P;
  }
  return tri_split3(t, x, y);
}

int edge_rotateAC(int t, int j) {
  const int n = nav_triangles[t].n[j];
  if (n < 0) return 0;
  const int k = nav_edge_to(n, t);
  if (k < 0) {
    NAV_REPORT("edge_rotateAC : C not found");
    return 0;
  }
  if (edge_locked(t, j) || edge_locked(n, k)) return 0;
  const NavTriangle T = nav_triangles[t];
  const NavTriangle N = nav_triangles[n];
  const int a = T.p[j], b = T.p[nav_next(j)], c = T.p[nav_prev(j)];
  const int d = N.p[nav_prev(k)];
  if (N.p[k] != b || N.p[nav_next(k)] != a) return 0;
  // The new diagonal c-d must cross a-b strictly: both new triangles strictly valid.
  if (orient(a, d, c) >= 0 || orient(d, b, c) >= 0) return 0;
  const int n_bc = T.n[nav_next(j)], n_ca = T.n[nav_prev(j)];
  const int n_ad = N.n[nav_next(k)], n_db = N.n[nav_prev(k)];
  NavTriangle& A = nav_triangles[t];
  NavTriangle& B = nav_triangles[n];
  A.p[0] = uint16_t(a); A.p[1] = uint16_t(d); A.p[2] = uint16_t(c);
  A.n[0] = int16_t(n_ad); A.n[1] = int16_t(n); A.n[2] = int16_t(n_ca);
  A.edge_flags = uint8_t(moved_edge(N.edge_flags, nav_next(k), 0) | moved_edge(T.edge_flags, j, 1) |
                         moved_edge(T.edge_flags, nav_prev(j), 2));
  B.p[0] = uint16_t(d); B.p[1] = uint16_t(b); B.p[2] = uint16_t(c);
  B.n[0] = int16_t(n_db); B.n[1] = int16_t(n_bc); B.n[2] = int16_t(t);
  B.edge_flags = uint8_t(moved_edge(N.edge_flags, nav_prev(k), 0) | moved_edge(T.edge_flags, nav_next(j), 1) |
                         moved_edge(N.edge_flags, k, 2));
  if (!relink(n_bc, t, n)) NAV_REPORT("edge_rotateAC : A not found");
  if (!relink(n_ad, n, t)) NAV_REPORT("edge_rotateAC : B not found");
  keep_hint(a, n, t);
  keep_hint(b, t, n);
  // update_edgebits of both, from the four corners read once: the diagonal is shared.
  const NavPoint PA = nav_points[a], PB = nav_points[b], PC = nav_points[c], PD = nav_points[d];
  const uint16_t cd = edge_class(PC, PD);
  A.region_edgebits = uint16_t((A.region_edgebits & 0xFFC0) | edge_class(PA, PD) | (cd << 2) | (edge_class(PC, PA) << 4));
  B.region_edgebits = uint16_t((B.region_edgebits & 0xFFC0) | edge_class(PD, PB) | (edge_class(PB, PC) << 2) | (cd << 4));
  return 1;
}

namespace {

// Counts the fan of point t.p[j]; -1 when it reaches the hull.
int fan_count(int t, int j) {
  int tt = t, jj = j, count = 0;
  do {
    ++count;
    if (!nav_fan_step_cw(tt, jj)) return -1;
    if (count > tri_live) return -1;
  } while (tt != t);
  return count;
}

// Rewrites triangle slot with its corners, neighbours and edge bits.
void set_triangle(int slot, int p0, int p1, int p2, int n0, uint8_t b0, int n1, uint8_t b1, int n2,
                  uint8_t b2) {
  NavTriangle& tr = nav_triangles[slot];
  tr.p[0] = uint16_t(p0); tr.p[1] = uint16_t(p1); tr.p[2] = uint16_t(p2);
  tr.n[0] = int16_t(n0); tr.n[1] = int16_t(n1); tr.n[2] = int16_t(n2);
  tr.edge_flags = with_edge_bits(with_edge_bits(with_edge_bits(0, 0, b0), 1, b1), 2, b2);
}

// Ends the replacement of a four-triangle fan by the pair a, b over the quadrilateral
// X0..X3: the outer triangles point back at whichever of a, b now holds their edge
// (by edge, since one outer triangle may touch two of the fan's triangles), the two
// spare triangles go back to the free list and the edge bits are redone.
void join_quad_into_pair(int a, int b, const int* X, const int* outer, int spare0, int spare1,
                         const char* report) {
  for (int i = 0; i < 4; ++i) {
    const int prev = X[i == 0 ? 3 : i - 1];
    const int now = (nav_corner_of(a, X[i]) >= 0 && nav_corner_of(a, prev) >= 0) ? a : b;
    if (!relink_edge(outer[i], prev, X[i], now)) NAV_REPORT(report);
  }
  tri_release(spare0);
  tri_release(spare1);
  update_edgebits(a);
  update_edgebits(b);
}

}  // namespace

int make_3or4point(int& t, int& j) {
  const int v = nav_triangles[t].p[j];
  int count = fan_count(t, j);
  if (count < 0) return -1;
  while (count > 4) {
    const int l0 = count;
    int removed = 0;
    for (int step = 0; step < l0 && l0 - removed > 4; ++step) {
      if (edge_rotateAC(t, j)) {
        ++removed;
        j = nav_corner_of(t, v);
      } else if (!nav_fan_step_cw(t, j)) {
        return -1;
      }
    }
    const int l1 = fan_count(t, j);
    if (removed == 0 || l1 != l0 - removed) {
      char text[48];
      std::snprintf(text, sizeof text, "l0:%02ld n:%02ld l1:%02ld", long(l0), long(removed),
                    long(l1));
      NAV_REPORT(text);
      if (removed == 0 || l1 < 0) return -1;
    }
    count = l1;
  }
  return count;
}

int delete_point(int t, int j) {
  const int r = make_3or4point(t, j);
  if (r < 0) {
    NAV_REPORT("delete_point : make_3or4point failure");
    return 0;
  }
  const int v = nav_triangles[t].p[j];
  int fan[4], corner[4];
  int tt = t, jj = j;
  for (int i = 0; i < r; ++i) {
    fan[i] = tt;
    corner[i] = jj;
    nav_fan_step_cw(tt, jj);
  }
  // Fan triangle i is (V, X[i], X[i-1]); its outer edge X[i] -> X[i-1].
  int X[4], outer[4];
  uint8_t bits[4];
  for (int i = 0; i < r; ++i) {
    const NavTriangle& tr = nav_triangles[fan[i]];
    const int e = nav_next(corner[i]);
    X[i] = tr.p[e];
    outer[i] = tr.n[e];
    bits[i] = edge_bits(tr.edge_flags, e);
  }
  if (r == 3) {
    // Polygon X2 -> X1 -> X0.
    if (orient(X[2], X[1], X[0]) >= 0) {
      NAV_REPORT("delete_point : 3 fails");
      return 0;
    }
    const int keep = fan[0];
    set_triangle(keep, X[2], X[1], X[0], outer[2], bits[2], outer[1], bits[1], outer[0], bits[0]);
    // By edge: one outer triangle may touch two of the fan's triangles.
    if (!relink_edge(outer[1], X[0], X[1], keep) || !relink_edge(outer[2], X[1], X[2], keep))
      NAV_REPORT("delete_point : 3 fails");
    tri_release(fan[1]);
    tri_release(fan[2]);
    update_edgebits(keep);
  } else {
    // Polygon X3 -> X2 -> X1 -> X0; diagonal X3-X1 or X2-X0.
    const int a = fan[0], b = fan[1];
    if (orient(X[3], X[2], X[1]) < 0 && orient(X[3], X[1], X[0]) < 0) {
      set_triangle(a, X[3], X[2], X[1], outer[3], bits[3], outer[2], bits[2], b, kNewEdge);
      set_triangle(b, X[3], X[1], X[0], a, kNewEdge, outer[1], bits[1], outer[0], bits[0]);
    } else if (orient(X[2], X[1], X[0]) < 0 && orient(X[2], X[0], X[3]) < 0) {
      set_triangle(a, X[2], X[1], X[0], outer[2], bits[2], outer[1], bits[1], b, kNewEdge);
      set_triangle(b, X[2], X[0], X[3], a, kNewEdge, outer[0], bits[0], outer[3], bits[3]);
    } else {
      NAV_REPORT("delete_point : 4 fails");
      return 0;
    }
    join_quad_into_pair(a, b, X, outer, fan[2], fan[3], "delete_point : 4 fails");
  }
  point_release(v);
  return 1;
}

// Removes a point that two colours meet at along a straight line, as a local rebuild
// leaves on its border: whole-map builds never make such a point, and without this
// every rebuild would leave a few more of them until the tables fill. The fan is cut
// down to two triangles a side by flips inside each colour, then the four become two
// along the line. 0 (mesh sound, point kept) when the point is not such a point.
int delete_point_on_straight_boundary(int t, int j) {
  const int v = nav_triangles[t].p[j];
  auto fan_of = [&](int* fan, int* corner, int max) {
    int tt = t, jj = j, count = 0;
    do {
      if (count == max) return -1;
      fan[count] = tt;
      corner[count] = jj;
      ++count;
      if (!nav_fan_step_cw(tt, jj)) return -1;
    } while (tt != t);
    return count;
  };
  // Fan triangle i is crossed into triangle i + 1 over its edge v -> X[i].
  auto colour_runs = [](const int* fan, int count) {
    int changes = 0;
    for (int i = 0; i < count; ++i)
      if (nav_triangles[fan[i]].colour != nav_triangles[fan[(i + 1) % count]].colour) ++changes;
    return changes;
  };
  constexpr int kFanMax = 64;
  int fan[kFanMax], corner[kFanMax];
  int count = fan_of(fan, corner, kFanMax);
  if (count < 4 || colour_runs(fan, count) != 2) return 0;
  {
    // The two edges the colour changes across must run on in a straight line.
    int ends[2], found = 0;
    for (int i = 0; i < count; ++i)
      if (nav_triangles[fan[i]].colour != nav_triangles[fan[(i + 1) % count]].colour) {
        const int e = nav_next(corner[i]);
        if (edge_locked(fan[i], corner[i])) return 0;
        ends[found++] = nav_triangles[fan[i]].p[e];
      }
    const NavPoint &V = nav_points[v], &A = nav_points[ends[0]], &B = nav_points[ends[1]];
    const int64_t ax = A.x - V.x, ay = A.y - V.y, bx = B.x - V.x, by = B.y - V.y;
    if (cross(ax, ay, bx, by) != 0 || ax * bx + ay * by >= 0) return 0;
  }
  while (count > 4) {
    int flipped = -1;
    for (int i = 0; i < count && flipped < 0; ++i) {
      const int a = fan[i], b = fan[(i + 1) % count];
      if (nav_triangles[a].colour != nav_triangles[b].colour) continue;
      // Each colour keeps at least two triangles: one would be flat against the line.
      if (edge_rotateAC(a, corner[i])) flipped = a;
    }
    if (flipped < 0) return 0;
    t = flipped;  // a flip leaves the point in its first triangle
    j = nav_corner_of(t, v);
    const int now = fan_of(fan, corner, kFanMax);
    if (now != count - 1) {
      NAV_REPORT("delete_point_on_straight_boundary : fan lost");
      return 0;
    }
    count = now;
  }
  // Start the fan at the first triangle of a colour: fan 0 and 1 one colour, 2 and 3
  // the other.
  int start = 0;
  while (nav_triangles[fan[start]].colour != nav_triangles[fan[(start + 1) % 4]].colour) ++start;
  int F[4], C[4], X[4], outer[4];
  uint8_t bits[4];
  for (int i = 0; i < 4; ++i) {
    F[i] = fan[(start + i) % 4];
    C[i] = corner[(start + i) % 4];
    const int e = nav_next(C[i]);
    X[i] = nav_triangles[F[i]].p[e];
    outer[i] = nav_triangles[F[i]].n[e];
    bits[i] = edge_bits(nav_triangles[F[i]].edge_flags, e);
  }
  // The line runs X3 - v - X1; X2 lies on the side of fans 2 and 3, X0 on the other.
  if (orient(X[3], X[2], X[1]) >= 0 || orient(X[3], X[1], X[0]) >= 0) {
    NAV_REPORT("delete_point_on_straight_boundary : not straight");
    return 0;
  }
  const int a = F[0], b = F[1];
  // a takes the side of fans 2 and 3: their colour and region.
  nav_triangles[a].colour = nav_triangles[F[2]].colour;
  nav_triangle_set_region(a, nav_region_of(F[2]));
  set_triangle(a, X[3], X[2], X[1], outer[3], bits[3], outer[2], bits[2], b, kNewEdge);
  set_triangle(b, X[3], X[1], X[0], a, kNewEdge, outer[1], bits[1], outer[0], bits[0]);
  join_quad_into_pair(a, b, X, outer, F[2], F[3], "delete_point_on_straight_boundary : relink");
  point_release(v);
  return 1;
}

namespace {

// Classifies the segment from point a towards point b by walking the triangles it
// crosses: 0 the edge a->b exists; 1 a mesh point *mid lies on the open segment (the
// first from a); 2 edges cross it, listed in crossing[] as point pairs; -1 failure.
// crossing_at[] keeps the triangle and edge index each pair was seen in.
constexpr int kCrossingMax = 2 * NAV_TRIANGLES_MAX;
int crossing[kCrossingMax][2];
struct EdgeAt {
  int16_t t;
  int8_t j;
};
EdgeAt crossing_at[kCrossingMax];

int segment_probe(int a, int b, int& mid, int& ncross) {
  ncross = 0;
  const NavPoint A = nav_points[a], B = nav_points[b];
  int t, j;
  if (!find_corner_of_point(a, t, j)) return -1;
  if (rotate_to_wedge(B.x * 256, B.y * 256, t, j) < 0) {
    NAV_REPORT("make_edge : border point");
    return -1;
  }
  auto s = [&](int p) {
    const NavPoint& P = nav_points[p];
    return sign(cross(B.x - A.x, B.y - A.y, P.x - A.x, P.y - A.y));
  };
  const NavTriangle& tr = nav_triangles[t];
  const int X = tr.p[nav_next(j)], Y = tr.p[nav_prev(j)];
  if (X == b) return 0;
  if (s(X) == 0) {
    mid = X;
    return 1;
  }
  int cur = t, e = nav_next(j);
  for (int steps = 0; steps < NAV_TRIANGLES_MAX; ++steps) {
    const NavTriangle& c = nav_triangles[cur];
    if (ncross < kCrossingMax) {
      crossing[ncross][0] = c.p[e];
      crossing[ncross][1] = c.p[nav_next(e)];
      crossing_at[ncross] = EdgeAt{int16_t(cur), int8_t(e)};
      ++ncross;
    }
    const int n = c.n[e];
    if (n < 0) return -1;
    const int m = nav_edge_to(n, cur);
    if (m < 0) return -1;
    const NavTriangle& nt = nav_triangles[n];
    const int W = nt.p[nav_prev(m)];
    if (W == b) return 2;
    const int sw = s(W);
    if (sw == 0) {
      mid = W;
      return 1;
    }
    cur = n;
    e = (s(nt.p[nav_next(m)]) != sw) ? nav_next(m) : nav_prev(m);
  }
  (void)Y;
  return -1;
}

// Finds the triangle holding the directed edge a -> b.
bool find_edge(int a, int b, int& t, int& j) {
  const NavPoint& A = nav_points[a];
  const NavPoint& B = nav_points[b];
  if (!triangle_find_edge_towards(A.x, A.y, B.x, B.y, t, j)) return false;
  return nav_triangles[t].p[nav_next(j)] == b;
}

// The same, first asking triangle `at.t`, where the edge was last seen: a directed edge
// lies in one triangle only, so when that one still holds it, it is the answer.
bool find_edge_from(int a, int b, EdgeAt at, int& t, int& j) {
  if (nav_triangle_live(at.t) && nav_triangles[at.t].p[at.j] == a && nav_triangles[at.t].p[nav_next(at.j)] == b) {
    t = at.t;
    j = at.j;
    return true;
  }
  return find_edge(a, b, t, j);
}

// Makes the edge a-b where no mesh point lies on the open segment: walks the chain of
// crossing edges flipping each one that will flip, again while a walk both flips and
// skips, then works from the other end. A caller that knows what a probe of a -> b
// would answer with the mesh as it stands passes its kind and crossings.
void force_edge(int a, int b, int probed_kind = -2, int probed_ncross = 0,
                const int (*probed_pairs)[2] = crossing, const EdgeAt* probed_at = crossing_at) {
  constexpr int kWalks = 4096;
  int walks = 0;
  while (walks < kWalks) {
    int flipped, skipped;
    do {
      int mid = -1, ncross = probed_ncross;
      const int (*pairs)[2] = crossing;
      const EdgeAt* at = crossing_at;
      int kind;
      if (probed_kind != -2) {
        kind = probed_kind;
        pairs = probed_pairs;
        at = probed_at;
      } else {
        kind = segment_probe(a, b, mid, ncross);
      }
      probed_kind = -2;
      if (kind == 0 || kind == -1) return;
      if (kind == 1) {
        NAV_REPORT("make_edge : point on segment");
        return;
      }
      flipped = skipped = 0;
      for (int i = 0; i < ncross; ++i) {
        int t, j;
        if (!find_edge_from(pairs[i][0], pairs[i][1], at[i], t, j)) continue;
        if (edge_rotateAC(t, j))
          ++flipped;
        else
          ++skipped;
      }
      // The one edge crossing a-b is the diagonal of the two triangles whose far corners
      // are a and b: flipped, it is a-b, which a probe from b would only confirm.
      if (ncross == 1 && flipped == 1) return;
      ++walks;
    } while (flipped && skipped && walks < kWalks);
    const int swap = a;
    a = b;
    b = swap;
  }
  NAV_REPORT("make_edge : no progress");
}

// What the probe from one stop of make_edge_between towards b says of the piece up to
// the next stop: the mesh points on the open segment split it into pieces no triangle
// crosses two of, so the probe's walk up to the next stop is the piece's own probe
// (kind 0 when it met the stop at once, else 2 with the crossings met on the way), and
// making a later piece flips no triangle an earlier piece crosses. kind -2 when the
// crossings did not fit in the store: then the piece is probed again.
struct PieceProbe {
  int kind;
  int first;  // the piece's crossings in piece_crossing[]
  int ncross;
};
constexpr int kPieceCrossingsMax = 4096;
int piece_crossing[kPieceCrossingsMax][2];
EdgeAt piece_crossing_at[kPieceCrossingsMax];

}  // namespace

void make_edge(int ax, int ay, int bx, int by) {
  make_edge_between(find_point_index(ax, ay), find_point_index(bx, by));
}

void make_edge_between(int a, int b) {
  if (a < 0 || b < 0 || a == b) return;
  // Split the segment at the mesh points lying on it, then force each piece from the
  // far end back towards a.
  constexpr int kStopsMax = 2 * 1024;
  static int stops[kStopsMax];
  static PieceProbe pieces[kStopsMax];  // pieces[i]: stops[i] to stops[i + 1]
  int count = 0, stored = 0;
  stops[count++] = a;
  int from = a;
  int last_kind = -2, last_ncross = 0;  // the probe from the last stop to b, if any
  for (int guard = 0; guard < kStopsMax - 2; ++guard) {
    int mid = -1, ncross = 0;
    const int kind = segment_probe(from, b, mid, ncross);
    if (kind != 1) {
      // A failed probe reports: force_edge asks again, so the report comes twice as before.
      if (kind != -1) {
        last_kind = kind;
        last_ncross = ncross;
      }
      break;
    }
    PieceProbe& piece = pieces[count - 1];
    if (stored + ncross <= kPieceCrossingsMax) {
      piece = PieceProbe{ncross == 0 ? 0 : 2, stored, ncross};
      std::copy_n(crossing[0], 2 * ncross, piece_crossing[stored]);
      std::copy_n(crossing_at, ncross, piece_crossing_at + stored);
      stored += ncross;
    } else {
      piece = PieceProbe{-2, 0, 0};
    }
    stops[count++] = mid;
    from = mid;
  }
  stops[count++] = b;
  force_edge(stops[count - 2], b, last_kind, last_ncross);
  for (int i = count - 2; i > 0; --i) {
    const PieceProbe& piece = pieces[i - 1];
    force_edge(stops[i - 1], stops[i], piece.kind, piece.ncross, piece_crossing + piece.first,
               piece_crossing_at + piece.first);
  }
}

void lock_edge(int ax, int ay, int bx, int by) {
  int cx = bx, cy = by;
  for (int guard = 0; (cx != ax || cy != ay) && guard < 1024; ++guard) {
    int t, j;
    if (!triangle_find_edge_towards(cx, cy, ax, ay, t, j)) {
      NAV_REPORT("lock_edge : not found");
      return;
    }
    nav_triangles[t].edge_flags = uint8_t(nav_triangles[t].edge_flags | (1 << (j + 3)));
    const NavPoint& q = nav_points[nav_triangles[t].p[nav_next(j)]];
    cx = q.x;
    cy = q.y;
  }
}

void edge_setlock_record(int ax, int ay, int bx, int by) {
  int cx = bx, cy = by;
  for (int guard = 0; (cx != ax || cy != ay) && guard < 1024; ++guard) {
    int t, j;
    if (!triangle_find_edge_towards(cx, cy, ax, ay, t, j)) {
      NAV_REPORT("lock_edge : not found");
      return;
    }
    if (nav_recorded_count < NAV_RECORDED_POINTS_MAX) {
      nav_recorded_points[nav_recorded_count++] = NavPoint{int16_t(cx), int16_t(cy)};
    } else {
      NAV_REPORT("edge_setlock_record:overflow");
    }
    nav_triangles[t].edge_flags = uint8_t(nav_triangles[t].edge_flags & ~(1 << (j + 3)));
    nav_triangle_region_stale(t);
    const NavPoint& q = nav_points[nav_triangles[t].p[nav_next(j)]];
    cx = q.x;
    cy = q.y;
  }
}

int edge_wants_flip(int t, int j) {
  const NavTriangle& T = nav_triangles[t];
  const int n = T.n[j];
  if (n < 0) return 0;
  const NavTriangle& N = nav_triangles[n];
  if (N.colour != T.colour) return 0;
  const int k = nav_edge_to(n, t);
  if (k < 0) return 0;
  if (!((T.edge_flags >> j) & 1) || !((N.edge_flags >> k) & 1)) return 0;
  // The four corners read once for both orientations (a, d, c) and (d, b, c) and the
  // two diagonals' lengths.
  const NavPoint A = nav_points[T.p[j]], B = nav_points[T.p[nav_next(j)]];
  const NavPoint C = nav_points[T.p[nav_prev(j)]], D = nav_points[N.p[nav_prev(k)]];
  if (cross(D.x - A.x, D.y - A.y, C.x - A.x, C.y - A.y) >= 0) return 0;
  if (cross(B.x - D.x, B.y - D.y, C.x - D.x, C.y - D.y) >= 0) return 0;
  const int64_t ab = int64_t(B.x - A.x) * (B.x - A.x) + int64_t(B.y - A.y) * (B.y - A.y);
  const int64_t cd = int64_t(D.x - C.x) * (D.x - C.x) + int64_t(D.y - C.y) * (D.y - C.y);
  return cd < ab;
}

namespace {
// triangle_find's answer for the mesh point v at a cell corner inside the hull: the
// tie-break of any triangle of its fan.
int triangle_find_point(int v) {
  int t, j;
  if (!find_corner_of_point(v, t, j)) return -1;
  const int unused_side[3] = {0, 0, 0};
  return break_tie(t, j, unused_side);
}
}  // namespace

int delaunay_seeded(int x1, int y1, int x2, int y2, const int* corner_points) {
  nav_new_pass();
  static int stack[NAV_FLIP_STACK_MAX];
  int top = 0;
  auto push = [&](int t) {
    if (!nav_triangle_live(t)) return;
    if (nav_colour_solid(nav_triangles[t].colour)) return;
    if (nav_pass_stamp[t] == nav_pass) return;
    if (top >= NAV_FLIP_STACK_MAX) return;
    nav_pass_stamp[t] = nav_pass;
    stack[top++] = t;
  };
  const int corners[4][2] = {{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}};
  for (int i = 0; i < 4; ++i) {
    const int* c = corners[i];
    const int t = corner_points != nullptr && corner_points[i] >= 0 && vertex_inside_hull(corner_points[i])
                      ? triangle_find_point(corner_points[i])
                      : triangle_find(c[0] * 256, c[1] * 256);
    if (t < 0) continue;
    push(t);
    for (int k = 0; k < 3; ++k) push(nav_triangles[t].n[k]);
    // Asked again with the mesh as it is, the search would give t once more.
    const int ft = t;
    int fj = -1;
    for (int k = 0; k < 3; ++k)
      if (nav_points[nav_triangles[t].p[k]].x == c[0] && nav_points[nav_triangles[t].p[k]].y == c[1]) fj = k;
    if (fj < 0) continue;
    int tt = ft, jj = fj;
    bool closed = false;
    for (int steps = 0; steps <= tri_live; ++steps) {
      push(tt);
      if (!nav_fan_step_cw(tt, jj)) break;
      if (tt == ft) {
        closed = true;
        break;
      }
    }
    if (!closed) {
      tt = ft;
      jj = fj;
      for (int steps = 0; steps <= tri_live && nav_fan_step_ccw(tt, jj) && tt != ft; ++steps) push(tt);
    }
  }
  // The flip test of an edge gives the same answer from either side, a flip refused
  // (a locked edge) is refused from either side, and only a flip changes a triangle
  // while the pass runs. A triangle whose three edges flipped nothing is noted with the
  // pass and the flips so far; while no flip follows, its neighbours need not ask again
  // across their edges to it.
  static uint64_t asked_at[NAV_TRIANGLES_MAX];
  static uint32_t pass_count;
  if (++pass_count == 0) {
    std::fill(std::begin(asked_at), std::end(asked_at), 0);
    pass_count = 1;
  }
  const uint64_t pass_key = uint64_t(pass_count) << 32;
  int flips = 0;
  while (top > 0) {
    const int t = stack[--top];
    const int flips_before = flips;
    for (int j = 0; j < 3; ++j) {
      const int n = nav_triangles[t].n[j];
      if (n >= 0 && asked_at[n] == (pass_key | uint32_t(flips))) continue;
      if (!edge_wants_flip(t, j)) continue;
      if (!edge_rotateAC(t, j)) continue;
      ++flips;
      for (int k = 0; k < 3; ++k) push(nav_triangles[t].n[k]);
      if (top >= NAV_FLIP_STACK_MAX - 4) {
        NAV_REPORT("delaunay_seeded:stack full");
        return flips;
      }
    }
    if (flips == flips_before) asked_at[t] = pass_key | uint32_t(flips);
  }
  return flips;
}
