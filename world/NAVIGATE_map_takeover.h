#pragma once
// What one rectangle's insertion in a whole-map build read and wrote, recorded while it
// runs, and the takeover of such a record by a later build: a rectangle whose reads find
// the same contents there (renumbered) is given the recorded writes instead of being
// inserted again. The accessors below are how the mesh code reaches the tables, so that
// every slot, hint and cache entry an insertion touches is seen.
#include <climits>
#include <cstdint>
#include <vector>

#include "world/NAVIGATE.h"

// The point-location hints and the last insertion's triangle (see world/NAVIGATE.cpp).
extern int16_t vertex_wedge_hint[NAV_POINTS_MAX];
extern int16_t point_at_corner[257][257];
extern int32_t last_insertion;

// One entry an insertion touched, logged at its first touch: a triangle slot, a point it
// made (with its place after),
// a hint (at = point slot), a square's cached triangle (at = square), a cell corner's
// point (at = y * 257 + x; what it stands for, the point or -1, is what was read) or the
// last insertion's triangle. `read` when it was read before any write: then `before` is
// what the insertion found. Entries keep the order of their first touches, so an index an
// entry holds was met in an entry before any entry it leads to.
enum class NavTraceKind : uint8_t { kTriangle, kPoint, kHint, kCache, kCorner, kLast };
union NavTraceContents {
  NavTriangle triangle;
  NavPoint point;
  int32_t value;
};
struct NavTraceEntry {
  NavTraceEntry() {}  // left unset: a record's entries are all written before use
  NavTraceKind kind;
  bool read;
  bool written;
  bool changed;  // after differs from before
  int32_t at;
  int32_t writer;  // a triangle's: the rectangle of its build that last wrote it, or -1
  NavTraceContents before, after;
};

// One rectangle's insertion: the high marks it found, the slots it made, and every entry
// it touched with the contents before and after.
struct NavRectRecord {
  uint32_t build = 0;  // which whole-map build made it (the writers are that build's)
  int32_t tri_high = 0, pt_high = 0;
  int32_t tris_made = 0, pts_made = 0;
  bool takeable = false;  // nothing it did reported, scanned the tables or left a region
  std::vector<NavTraceEntry> entries;
};

// The recorder: while `on`, each entry's first touch within the insertion is logged.
struct NavTracer {
  bool on = false;
  bool spoiled = false;  // the insertion read the tables in a way no record covers
  bool last_seen = false;
  uint32_t stamp = 0;
  std::vector<uint32_t> corners;  // the corner entries' places in record.entries
  uint32_t triangle_seen[NAV_TRIANGLES_MAX];
  uint32_t hint_seen[NAV_POINTS_MAX];
  uint32_t cache_seen[16];
  NavRectRecord record;
  // Which rectangle of the build running last wrote each triangle slot (-1: none since the
  // build put its tables back).
  int32_t writer[NAV_TRIANGLES_MAX];
};
extern NavTracer nav_tracer;

// The logging itself, out of the accessors' way: most touches are not first touches.
[[gnu::cold, gnu::noinline]] void nav_trace_triangle(int t);
[[gnu::cold, gnu::noinline]] void nav_trace_value(NavTraceKind kind, int at, int32_t value, bool read);

[[gnu::always_inline]] inline NavTriangle& tri_at(int t) {
  if (nav_tracer.on && nav_tracer.triangle_seen[t] != nav_tracer.stamp) nav_trace_triangle(t);
  return nav_triangles[t];
}
// Points are not traced: a build never changes or frees a point it has made, so a point
// is checked once, when the renumbering first pairs it with a new one (by its place).
[[gnu::always_inline]] inline NavPoint& pt_at(int p) { return nav_points[p]; }
inline int hint_get(int v) {
  if (nav_tracer.on && nav_tracer.hint_seen[v] != nav_tracer.stamp) {
    nav_tracer.hint_seen[v] = nav_tracer.stamp;
    nav_trace_value(NavTraceKind::kHint, v, vertex_wedge_hint[v], true);
  }
  return vertex_wedge_hint[v];
}
inline void hint_set(int v, int t) {
  if (nav_tracer.on && nav_tracer.hint_seen[v] != nav_tracer.stamp) {
    nav_tracer.hint_seen[v] = nav_tracer.stamp;
    nav_trace_value(NavTraceKind::kHint, v, vertex_wedge_hint[v], false);
  }
  vertex_wedge_hint[v] = int16_t(t);
}
inline int cache_get(int sy, int sx) {
  const int at = sy * 4 + sx;
  if (nav_tracer.on && nav_tracer.cache_seen[at] != nav_tracer.stamp) {
    nav_tracer.cache_seen[at] = nav_tracer.stamp;
    nav_trace_value(NavTraceKind::kCache, at, triangle_find_cache[sy][sx], true);
  }
  return triangle_find_cache[sy][sx];
}
inline void cache_set(int sy, int sx, int t) {
  const int at = sy * 4 + sx;
  if (nav_tracer.on && nav_tracer.cache_seen[at] != nav_tracer.stamp) {
    nav_tracer.cache_seen[at] = nav_tracer.stamp;
    nav_trace_value(NavTraceKind::kCache, at, triangle_find_cache[sy][sx], false);
  }
  triangle_find_cache[sy][sx] = t;
}
inline int last_insertion_get() {
  if (nav_tracer.on && !nav_tracer.last_seen) {
    nav_tracer.last_seen = true;
    nav_trace_value(NavTraceKind::kLast, 0, last_insertion, true);
  }
  return last_insertion;
}
inline void last_insertion_set(int t) {
  if (nav_tracer.on && !nav_tracer.last_seen) {
    nav_tracer.last_seen = true;
    nav_trace_value(NavTraceKind::kLast, 0, last_insertion, false);
  }
  last_insertion = t;
}
// The mesh point at cell corner (cx, cy) as point_at_corner has it, or -1 when the entry
// names no live point there. What a read depends on is only that answer, so that is what
// is recorded, not the entry (which may be left from any earlier mesh).
int corner_point_get(int cx, int cy);
void corner_point_set(int cx, int cy, int p);
// Marks the insertion as one no record can stand for.
inline void nav_trace_spoil() {
  if (nav_tracer.on) nav_tracer.spoiled = true;
}

// Starts recording an insertion; the end fills `out` with what it touched.
void nav_trace_begin();
void nav_trace_end(NavRectRecord& out);

// Old slots to new ones for taking a record of the last build over: the slots at and
// above the record's high marks (the ones it made, and ones not made yet) shift by the
// difference of the high marks; the ones below are mapped as the check finds them, one
// to one. The maps run both ways and hold kUnmapped where nothing is known yet.
struct NavRenumber {
  static constexpr int32_t kUnmapped = INT32_MIN;
  std::vector<int32_t> tri_map, pt_map;  // old slot to new slot, a table's size each
  std::vector<int32_t> tri_inv, pt_inv;  // new slot to old slot
  std::vector<NavPoint> old_points;      // the last build's points, which it never moved
  // Sets both maps for an old live slot when neither side is mapped yet (and, for a
  // point, both are at one place); false when that pair cannot be.
  bool bind_triangle(int32_t old_slot, int32_t new_slot);
  bool bind_point(int32_t old_slot, int32_t new_slot);
};

// Whether the record's reads find, renumbered, what the tables hold now; then `out` is the
// record renumbered, ready for nav_take_over, and `map` has learned the slots it met.
// When not, `map` is as it was.
//
// A triangle needs no comparison when the rectangles that last wrote it in the two builds
// are a pair this build took over (the one wrote the other's contents renumbered, under
// the renumbering that holds now), or, for a rectangle at or past the leading run, when
// neither build wrote it since the leading run and a comparison showed it alike then.
// Only a record the last build made itself knows its writers in that build.
struct NavSameWriters {
  bool own;                    // the record checked was made by the last build
  int32_t old_resumed;         // where the last build resumed (writer -1: before it)
  int32_t current;             // the rectangle checked
  int32_t lead;                // the leading run's length
  int32_t old_first, first;    // where the trailing run starts in the last build and this
  const uint8_t* taken;        // per rectangle of this build: taken over
  uint32_t* lead_checked;      // per slot: stamp when compared alike
  uint32_t stamp;
};
bool nav_record_fits(const NavRectRecord& old, NavRenumber& map, const NavSameWriters& same, NavRectRecord& out);
// Writes a fitting record's effect: what inserting the rectangle would have done.
void nav_take_over(const NavRectRecord& record);
