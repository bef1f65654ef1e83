// Path search on the navigation mesh: a best-first corridor search over triangles run
// from both ends, a funnel pass that turns the corridor into waypoints, and the nudge
// that moves corner waypoints off the walls they hug.
#include "world/NAVIGATE_path.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/report_error.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"

int32_t nav_route[NAV_TRIANGLES_MAX];
int32_t nav_route_length = -1;
uint64_t nav_mesh_version = 1;

namespace {

const char kModule[] = "world/NAVIGATE_path.cpp";
#define NAV_REPORT(message) report_error(kModule, __LINE__, message)

int32_t fits_thro[3][64];
bool fits_thro_built;
const int32_t* fits_thro_table;
constexpr int kEdgeMask[3] = {0x3C, 0x33, 0x0F};

// The query points; the search's estimate is measured from query A.
int32_t query_ax, query_ay, query_bx, query_by;

// Search tables. The heap holds the open frontier of a search, never more than 77
// triangles on a full-size maze and fewer on the kit's levels, so 256 entries leave room;
// filling them is reported, and a push beyond them is dropped. Each entry carries its cost, so that
// sifting reads one array. Slot 0 holds a cost of -1 that stops every
// rising entry, and the slot after the last entry holds the largest cost, so that a
// sinking entry needs no test for a missing right child.
struct HeapEntry {
  int32_t cost;
  int32_t t;
};
constexpr int32_t kHeapCeiling = INT32_MAX;
int32_t search_parent[NAV_TRIANGLES_MAX];
constexpr int32_t kHeapEntries = 256;
constexpr int kNearestQueue = 200;  // the nearest-point flood's ring
HeapEntry heap[kHeapEntries + 2] = {{-1, NAV_TRIANGLES_MAX}};
int32_t heap_size;

int32_t other_route[NAV_TRIANGLES_MAX];
int32_t waypoint_edge[NAV_WAYPOINTS_MAX];

int64_t cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }
int sgn(int64_t v) { return (v > 0) - (v < 0); }

uint32_t isqrt64(uint64_t n) {
  if (n == 0) return 0;
  // Start from the highest power of four not above n.
  uint64_t r = 0, bit = uint64_t(1) << ((63 - __builtin_clzll(n)) & ~1);
  // Each digit is decided without a branch: a branch here is a coin toss per digit.
  while (bit != 0) {
    const uint64_t trial = r + bit;
    const uint64_t take = uint64_t(0) - uint64_t(n >= trial);
    n -= trial & take;
    r = (r >> 1) + (bit & take);
    bit >>= 2;
  }
  return uint32_t(r);
}

uint32_t distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int64_t dx = int64_t(bx) - ax, dy = int64_t(by) - ay;
  return isqrt64(uint64_t(dx * dx + dy * dy));
}

void heap_clear() {
  heap_size = 0;
  heap[1].cost = kHeapCeiling;
}

// A new entry rises above entries of equal cost. The push that fills the last slot is
// reported, as is any push after it, which is dropped.
inline void heap_push(int32_t t, int32_t cost) {
  if (heap_size >= kHeapEntries - 1) {
    NAV_REPORT("navigate.heap_add : heap overflow");
    if (heap_size >= kHeapEntries) return;
  }
  int pos = ++heap_size;
  heap[pos + 1].cost = kHeapCeiling;
  while (heap[pos >> 1].cost >= cost) {
    heap[pos] = heap[pos >> 1];
    pos >>= 1;
  }
  heap[pos] = HeapEntry{cost, t};
}

// The sinking entry passes children of equal cost; the right child is taken only when
// strictly cheaper than the left.
inline int32_t heap_pop() {
  const int32_t top = heap[1].t;
  const HeapEntry last = heap[heap_size];
  heap[heap_size].cost = kHeapCeiling;
  const int size = --heap_size;
  if (size == 0) return top;
  int pos = 1;
  for (int child = 2; child <= size; child = 2 * pos) {
    child += heap[child + 1].cost < heap[child].cost;
    if (heap[child].cost > last.cost) break;
    heap[pos] = heap[child];
    pos = child;
  }
  heap[pos] = last;
  return top;
}

// Whether the size tables are built and one is selected; a search checks this once
// rather than per crossing.
bool fits_ready() {
  if (!fits_thro_built) {
    NAV_REPORT("fits_thro:uninit");
    return false;
  }
  if (!fits_thro_table) {
    NAV_REPORT("fits_thro:table err");
    return false;
  }
  return true;
}

// Whether a creature of the selected size may cross edge j of triangle t.
bool fits_across(int t, int j) {
  if (!fits_ready()) return false;
  const int index = nav_edgebits_of(t) | kEdgeMask[j];
  if (index > 63) {
    NAV_REPORT("edgebits:overflow");
    return false;
  }
  return fits_thro_table[index] != 0;
}

// The pass stamp and the size table are read into locals: the stamps are bytes, and a
// store through a byte pointer would otherwise make the compiler load every global again.
// Inlined into the search loop, which calls it twice a round: the call's register saves
// and the loads above cost about as much as a neighbour that is turned away.
template <bool kBackward, bool kRoutes>
[[gnu::always_inline]] inline void expand(int d, int32_t qx, int32_t qy) {
  const NavTriangle& D = nav_triangles[d];
  const int bits = nav_edgebits_of(d);
  const uint8_t pass_now = nav_pass;
  const int32_t* const fits = fits_thro_table;
  const NavPassability test = nav_passability_test;
  for (int j = 0; j < 3; ++j) {
    const int n = D.n[j];
    if (n < 0 || nav_pass_stamp[n] == pass_now) continue;
    if (!fits[bits | kEdgeMask[j]]) continue;
    const NavTriangle& N = nav_triangles[n];
    const uint8_t from = kBackward ? N.colour : D.colour;
    const uint8_t to = kBackward ? D.colour : N.colour;
    const int pass = kRoutes ? route_passability(from, to) : test(from, to);
    if (pass == 0) continue;
    int32_t best = 16777215;
    for (int k = 0; k < 3; ++k) {
      const NavPoint& p = nav_points[N.p[k]];
      const int32_t dx = p.x - qx, dy = p.y - qy;
      const int32_t dd = dx * dx + dy * dy;
      if (dd < best) best = dd;
    }
    if (pass == 2) best *= 16;
    nav_pass_stamp[n] = pass_now;
    search_parent[n] = d;
    heap_push(n, best);
  }
}

template <bool kBackward, bool kRoutes>
bool search_loop(int to) {
  const int32_t qx = query_ax >> 8, qy = query_ay >> 8;
  for (;;) {
    if (heap_size == 0) return false;
    if (heap[1].t == to) return true;
    const int d = heap_pop();
    int e = -1;
    if (heap_size > 0) {
      if (heap[1].t == to) return true;
      e = heap_pop();
    }
    expand<kBackward, kRoutes>(d, qx, qy);
    if (e >= 0) expand<kBackward, kRoutes>(e, qx, qy);
  }
}

// The last search's route, `to` first, then each triangle's parent back to `from`.
int32_t search_chain[NAV_TRIANGLES_MAX + 1];

// Best-first search from `from` until `to` is on top of the heap; the route length in
// edges, or -1, with the route in search_chain.
int search_afresh(int from, int to, bool backward) {
  nav_new_pass();
  for (int i = 0; i < hull_ring_count; ++i)
    if (hull_ring[i] >= 0 && hull_ring[i] < NAV_TRIANGLES_MAX) nav_pass_stamp[hull_ring[i]] = nav_pass;
  heap_clear();
  search_parent[from] = from;
  nav_pass_stamp[from] = nav_pass;
  heap_push(from, 1);
  if (!fits_ready()) return -1;
  const bool routes = nav_passability_test == route_passability;
  bool found;
  if (backward)
    found = routes ? search_loop<true, true>(to) : search_loop<true, false>(to);
  else
    found = routes ? search_loop<false, true>(to) : search_loop<false, false>(to);
  if (!found) return -1;
  int length = 0;
  search_chain[0] = to;
  for (int t = to; t != from && length < NAV_TRIANGLES_MAX;) {
    t = search_parent[t];
    search_chain[++length] = t;
  }
  return length;
}

// Searches kept from earlier ones. A search's answer depends only on its two triangles,
// the cell its estimate is measured to, its direction, the size table, the route
// filters and the mesh, its colours and edge classes (a build or a fill that widens an
// edge bumps the mesh version; the regions a fill numbers are not read); more than a
// quarter of the searches repeat one made since the mesh last changed (a creature still
// in the same triangle asking after the same place, a question asked again from
// another point of the same cell). A search leaves nothing behind that is read after
// its route, so the kept route is its whole answer. Searches that reported anything are
// not kept.
struct KeptSearch {
  uint64_t mesh_version = 0;  // 0: empty
  int32_t from, to, qx, qy;
  bool backward;
  const int32_t* fits;
  NavPassability test;
  int32_t route_player, may_cross_hazard;
  int32_t length;  // -1: no route
  static constexpr int kChain = 128;
  int32_t chain[kChain];  // search_chain[0..length]
};

constexpr int kKeptSearches = 256;
KeptSearch kept_searches[kKeptSearches]{};

int search(int from, int to, bool backward) {
  const int32_t qx = query_ax >> 8, qy = query_ay >> 8;
  uint32_t h = uint32_t(from) * 0x9E3779B1u ^ uint32_t(to) * 0x85EBCA77u;
  h ^= uint32_t(qx) * 0xC2B2AE3Du ^ uint32_t(qy) * 0x27D4EB2Fu ^ uint32_t(backward);
  h ^= h >> 15;
  KeptSearch& k = kept_searches[(h ^ (h >> 8)) % kKeptSearches];
  if (k.mesh_version == nav_mesh_version && k.from == from && k.to == to && k.qx == qx &&
      k.qy == qy && k.backward == backward && k.fits == fits_thro_table &&
      k.test == nav_passability_test && k.route_player == nav_route_player &&
      k.may_cross_hazard == nav_may_cross_hazard) {
    if (k.length >= 0) std::copy(k.chain, k.chain + k.length + 1, search_chain);
    return k.length;
  }
  const unsigned reports = report_error_count();
  const int length = search_afresh(from, to, backward);
  if (report_error_count() != reports || length >= KeptSearch::kChain) return length;
  k.mesh_version = nav_mesh_version;
  k.from = from;
  k.to = to;
  k.qx = qx;
  k.qy = qy;
  k.backward = backward;
  k.fits = fits_thro_table;
  k.test = nav_passability_test;
  k.route_player = nav_route_player;
  k.may_cross_hazard = nav_may_cross_hazard;
  k.length = length;
  if (length >= 0) std::copy(search_chain, search_chain + length + 1, k.chain);
  return length;
}

// Route list, start first, from the last search: the backward search's chain leads from
// the start to the finish; the forward search's leads back.
void read_route(int32_t* route, int length, bool reverse) {
  for (int i = 0; i <= length; ++i) route[reverse ? length - i : i] = search_chain[i];
}

// Appends a waypoint made at route edge `edge` while the funnel stood at edge `current`.
bool add_waypoint(NavPath& path, int32_t x, int32_t y, int edge, int current, int route_length,
                  char side, int32_t& apex_x, int32_t& apex_y) {
  if (path.count >= NAV_WAYPOINTS_MAX) {
    char text[128];
    if (side == 0) {
      std::snprintf(text, sizeof text, "rtp:Exceeded max path length - gate_route_to_coords");
    } else {
      std::snprintf(text, sizeof text, "rtp:Exceeded max path length (i:%d,%c:%d) (%d,%d)->(%d,%d)",
                    current, side, route_length, int(path.start_x), int(path.start_y),
                    int(path.finish_x), int(path.finish_y));
    }
    NAV_REPORT(text);
    return false;
  }
  path.waypoints[path.count] = NavWaypoint{x, y};
  waypoint_edge[path.count] = edge;
  ++path.count;
  apex_x = x;
  apex_y = y;
  return true;
}

// The funnel over the shared edges of a route of n edges; fills the path's waypoints
// and returns their count.
int rtp(int32_t ax, int32_t ay, int32_t bx, int32_t by, const int32_t* route, int n,
        NavPath& path) {
  path.count = 0;
  int32_t Ax = ax, Ay = ay;
  if (n > 0) {
    // The funnel returns to earlier edges after each waypoint: look each edge up once.
    static int32_t portals[NAV_TRIANGLES_MAX][4];
    for (int k = 0; k < n; ++k)
      edge_points(route[k], route[k + 1], portals[k][0], portals[k][1], portals[k][2],
                  portals[k][3]);
    auto portal = [&](int k, int32_t& lx, int32_t& ly, int32_t& rx, int32_t& ry) {
      lx = portals[k][0];
      ly = portals[k][1];
      rx = portals[k][2];
      ry = portals[k][3];
    };
    int32_t P0x, P0y, P1x, P1y;
    int k0 = 0, k1 = 0, k = 1;
    portal(0, P0x, P0y, P1x, P1y);
    auto restart = [&](int at) {
      portal(at, P0x, P0y, P1x, P1y);
      k0 = k1 = at;
      k = at + 1;
    };
    for (int guard = 0; guard < 64 * NAV_TRIANGLES_MAX; ++guard) {
      if (k < n) {
        int32_t Q0x, Q0y, Q1x, Q1y;
        portal(k, Q0x, Q0y, Q1x, Q1y);
        const int64_t p0x = int64_t(P0x) - Ax, p0y = int64_t(P0y) - Ay;
        const int64_t p1x = int64_t(P1x) - Ax, p1y = int64_t(P1y) - Ay;
        const int64_t q0x = int64_t(Q0x) - Ax, q0y = int64_t(Q0y) - Ay;
        const int64_t q1x = int64_t(Q1x) - Ax, q1y = int64_t(Q1y) - Ay;
        // A left point that widens the funnel is passed over before anything else is asked
        // of it; a right point is first asked whether it crosses.
        const bool q0_widens = cross(p0x, p0y, q0x, q0y) < 0;
        const bool q0_crosses = !q0_widens && cross(p1x, p1y, q0x, q0y) > 0;
        const bool q1_crosses = cross(p0x, p0y, q1x, q1y) < 0;
        const bool q1_widens = cross(p1x, p1y, q1x, q1y) > 0;
        if (!q0_widens && !q0_crosses) {
          P0x = Q0x;
          P0y = Q0y;
          k0 = k;
        }
        if (!q1_crosses && !q1_widens) {
          P1x = Q1x;
          P1y = Q1y;
          k1 = k;
        }
        if (q1_crosses) {
          if (!add_waypoint(path, P0x, P0y, k0, k, n, 'L', Ax, Ay)) return path.count;
          restart(k0);
        } else if (q0_crosses) {
          if (!add_waypoint(path, P1x, P1y, k1, k, n, 'R', Ax, Ay)) return path.count;
          restart(k1);
        } else {
          ++k;
        }
        continue;
      }
      const int64_t gx = int64_t(bx) - Ax, gy = int64_t(by) - Ay;
      if (cross(int64_t(P0x) - Ax, int64_t(P0y) - Ay, gx, gy) < 0) {
        if (!add_waypoint(path, P0x, P0y, k0, k, n, 'L', Ax, Ay)) return path.count;
        restart(k0);
      } else if (cross(int64_t(P1x) - Ax, int64_t(P1y) - Ay, gx, gy) > 0) {
        if (!add_waypoint(path, P1x, P1y, k1, k, n, 'R', Ax, Ay)) return path.count;
        restart(k1);
      } else {
        break;
      }
    }
  }
  add_waypoint(path, bx, by, n, n, n, 0, Ax, Ay);
  return path.count;
}

// The far end of the edge at which a walk round point v, starting across edge `e` of
// triangle t, is refused by the passability test (or comes full circle).
int walk_round(int t, int j, bool clockwise, bool& full_circle) {
  full_circle = false;
  int cur = t, cj = j;
  for (int steps = 0; steps <= tri_live; ++steps) {
    const int edge = clockwise ? cj : nav_prev(cj);
    const int n = nav_triangles[cur].n[edge];
    if (n < 0 || nav_passability_test(nav_triangles[cur].colour, nav_triangles[n].colour) == 0)
      return clockwise ? nav_triangles[cur].p[nav_next(cj)] : nav_triangles[cur].p[nav_prev(cj)];
    const int v = nav_triangles[cur].p[cj];
    const int k = nav_corner_of(n, v);
    if (k < 0) break;
    cur = n;
    cj = k;
    if (cur == t) break;
  }
  full_circle = true;
  return -1;
}

// The corner of t at the end of its edge shared with `other`, when that corner is the
// cell corner (cx, cy); else -1.
int corner_ending_shared_edge(int t, int other, int32_t cx, int32_t cy) {
  const int e = nav_edge_to(t, other);
  if (e < 0) return -1;
  const NavPoint& p = nav_points[nav_triangles[t].p[nav_next(e)]];
  return p.x == cx && p.y == cy ? nav_next(e) : -1;
}

void path_out_a_bit(NavPath& path, const int32_t* route) {
  if (path.count < 2) return;
  for (int w = 0; w + 1 < path.count; ++w) {
    const int k = waypoint_edge[w];
    if (k < 0 || k >= nav_route_length) continue;
    const int earlier = route[k], later = route[k + 1];
    const int32_t cx = path.waypoints[w].x >> 8, cy = path.waypoints[w].y >> 8;
    int t = earlier, j = corner_ending_shared_edge(earlier, later, cx, cy);
    if (j < 0) {
      t = later;
      j = corner_ending_shared_edge(later, earlier, cx, cy);
    }
    if (j < 0) {
      NAV_REPORT("path_out_a_bit: waypoint mismatch");
      continue;
    }
    bool circle_r, circle_s;
    int r = walk_round(t, j, true, circle_r);
    int s = walk_round(t, j, false, circle_s);
    if (circle_r) {
      const int v = nav_triangles[t].p[j];
      const int n = nav_triangles[t].n[j];
      const int k2 = n >= 0 ? nav_corner_of(n, v) : -1;
      r = k2 >= 0 ? nav_triangles[n].p[nav_next(k2)] : nav_triangles[t].p[nav_next(j)];
    }
    if (circle_s) s = nav_triangles[t].p[nav_prev(j)];
    const NavPoint& R = nav_points[r];
    const NavPoint& S = nav_points[s];
    path.waypoints[w].x += sgn(R.y - S.y);
    path.waypoints[w].y += sgn(S.x - R.x);
  }
}

}  // namespace

void fits_thro_init() {
  if (fits_thro_built) return;
  for (int i = 0; i < 64; ++i) {
    fits_thro[0][i] = 1;
    fits_thro[1][i] = (i & 0x2A) == 0x2A;
    fits_thro[2][i] = (i & 0x3F) == 0x3F;
  }
  fits_thro_built = true;
}

void creature_radius_set(int size_class) {
  if (size_class < 0 || size_class > 2) {
    NAV_REPORT("nav.creature_radius_set : only radius 1..3 allowed");
    size_class = size_class < 0 ? 0 : 2;
  }
  fits_thro_table = fits_thro[size_class];
}

namespace {

// The funnels of both routes, so that the path search need not run the chosen one again.
struct Funnel {
  NavPath path;
  int32_t waypoint_edge[NAV_WAYPOINTS_MAX];
};
Funnel funnels[2];
const Funnel* chosen_funnel = &funnels[0];

// The length of a funnel's path from its start through its waypoints, as 32-bit sums of
// whole units. Only two different corridors' funnels are compared, so it is worked out
// then and not as each waypoint is made.
uint32_t funnel_length(const NavPath& path) {
  uint32_t length = 0;
  int32_t x = path.start_x, y = path.start_y;
  for (int w = 0; w < path.count; ++w) {
    length += distance(x, y, path.waypoints[w].x, path.waypoints[w].y);
    x = path.waypoints[w].x;
    y = path.waypoints[w].y;
  }
  return length;
}

void funnel_route(const int32_t* route, int length, Funnel& funnel) {
  funnel.path.start_x = query_ax;
  funnel.path.start_y = query_ay;
  funnel.path.finish_x = query_bx;
  funnel.path.finish_y = query_by;
  nav_route_length = length;
  rtp(query_ax, query_ay, query_bx, query_by, route, length, funnel.path);
  for (int w = 0; w < funnel.path.count; ++w) funnel.waypoint_edge[w] = waypoint_edge[w];
}

void swap_query_points() {
  const int32_t x = query_ax, y = query_ay;
  query_ax = query_bx;
  query_ay = query_by;
  query_bx = x;
  query_by = y;
}

int find_route_keeping_funnel(int s, int g) {
  // Backward: expand from the finish, estimate towards the start.
  const int back = search(g, s, true);
  if (back < 0) return -1;
  read_route(other_route, back, false);
  funnel_route(other_route, back, funnels[0]);
  // Forward: expand from the start, estimate towards the finish.
  swap_query_points();
  const int fwd = search(s, g, false);
  swap_query_points();
  if (fwd < 0) return -1;
  read_route(nav_route, fwd, true);
  // Mostly both searches find the same corridor: its funnel is the one just made, and
  // with ties going to the forward route the answer is the same. A funnel that ran out
  // of waypoints reported it, so it is made again to report it again.
  if (fwd == back && funnels[0].path.count < NAV_WAYPOINTS_MAX &&
      std::equal(nav_route, nav_route + fwd + 1, other_route)) {
    nav_route_length = fwd;
    chosen_funnel = &funnels[0];
    return fwd;
  }
  funnel_route(nav_route, fwd, funnels[1]);
  if (funnel_length(funnels[0].path) < funnel_length(funnels[1].path)) {
    for (int i = 0; i <= back; ++i) nav_route[i] = other_route[i];
    nav_route_length = back;
    chosen_funnel = &funnels[0];
    return back;
  }
  chosen_funnel = &funnels[1];
  return fwd;
}

}  // namespace

int find_route(int s, int g) { return find_route_keeping_funnel(s, g); }

namespace {

// Sets the query's two ends and finds the triangles they lie in; false, reported, when
// either lies in none.
bool begin_query(int32_t ax, int32_t ay, int32_t bx, int32_t by, int& s, int& g) {
  query_ax = ax;
  query_ay = ay;
  query_bx = bx;
  query_by = by;
  nav_route_length = -1;
  s = triangle_find(ax, ay);
  g = triangle_find(bx, by);
  if (s >= 0 && g >= 0) return true;
  NAV_REPORT("path_init8:triangle not found");
  return false;
}

// Answers kept from earlier searches. About one search in six asks again what an
// earlier one asked, with no change to the mesh between (a creature remaking its route, a room
// asked after again); the answer and what the search leaves behind are the same, so
// they are given from the kept copy. An answer is kept only when making it reported
// nothing, and holds while the mesh version (which a build or a region fill that widens
// an edge bumps), the route filters and the passability test are those it was made
// under. The ends are still located as a fresh search locates them, and the answer
// holds only for the same two triangles: a point on an edge goes to one of the edge's
// triangles by a rule that, when the edge's line runs through the rule's far point,
// depends on where the walk from the last point found stopped. Whether the two
// triangles are connected is asked again too, as a fresh search asks it first: the
// regions change with every fill, which the mesh version leaves out, and a fill the
// question makes is then made as a fresh search makes it.
enum class Asked : uint8_t { kPath, kExists };

struct PathQuestion {
  int32_t ax, ay, bx, by;
  int32_t size_class;
  Asked asked;
};

struct KeptAnswer {
  uint64_t mesh_version = 0;  // 0: empty
  PathQuestion q;
  int32_t s, g;  // the triangles the ends were found in
  int32_t route_player, may_cross_hazard;
  NavPassability test;
  bool radius_set;        // the search went as far as selecting the size table
  int32_t count;          // waypoints, or whether a path exists
  int32_t route_length;   // nav_route_length as the search left it
  static constexpr int kWaypoints = 32, kRoute = 96;
  NavWaypoint waypoints[kWaypoints];
  int32_t route[kRoute];  // nav_route[0..route_length] when a path was found
};

constexpr int kKeptAnswers = 128;
KeptAnswer kept_answers[kKeptAnswers]{};

KeptAnswer& kept_slot(const PathQuestion& q) {
  uint32_t h = uint32_t(q.ax) * 0x9E3779B1u ^ uint32_t(q.ay) * 0x85EBCA77u;
  h ^= uint32_t(q.bx) * 0xC2B2AE3Du ^ uint32_t(q.by) * 0x27D4EB2Fu;
  h ^= uint32_t(q.size_class) * 0x165667B1u ^ uint32_t(q.asked);
  h ^= h >> 15;
  return kept_answers[(h ^ (h >> 7)) % kKeptAnswers];
}

// `connected`: what triangles_connected gave for the ends just now. An answer is made
// past that test exactly when it selected the size table.
const KeptAnswer* kept_answer_to(const PathQuestion& q, int s, int g, bool connected) {
  if (nav_verbose) return nullptr;
  const KeptAnswer& k = kept_slot(q);
  const bool holds = k.mesh_version == nav_mesh_version && k.q.ax == q.ax && k.q.ay == q.ay &&
                     k.q.bx == q.bx && k.q.by == q.by && k.q.size_class == q.size_class &&
                     k.s == s && k.g == g && k.radius_set == connected &&
                     k.q.asked == q.asked && k.route_player == nav_route_player &&
                     k.may_cross_hazard == nav_may_cross_hazard && k.test == nav_passability_test;
  return holds ? &k : nullptr;
}

// What the search left behind for the next one and for its caller: the query points,
// the route and its length, and the size table.
void restore_answer(const KeptAnswer& k) {
  query_ax = k.q.ax;
  query_ay = k.q.ay;
  query_bx = k.q.bx;
  query_by = k.q.by;
  nav_route_length = k.route_length;
  if (k.q.asked == Asked::kPath && k.count > 0)
    std::copy(k.route, k.route + k.route_length + 1, nav_route);
  if (k.radius_set) {
    fits_thro_init();
    creature_radius_set(k.q.size_class);
  }
}

// Keeps the answer just made, unless making it reported anything (`reports` is the
// report count before) or it is too long to keep. `path` holds a path's waypoints.
void keep_answer(const PathQuestion& q, int s, int g, bool radius_set, int32_t count,
                 const NavPath* path, unsigned reports) {
  if (nav_verbose || report_error_count() != reports) return;
  const bool route_kept = path && count > 0;
  if (path && count > KeptAnswer::kWaypoints) return;
  if (route_kept && nav_route_length + 1 > KeptAnswer::kRoute) return;
  KeptAnswer& k = kept_slot(q);
  k.mesh_version = nav_mesh_version;
  k.q = q;
  k.s = s;
  k.g = g;
  k.route_player = nav_route_player;
  k.may_cross_hazard = nav_may_cross_hazard;
  k.test = nav_passability_test;
  k.radius_set = radius_set;
  k.count = count;
  k.route_length = nav_route_length;
  if (path) std::copy(path->waypoints, path->waypoints + count, k.waypoints);
  if (route_kept) std::copy(nav_route, nav_route + nav_route_length + 1, k.route);
}

// path_init8 in its path mode made afresh from the ends' triangles, once
// triangles_connected gave `connected` for them; whether it got as far as selecting
// the size table.
bool make_path(NavPath& path, const PathQuestion& q, int s, int g, bool connected) {
  if (!connected) {
    nav_trace(" c=%d %s", 0, " retC");
    return false;
  }
  fits_thro_init();
  creature_radius_set(q.size_class);
  const int length = find_route_keeping_funnel(s, g);
  nav_trace(" route=%d", length);
  if (length >= 0) {
    // The chosen route's funnel ran from these same ends.
    path.count = chosen_funnel->path.count;
    for (int w = 0; w < path.count; ++w) {
      path.waypoints[w] = chosen_funnel->path.waypoints[w];
      waypoint_edge[w] = chosen_funnel->waypoint_edge[w];
    }
    path_out_a_bit(path, nav_route);
    nav_trace(" way=%d", int(path.count));
  }
  nav_trace(" c=%d %s", 0, "");
  return true;
}

bool in_hull_ring(int t) {
  for (int i = 0; i < hull_ring_count; ++i)
    if (hull_ring[i] == t) return true;
  return false;
}

// path_exists8 made afresh from the ends' triangles, connected or not as
// triangles_connected gave them; `radius_set` as make_path gives it.
int make_exists(const PathQuestion& q, int s, int g, bool connected, bool& radius_set) {
  radius_set = false;
  if (!connected) return 0;
  fits_thro_init();
  creature_radius_set(q.size_class);
  radius_set = true;
  // path_init8 gives waypoints when both of its searches arrive. Each side of an edge
  // sees the same edge class and the crossing is judged in the direction of travel, so
  // both searches cross the same edges; they differ only in the hull ring, which each
  // search closes except at its own start. The forward search alone therefore arrives
  // exactly when both would, once the start lies off the ring.
  if (s != g && in_hull_ring(s)) return 0;
  swap_query_points();
  const int fwd = search(s, g, false);
  swap_query_points();
  return fwd >= 0;
}

}  // namespace

void path_init8(NavPath& path, int32_t ax, int32_t ay, int32_t bx, int32_t by, int mode,
                int size_class) {
  nav_trace("\nF=%d Path    %03d,%03d %03d,%03d", int(nav_game_turn()), int(ax), int(ay),
            int(bx), int(by));
  path.start_x = ax;
  path.start_y = ay;
  path.finish_x = bx;
  path.finish_y = by;
  path.count = 0;
  if (mode == -2) {
    const PathQuestion q{ax, ay, bx, by, size_class, Asked::kPath};
    const unsigned reports = report_error_count();
    int s, g;
    if (!begin_query(ax, ay, bx, by, s, g)) return;
    const bool connected = triangles_connected(s, g);
    if (const KeptAnswer* k = kept_answer_to(q, s, g, connected)) {
      restore_answer(*k);
      path.count = k->count;
      std::copy(k->waypoints, k->waypoints + k->count, path.waypoints);
      return;
    }
    const bool radius_set = make_path(path, q, s, g, connected);
    keep_answer(q, s, g, radius_set, path.count, &path, reports);
    return;
  }
  int s, g;
  if (!begin_query(ax, ay, bx, by, s, g)) return;
  if (!triangles_connected(s, g)) {
    nav_trace(" c=%d %s", 0, " retC");
    return;
  }
  fits_thro_init();
  creature_radius_set(size_class);
  if (mode == -1) NAV_REPORT("path_init8 : implement random externally");
  nav_trace(" gate");
  static NavGateRoute gates;
  gate_path_init(gates, ax, ay, bx, by);
  gate_path_to_waypoints(gates, path, mode < 0 ? 0 : mode);
}

int path_exists8(int32_t ax, int32_t ay, int32_t bx, int32_t by, int size_class) {
  // The trace records the route and its waypoints: only the whole search writes them.
  if (nav_verbose) {
    static NavPath path;
    path_init8(path, ax, ay, bx, by, -2, size_class);
    return path.count > 0;
  }
  const PathQuestion q{ax, ay, bx, by, size_class, Asked::kExists};
  const unsigned reports = report_error_count();
  int s, g;
  if (!begin_query(ax, ay, bx, by, s, g)) return 0;
  const bool connected = triangles_connected(s, g);
  if (const KeptAnswer* k = kept_answer_to(q, s, g, connected)) {
    restore_answer(*k);
    return k->count;
  }
  bool radius_set;
  const int exists = make_exists(q, s, g, connected, radius_set);
  keep_answer(q, s, g, radius_set, exists, nullptr, reports);
  return exists;
}

void set_nearpoint(int t, int j, int32_t& x, int32_t& y) {
  const NavPoint V = nav_points[nav_triangles[t].p[j]];
  auto solid = [](int cx, int cy) {
    if (cx < 0 || cy < 0 || cx > 255 || cy > 255 || !nav_map_in_use) return true;
    return (nav_map_in_use[cy * 256 + cx] & 15) == 15;
  };
  int c = (solid(V.x - 1, V.y - 1) ? 1 : 0) | (solid(V.x, V.y - 1) ? 2 : 0) |
          (solid(V.x - 1, V.y) ? 4 : 0) | (solid(V.x, V.y) ? 8 : 0);
  const NavPoint N = nav_points[nav_triangles[t].p[nav_next(j)]];
  if (c == 6) c = (N.x < V.x || N.y < V.y) ? 14 : 7;
  if (c == 9) c = (N.x < V.x || N.y > V.y) ? 11 : 13;
  if (c == 15) NAV_REPORT("set_nearpoint:solid");
  static const int16_t kOffset[16][2] = {
      {0, 0},       {128, 128},  {-128, 128}, {0, 128},  {128, -128}, {128, 0},
      {0, 0},       {128, 128},  {-128, -128}, {0, 0},   {-128, 0},   {-128, 128},
      {0, -128},    {128, -128}, {-128, -128}, {0, 0}};
  x = int32_t(V.x) * 256 + kOffset[c][0];
  y = int32_t(V.y) * 256 + kOffset[c][1];
}

void nearest_search(int size_class, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t& x,
                    int32_t& y) {
  fits_thro_init();
  creature_radius_set(size_class);
  nav_new_pass();
  const int s = triangle_find(ax, ay);
  const int g = triangle_find(bx, by);
  if (s < 0 || g < 0) {
    // A position off the mesh: stay where the creature stands.
    NAV_REPORT("nearest_search:triangle not found");
    x = ax;
    y = ay;
    return;
  }
  if (s == g) {
    x = bx;
    y = by;
    return;
  }
  int best_t = s, best_j = 0;
  int64_t best = -1;
  auto offer = [&](int t) {
    for (int k = 0; k < 3; ++k) {
      const NavPoint& p = nav_points[nav_triangles[t].p[k]];
      const int64_t dx = (int64_t(p.x) * 256 - bx) >> 5, dy = (int64_t(p.y) * 256 - by) >> 5;
      const int64_t d = dx * dx + dy * dy;
      if (best < 0 || d < best) {
        best = d;
        best_t = t;
        best_j = k;
      }
    }
  };
  offer(s);
  static int32_t queue[NAV_TRIANGLES_MAX + 1];
  int read = 0, write = 0;
  nav_pass_stamp[s] = nav_pass;
  queue[write++] = s;
  while (read != write) {
    const int d = queue[read];
    read = (read + 1) % (NAV_TRIANGLES_MAX + 1);
    for (int j = 0; j < 3; ++j) {
      const int n = nav_triangles[d].n[j];
      if (n < 0 || nav_pass_stamp[n] == nav_pass || nav_colour_solid(nav_triangles[n].colour))
        continue;
      if (!fits_across(d, j)) continue;
      nav_pass_stamp[n] = nav_pass;
      if (n == g) {
        x = bx;
        y = by;
        return;
      }
      offer(n);
      // The flood's ring holds 200 triangles; past that it is reported, and the flood
      // goes on in the room the table has, so that no reachable triangle is lost.
      const int next = (write + 1) % (NAV_TRIANGLES_MAX + 1);
      const int pending = (write - read + NAV_TRIANGLES_MAX + 1) % (NAV_TRIANGLES_MAX + 1);
      if (pending >= kNearestQueue) NAV_REPORT("region_put:Q overflow");
      if (next == read) continue;
      queue[write] = n;
      write = next;
    }
  }
  if (nav_colour_solid(nav_triangles[best_t].colour)) NAV_REPORT("nearest_search:non navigable found");
  set_nearpoint(best_t, best_j, x, y);
}

// ---------------------------------------------------------------- gate mode
// Corridors described by gates (the shared edges where the corridor turns), each cut
// down near the funnel line, from which a path is drawn at a fraction across each gate.

namespace {

int64_t gate_distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = int64_t(bx) - ax, dy = int64_t(by) - ay;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

// Whether q lies inside the wedge at apex spanned by the edge's left and right ends.
bool in_wedge(int32_t px, int32_t py, int32_t lx, int32_t ly, int32_t rx, int32_t ry, int32_t qx,
              int32_t qy) {
  const int64_t l = cross(int64_t(lx) - px, int64_t(ly) - py, int64_t(qx) - px, int64_t(qy) - py);
  const int64_t r = cross(int64_t(rx) - px, int64_t(ry) - py, int64_t(qx) - px, int64_t(qy) - py);
  return l >= 0 && r <= 0;
}

// Moves the far end of the gate to at most `keep` units from its near end, when the gate
// is at least `from` units long.
void cut_from(int32_t nx, int32_t ny, int32_t& fx, int32_t& fy, int64_t keep, int64_t from = 0) {
  const int64_t dx = int64_t(fx) - nx, dy = int64_t(fy) - ny;
  const int64_t len = isqrt64(uint64_t(dx * dx + dy * dy));
  if (len <= keep || len < from || len == 0) return;
  fx = int32_t(nx + dx * keep / len);
  fy = int32_t(ny + dy * keep / len);
}

// Where segment a-b crosses segment c-d, as a fraction 0..65536 along c-d; -1 none.
int64_t crossing_along(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy,
                       int32_t dx, int32_t dy) {
  const int64_t rx = int64_t(bx) - ax, ry = int64_t(by) - ay;
  const int64_t sx = int64_t(dx) - cx, sy = int64_t(dy) - cy;
  const int64_t den = cross(rx, ry, sx, sy);
  if (den == 0) return -1;
  const int64_t qx = int64_t(cx) - ax, qy = int64_t(cy) - ay;
  int64_t t = cross(qx, qy, sx, sy), u = cross(qx, qy, rx, ry);
  int64_t d = den;
  if (d < 0) {
    d = -d;
    t = -t;
    u = -u;
  }
  if (t < 0 || t > d || u < 0 || u > d) return -1;
  return u * 65536 / d;
}

void gate_route_to_coords(NavGateRoute& gates, const int32_t* route, int n, int64_t limit) {
  NavPath funnel;
  funnel.start_x = gates.start_x;
  funnel.start_y = gates.start_y;
  funnel.finish_x = gates.finish_x;
  funnel.finish_y = gates.finish_y;
  rtp(gates.start_x, gates.start_y, gates.finish_x, gates.finish_y, route, n, funnel);
  const int m = funnel.count;
  gates.count = 0;
  int32_t g0x = gates.start_x, g0y = gates.start_y, g1x = g0x, g1y = g0y;
  int32_t prev_x = gates.start_x, prev_y = gates.start_y;
  int wi = 0;
  const int64_t near_cut = limit * 15 / 16, side = limit / 2;
  for (int k = 0; k < n; ++k) {
    int32_t lx, ly, rx, ry, nlx, nly, nrx, nry;
    edge_points(route[k], route[k + 1], lx, ly, rx, ry);
    if (k + 1 < n) {
      edge_points(route[k + 1], route[k + 2], nlx, nly, nrx, nry);
    } else {
      nlx = nrx = gates.finish_x;
      nly = nry = gates.finish_y;
    }
    const bool seen0 = in_wedge(g0x, g0y, lx, ly, rx, ry, nlx, nly) &&
                       in_wedge(g0x, g0y, lx, ly, rx, ry, nrx, nry);
    const bool seen1 = in_wedge(g1x, g1y, lx, ly, rx, ry, nlx, nly) &&
                       in_wedge(g1x, g1y, lx, ly, rx, ry, nrx, nry);
    if (seen0 || seen1) continue;
    if (gates.count >= NAV_GATES_MAX - 1) {
      char text[64];
      std::snprintf(text, sizeof text, "grtc:Exceeded max path length (i:%d,rl:%d)", k, n);
      NAV_REPORT(text);
      break;
    }
    NavGate& g = gates.gates[gates.count++];
    g.x0 = lx; g.y0 = ly; g.x1 = rx; g.y1 = ry;
    g.cross_x = g.cross_y = 0;
    const NavWaypoint cur = funnel.waypoints[wi < m ? wi : m - 1];
    const NavWaypoint nxt = funnel.waypoints[wi + 1 < m ? wi + 1 : m - 1];
    const int64_t to_cur = gate_distance(lx, ly, cur.x, cur.y) < gate_distance(rx, ry, cur.x, cur.y)
                               ? gate_distance(lx, ly, cur.x, cur.y) : gate_distance(rx, ry, cur.x, cur.y);
    const int64_t to_nxt = gate_distance(lx, ly, nxt.x, nxt.y) < gate_distance(rx, ry, nxt.x, nxt.y)
                               ? gate_distance(lx, ly, nxt.x, nxt.y) : gate_distance(rx, ry, nxt.x, nxt.y);
    NavWaypoint aim = cur;
    if (to_nxt < to_cur && wi + 1 < m) {
      prev_x = cur.x;
      prev_y = cur.y;
      ++wi;
      aim = nxt;
    }
    const int64_t d0 = gate_distance(lx, ly, aim.x, aim.y), d1 = gate_distance(rx, ry, aim.x, aim.y);
    g.state = d0 <= d1 ? 0 : 1;
    const int64_t near = d0 <= d1 ? d0 : d1;
    if (near <= 256) {
      if (g.state == 0) cut_from(g.x0, g.y0, g.x1, g.y1, near_cut, limit);
      else cut_from(g.x1, g.y1, g.x0, g.y0, near_cut, limit);
    } else {
      int64_t f = crossing_along(prev_x, prev_y, aim.x, aim.y, lx, ly, rx, ry);
      if (f < 0 && wi + 1 < m) {
        const NavWaypoint after = funnel.waypoints[wi + 1];
        f = crossing_along(aim.x, aim.y, after.x, after.y, lx, ly, rx, ry);
        if (f >= 0) {
          prev_x = aim.x;
          prev_y = aim.y;
          ++wi;
        }
      }
      if (f < 0) {
        if (g.state == 0) cut_from(g.x0, g.y0, g.x1, g.y1, near_cut, limit);
        else cut_from(g.x1, g.y1, g.x0, g.y0, near_cut, limit);
      } else {
        g.state = 2;
        g.cross_x = int32_t(lx + (int64_t(rx) - lx) * f / 65536);
        g.cross_y = int32_t(ly + (int64_t(ry) - ly) * f / 65536);
        const int64_t c0 = gate_distance(lx, ly, g.cross_x, g.cross_y);
        const int64_t c1 = gate_distance(rx, ry, g.cross_x, g.cross_y);
        if (c0 < side) {
          cut_from(g.x0, g.y0, g.x1, g.y1, near_cut, limit);
        } else if (c1 < side) {
          cut_from(g.x1, g.y1, g.x0, g.y0, near_cut, limit);
        } else {
          cut_from(g.cross_x, g.cross_y, g.x0, g.y0, side);
          cut_from(g.cross_x, g.cross_y, g.x1, g.y1, side);
        }
      }
    }
    g0x = g.x0; g0y = g.y0; g1x = g.x1; g1y = g.y1;
  }
  NavGate& last = gates.gates[gates.count++];
  last.x0 = last.x1 = last.cross_x = gates.finish_x;
  last.y0 = last.y1 = last.cross_y = gates.finish_y;
  last.state = 0;
}

}  // namespace

void gate_path_init(NavGateRoute& gates, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  gates.start_x = ax;
  gates.start_y = ay;
  gates.finish_x = bx;
  gates.finish_y = by;
  gates.count = 0;
  const int s = triangle_find(ax, ay), g = triangle_find(bx, by);
  if (s < 0 || g < 0) {
    NAV_REPORT("path_init8:triangle not found");
    return;
  }
  const int length = find_route(s, g);
  if (length < 0) return;
  gate_route_to_coords(gates, nav_route, length, 4096);
}

void gate_path_to_waypoints(const NavGateRoute& gates, NavPath& path, int fraction) {
  if (fraction < 0) fraction = 0;
  if (fraction > 16383) fraction = 16383;
  path.start_x = gates.start_x;
  path.start_y = gates.start_y;
  path.finish_x = gates.finish_x;
  path.finish_y = gates.finish_y;
  path.count = 0;
  if (gates.count <= 0) return;
  for (int i = 0; i + 1 < gates.count && path.count < NAV_WAYPOINTS_MAX - 1; ++i) {
    const NavGate& g = gates.gates[i];
    int64_t fx = g.x0, fy = g.y0, tx = g.x1, ty = g.y1;
    if (g.state != 0) {
      fx = g.x1; fy = g.y1; tx = g.x0; ty = g.y0;
    }
    path.waypoints[path.count++] =
        NavWaypoint{int32_t(fx + (tx - fx) * fraction / 16384), int32_t(fy + (ty - fy) * fraction / 16384)};
  }
  path.waypoints[path.count++] = NavWaypoint{gates.finish_x, gates.finish_y};
}
