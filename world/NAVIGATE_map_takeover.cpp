// The record of a rectangle's insertion and its takeover by a later whole-map build.
//
// Why a takeover is exact: an insertion is a deterministic function of what it reads.
// The accessors log every triangle slot, point hint, cache entry and the last insertion's
// triangle at its first touch, with what it held, and each corner-table entry by the
// point it stands for. Points are not logged: a build never moves or frees one, so a
// point is checked once, when the renumbering pairs it with a new one at the same place.
// Every index the insertion works with is read from one of these or is a high mark it
// allocates at, and it only compares indices for equality or against the high marks and
// -1. So when each entry it read holds, in the new tables, the old contents renumbered by
// a one-to-one map that keeps -1, sends slots below the old high marks to slots below the
// new ones and shifts the others by the difference of the high marks, inserting the
// rectangle again takes the same steps renumbered and writes the recorded after-contents
// renumbered. The free lists must be empty (allocation is then at the high mark) and the
// tables must have room for what it made (a reserve that passed then passes); walks
// bounded by the live count meet that bound only in a broken mesh. An insertion that
// reported, scanned a whole table (the order of slots is not kept) or touched a triangle
// with a region is not recorded for takeover. The pass stamps are not recorded: a pass
// compares them only with its own number, which every stamp in the table is below.
#include "world/NAVIGATE_map_takeover.h"

#include <algorithm>
#include <cstring>

NavTracer nav_tracer;

namespace {

// The point entry (cx, cy) names, if it is a live point there.
int corner_point_now(int cx, int cy) {
  const int v = point_at_corner[cy][cx];
  if (v < 0 || v >= pt_high) return -1;
  const NavPoint& p = nav_points[v];
  return p.x == cx && p.y == cy ? v : -1;
}

NavTraceEntry* corner_entry(int at) {
  for (uint32_t i : nav_tracer.corners)
    if (nav_tracer.record.entries[i].at == at) return &nav_tracer.record.entries[i];
  return nullptr;
}

NavTraceEntry& new_entry(NavTraceKind kind, int at, bool read) {
  NavTraceEntry& e = nav_tracer.record.entries.emplace_back();
  e.kind = kind;
  e.at = at;
  e.read = read;
  e.written = !read;
  return e;
}

}  // namespace

void nav_trace_triangle(int t) {
  nav_tracer.triangle_seen[t] = nav_tracer.stamp;
  NavTraceEntry& e = new_entry(NavTraceKind::kTriangle, t, true);
  e.before.triangle = nav_triangles[t];
  e.writer = nav_tracer.writer[t];
}

void nav_trace_value(NavTraceKind kind, int at, int32_t value, bool read) {
  new_entry(kind, at, read).before.value = read ? value : -1;
}

int corner_point_get(int cx, int cy) {
  const int v = corner_point_now(cx, cy);
  if (nav_tracer.on && corner_entry(cy * 257 + cx) == nullptr) {
    nav_tracer.corners.push_back(uint32_t(nav_tracer.record.entries.size()));
    new_entry(NavTraceKind::kCorner, cy * 257 + cx, true).before.value = v;
  }
  return v;
}

void corner_point_set(int cx, int cy, int p) {
  if (nav_tracer.on) {
    if (NavTraceEntry* e = corner_entry(cy * 257 + cx)) {
      e->written = true;
    } else {
      nav_tracer.corners.push_back(uint32_t(nav_tracer.record.entries.size()));
      new_entry(NavTraceKind::kCorner, cy * 257 + cx, false).before.value = -1;
    }
  }
  point_at_corner[cy][cx] = int16_t(p);
}

void nav_trace_begin() {
  if (++nav_tracer.stamp == 0) {
    std::fill(std::begin(nav_tracer.triangle_seen), std::end(nav_tracer.triangle_seen), 0);
    std::fill(std::begin(nav_tracer.hint_seen), std::end(nav_tracer.hint_seen), 0);
    std::fill(std::begin(nav_tracer.cache_seen), std::end(nav_tracer.cache_seen), 0);
    nav_tracer.stamp = 1;
  }
  NavRectRecord& r = nav_tracer.record;
  r.entries.clear();
  r.tri_high = tri_high;
  r.pt_high = pt_high;
  r.takeable = tri_free < 0 && pt_free < 0 && tri_live == tri_high && pt_live == pt_high;
  nav_tracer.spoiled = false;
  nav_tracer.last_seen = false;
  nav_tracer.corners.clear();
  nav_tracer.on = true;
}

void nav_trace_end(NavRectRecord& out) {
  nav_tracer.on = false;
  NavRectRecord& r = nav_tracer.record;
  r.tris_made = tri_high - r.tri_high;
  r.pts_made = pt_high - r.pt_high;
  if (nav_tracer.spoiled || tri_free >= 0 || pt_free >= 0 || tri_live != tri_high || pt_live != pt_high)
    r.takeable = false;
  for (auto& e : r.entries) {
    switch (e.kind) {
      case NavTraceKind::kTriangle:
        e.after.triangle = nav_triangles[e.at];
        e.changed = std::memcmp(&e.before.triangle, &e.after.triangle, sizeof(NavTriangle)) != 0;
        // Leaving a region changes the region table, which no record holds.
        if ((e.before.triangle.region_edgebits >> 6) != 0) r.takeable = false;
        continue;
      case NavTraceKind::kPoint: break;
      case NavTraceKind::kHint: e.after.value = vertex_wedge_hint[e.at]; break;
      case NavTraceKind::kCache: e.after.value = triangle_find_cache[e.at / 4][e.at % 4]; break;
      case NavTraceKind::kCorner: e.after.value = point_at_corner[e.at / 257][e.at % 257]; break;
      case NavTraceKind::kLast: e.after.value = last_insertion; break;
    }
    e.changed = true;
  }
  for (int32_t p = r.pt_high; p < pt_high; ++p) {
    NavTraceEntry& e = new_entry(NavTraceKind::kPoint, p, false);
    e.after.point = nav_points[p];
    e.changed = true;
  }
  out.tri_high = r.tri_high;
  out.pt_high = r.pt_high;
  out.tris_made = r.tris_made;
  out.pts_made = r.pts_made;
  out.takeable = r.takeable;
  out.entries.assign(r.entries.begin(), r.entries.end());
}

bool NavRenumber::bind_triangle(int32_t old_slot, int32_t new_slot) {
  if (tri_map[size_t(old_slot)] != kUnmapped || tri_inv[size_t(new_slot)] != kUnmapped) return false;
  tri_map[size_t(old_slot)] = new_slot;
  tri_inv[size_t(new_slot)] = old_slot;
  return true;
}

bool NavRenumber::bind_point(int32_t old_slot, int32_t new_slot) {
  if (pt_map[size_t(old_slot)] != kUnmapped || pt_inv[size_t(new_slot)] != kUnmapped) return false;
  if (size_t(old_slot) >= old_points.size()) return false;
  const NavPoint& o = old_points[size_t(old_slot)];
  if (o.x != nav_points[new_slot].x || o.y != nav_points[new_slot].y) return false;
  pt_map[size_t(old_slot)] = new_slot;
  pt_inv[size_t(new_slot)] = old_slot;
  return true;
}

namespace {

// The renumbering while one record is checked: the maps, the record's and the tables'
// high marks, and the pairs it bound, which a failed check takes back.
class Matcher {
 public:
  Matcher(NavRenumber& map, const NavRectRecord& old)
      : map_(map), tri_map_(map.tri_map.data()), pt_map_(map.pt_map.data()), old_tri_high_(old.tri_high),
        old_pt_high_(old.pt_high), tri_off_(tri_high - old.tri_high), pt_off_(pt_high - old.pt_high) {}
  ~Matcher() {
    if (!kept_) undo();
  }
  void keep() { kept_ = true; }

  // The new slot or value for old triangle index s; kUnmapped when not known.
  [[gnu::always_inline]] int32_t tri(int32_t s) const {
    if (s < 0) return s;
    if (s < old_tri_high_) return tri_map_[s];
    return s < NAV_TRIANGLES_MAX && s + tri_off_ < NAV_TRIANGLES_MAX ? s + tri_off_ : NavRenumber::kUnmapped;
  }
  [[gnu::always_inline]] int32_t pt(int32_t s) const {
    if (s < 0) return s;
    if (s < old_pt_high_) return pt_map_[s];
    return s < NAV_POINTS_MAX && s + pt_off_ < NAV_POINTS_MAX ? s + pt_off_ : NavRenumber::kUnmapped;
  }
  // Whether old index s can stand for new index n: as mapped, or mapped now when
  // neither is yet.
  [[gnu::always_inline]] bool match_tri(int32_t s, int32_t n) {
    const int32_t t = tri(s);
    return t == n || (t == NavRenumber::kUnmapped && s >= 0 && s < old_tri_high_ && bind_tri(s, n));
  }
  [[gnu::always_inline]] bool match_pt(int32_t s, int32_t n) {
    const int32_t t = pt(s);
    return t == n || (t == NavRenumber::kUnmapped && s >= 0 && s < old_pt_high_ && bind_pt(s, n));
  }
  bool bind_tri(int32_t s, int32_t n) {
    if (n < 0 || n >= tri_high || !map_.bind_triangle(s, n)) return false;
    bound_tris_.push_back(s);
    return true;
  }
  bool bind_pt(int32_t s, int32_t n) {
    if (n < 0 || n >= pt_high || !map_.bind_point(s, n)) return false;
    bound_pts_.push_back(s);
    return true;
  }
  [[gnu::always_inline]] bool match_triangle(const NavTriangle& o, const NavTriangle& n) {
    if (o.colour != n.colour || o.edge_flags != n.edge_flags || o.region_edgebits != n.region_edgebits) return false;
    const bool same = pt(o.p[0]) == n.p[0] && pt(o.p[1]) == n.p[1] && pt(o.p[2]) == n.p[2] &&
                      tri(o.n[0]) == n.n[0] && tri(o.n[1]) == n.n[1] && tri(o.n[2]) == n.n[2];
    if (same) return true;
    for (int k = 0; k < 3; ++k)
      if (!match_pt(o.p[k], n.p[k]) || !match_tri(o.n[k], n.n[k])) return false;
    return true;
  }
  [[gnu::always_inline]] bool renumbered(const NavTriangle& o, NavTriangle& n) const {
    n = o;
    for (int k = 0; k < 3; ++k) {
      const int32_t p = pt(o.p[k]), t = tri(o.n[k]);
      if (p == NavRenumber::kUnmapped || t == NavRenumber::kUnmapped) return false;
      n.p[k] = uint16_t(p);
      n.n[k] = int16_t(t);
    }
    return true;
  }

 private:
  void undo() {
    for (int32_t s : bound_tris_) {
      map_.tri_inv[size_t(map_.tri_map[size_t(s)])] = NavRenumber::kUnmapped;
      map_.tri_map[size_t(s)] = NavRenumber::kUnmapped;
    }
    for (int32_t s : bound_pts_) {
      map_.pt_inv[size_t(map_.pt_map[size_t(s)])] = NavRenumber::kUnmapped;
      map_.pt_map[size_t(s)] = NavRenumber::kUnmapped;
    }
  }

  NavRenumber& map_;
  const int32_t* tri_map_;
  const int32_t* pt_map_;
  int32_t old_tri_high_, old_pt_high_, tri_off_, pt_off_;
  std::vector<int32_t> bound_tris_, bound_pts_;
  bool kept_ = false;
};

// Checks one entry's before-contents against the tables, renumbering it into `n`.
// Whether old triangle entry e and new slot n.at hold the same contents by who wrote them.
// Neither build wrote the slot since the leading run (the last build's -1 says so only
// when it resumed within the run).
[[gnu::always_inline]] inline bool unwritten_since_lead(const NavTraceEntry& e, const NavTraceEntry& n,
                                                       const NavSameWriters& w) {
  return w.current >= w.lead && e.writer < w.lead && n.writer < w.lead && (e.writer >= 0 || w.old_resumed <= w.lead);
}

[[gnu::always_inline]] inline bool same_writer(const NavTraceEntry& e, const NavTraceEntry& n, const NavSameWriters& w) {
  if (!w.own) return false;
  if (unwritten_since_lead(e, n, w)) return w.lead_checked[n.at] == w.stamp;
  const int32_t counterpart = e.writer < 0         ? -1
                              : e.writer < w.lead    ? e.writer
                              : e.writer >= w.old_first ? e.writer - w.old_first + w.first
                                                        : -1;
  return counterpart >= 0 && n.writer == counterpart && w.taken[n.writer];
}

[[gnu::always_inline]] inline bool entry_fits(const NavTraceEntry& e, Matcher& m, const NavSameWriters& w,
                                              NavTraceEntry& n) {
  n.kind = e.kind;
  n.read = e.read;
  n.written = e.written;
  n.changed = e.changed;
  switch (e.kind) {
    case NavTraceKind::kTriangle:
      n.at = m.tri(e.at);
      if (n.at < 0 || n.at >= NAV_TRIANGLES_MAX) return false;
      n.before.triangle = nav_triangles[n.at];
      n.after.triangle = n.before.triangle;
      n.writer = nav_tracer.writer[n.at];
      if (same_writer(e, n, w)) return true;
      if (!m.match_triangle(e.before.triangle, n.before.triangle)) return false;
      if (w.own && unwritten_since_lead(e, n, w)) w.lead_checked[n.at] = w.stamp;
      return true;
    case NavTraceKind::kPoint:
      n.at = m.pt(e.at);
      n.after.point = e.after.point;
      return n.at >= 0 && n.at < NAV_POINTS_MAX;
    case NavTraceKind::kHint:
      n.at = m.pt(e.at);
      if (n.at < 0 || n.at >= NAV_POINTS_MAX) return false;
      n.before.value = vertex_wedge_hint[n.at];
      return !e.read || m.match_tri(e.before.value, n.before.value);
    case NavTraceKind::kCache:
      n.at = e.at;
      n.before.value = triangle_find_cache[e.at / 4][e.at % 4];
      return !e.read || m.match_tri(e.before.value, n.before.value);
    case NavTraceKind::kCorner:
      n.at = e.at;
      n.before.value = corner_point_now(e.at % 257, e.at / 257);
      return !e.read || m.match_pt(e.before.value, n.before.value);
    case NavTraceKind::kLast:
      n.at = e.at;
      n.before.value = last_insertion;
      return !e.read || m.match_tri(e.before.value, n.before.value);
  }
  return false;
}

// The entry's after-contents renumbered; every index in them was met before.
bool entry_after(const NavTraceEntry& e, const Matcher& m, NavTraceEntry& n) {
  int32_t v = 0;
  switch (e.kind) {
    case NavTraceKind::kTriangle: return m.renumbered(e.after.triangle, n.after.triangle);
    case NavTraceKind::kPoint: return true;
    case NavTraceKind::kHint:
    case NavTraceKind::kCache:
    case NavTraceKind::kLast: v = m.tri(e.after.value); break;
    case NavTraceKind::kCorner:
      if (!e.written) return true;
      v = m.pt(e.after.value);
      break;
  }
  n.after.value = v;
  return v != NavRenumber::kUnmapped;
}

}  // namespace

bool nav_record_fits(const NavRectRecord& old, NavRenumber& map, const NavSameWriters& same, NavRectRecord& out) {
  if (!old.takeable) return false;
  if (tri_free >= 0 || pt_free >= 0 || tri_live != tri_high || pt_live != pt_high) return false;
  if (tri_high + old.tris_made > NAV_TRIANGLES_MAX || pt_high + old.pts_made > NAV_POINTS_MAX) return false;
  Matcher m(map, old);
  out.tri_high = tri_high;
  out.pt_high = pt_high;
  out.tris_made = old.tris_made;
  out.pts_made = old.pts_made;
  out.takeable = true;
  out.entries.resize(old.entries.size());
  const NavTraceEntry* from = old.entries.data();
  NavTraceEntry* to = out.entries.data();
  const size_t count = old.entries.size();
  for (size_t i = 0; i < count; ++i)
    if (!entry_fits(from[i], m, same, to[i])) return false;
  // An entry left as it was stays as the tables hold it.
  for (size_t i = 0; i < count; ++i)
    if (from[i].changed && !entry_after(from[i], m, to[i])) return false;
  m.keep();
  return true;
}

void nav_take_over(const NavRectRecord& r) {
  for (const auto& e : r.entries) {
    if (!e.changed) continue;
    switch (e.kind) {
      case NavTraceKind::kTriangle: nav_triangles[e.at] = e.after.triangle; break;
      case NavTraceKind::kPoint: nav_points[e.at] = e.after.point; break;
      case NavTraceKind::kHint: vertex_wedge_hint[e.at] = int16_t(e.after.value); break;
      case NavTraceKind::kCache: triangle_find_cache[e.at / 4][e.at % 4] = e.after.value; break;
      case NavTraceKind::kCorner:
        if (e.written) point_at_corner[e.at / 257][e.at % 257] = int16_t(e.after.value);
        break;
      case NavTraceKind::kLast: last_insertion = e.after.value; break;
    }
  }
  tri_high += r.tris_made;
  tri_live += r.tris_made;
  pt_high += r.pts_made;
  pt_live += r.pts_made;
}
