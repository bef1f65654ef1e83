/*
 * Draws clockwise triangles into polygon_target, textured and shaded through draw_triangle or
 * darkened under a mask through fill_triangle. Both paths reject unsuitable triangles, split the
 * rest at the middle vertex, walk the left and right edges down in 16.16 and clip to the window.
 * Each row goes to a span routine, or a whole half goes to a rows routine where the version has
 * one. kRoutines holds the routines by version, and raster_version picks the entry for each
 * triangle. Target, mode and version are plain globals without locking, and nothing is drawn until
 * the target has a buffer, a texture and a positive pitch.
 */
#include "render/triangle_raster.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/colour_tables.h"
#include "host/instruction_sets.h"
#include "render/raster_spans.h"
#include "render/raster_spans_avx2.h"
#include "render/raster_spans_avx512.h"

PolygonTarget polygon_target{};
uint8_t draw_mode = kTriangleModeTextured;
uint8_t flat_colour = 0;

namespace {

// Either 0 or 64. draw_triangle adds it to draw_mode, so textured mode 5 becomes 69 with the
// second set; fill_triangle ignores it.
int routine_set = 0;

// --- arithmetic shared by both versions ------------------------------------------

int64_t wrap_mul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
uint32_t u32(int64_t v) { return static_cast<uint32_t>(v); }

// n / d in 16.16 through the reciprocal 0x7FFFFFFF / d; wraps like the 32-bit original.
int32_t gradient(int64_t n, int64_t d) {
  const int64_t reciprocal = int64_t{0x7FFFFFFF} / d;
  return static_cast<int32_t>(wrap_mul(wrap_mul(n, reciprocal), 2) >> 16);
}

// Twice the signed area, positive for clockwise order with y down: (0,0), (4,0), (0,4) gives 16.
// Zero means the three points lie on one line.
int64_t winding(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c) {
  return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

// A distance of 16383 on either axis passes and 16384 is refused. This keeps dx * 65536 in the
// slope functions within 32 bits, where 32768 would already overflow.
bool differences_too_large(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c) {
  auto far = [](int32_t p, int32_t q) { return (p > q ? int64_t{p} - q : int64_t{q} - p) > 16383; };
  return far(a.x, b.x) || far(b.x, c.x) || far(a.x, c.x) || far(a.y, b.y) || far(b.y, c.y) || far(a.y, c.y);
}

// Exact quotients (dx << 16) / dy of short edges, as the fast version keeps them.
struct QuotientTable {
  int32_t q[32][64];
  QuotientTable() {
    for (int dy = 1; dy < 32; ++dy)
      for (int dx = -32; dx < 32; ++dx) q[dy][dx + 32] = dx * 65536 / dy;
  }
};
const QuotientTable quotients;

int32_t slope_divided(int32_t dx, int32_t dy) { return dx * 65536 / dy; }
// Must return exactly what slope_divided does, as the versions have to draw the same pixels. Edges
// outside the table's range take the same division.
int32_t slope_from_table(int32_t dx, int32_t dy) {
  if (dy < 32 && dx >= -32 && dx < 32) return quotients.q[dy][dx + 32];
  return dx * 65536 / dy;
}

// --- textured triangles (draw_triangle mode 5) -------------------------------------

struct Interpolants {
  uint32_t u, v, shade;
};

struct TexturedWalk {
  TexturedSpanFn span;
  int32_t (*slope)(int32_t dx, int32_t dy);
  bool jump_rows;  // rows above the window skipped by one multiplication, not row by row
  // Told the texture and the range of the vertices' texel columns and rows before the spans.
  void (*prepare)(const uint8_t* texture, int32_t u_low, int32_t u_high, int32_t v_low, int32_t v_high);
  void (*finish)();  // after the spans
  // Where set, draws the rows of a half in the window at once in place of span by span.
  void (*rows)(const TexturedRows& rows);
};

struct XEdge {
  int64_t x;  // 16.16
  int64_t step;
};

struct AttributeEdge {
  Interpolants at;
  Interpolants step;
};

// Drops the fraction of each attribute, so textured edges start on whole texels and whole shade
// levels.
void attributes_of(const TriangleVertex& p, int32_t out[3]) {
  out[0] = p.u >> 16;
  out[1] = p.v >> 16;
  out[2] = p.shade >> 16;
}

// With no rows the steps stay zero, which avoids a division by zero on flat edges. The end
// vertex's attributes affect only the step.
AttributeEdge attribute_edge(const TriangleVertex& from, const TriangleVertex& to) {
  int32_t a[3], b[3];
  attributes_of(from, a);
  attributes_of(to, b);
  const int64_t rows = int64_t{to.y} - from.y;
  AttributeEdge e{};
  e.at = {u32(int64_t{a[0]} * 65536), u32(int64_t{a[1]} * 65536), u32(int64_t{a[2]} * 65536)};
  if (rows > 0)
    e.step = {u32(gradient(int64_t{b[0]} - a[0], rows)), u32(gradient(int64_t{b[1]} - a[1], rows)),
              u32(gradient(int64_t{b[2]} - a[2], rows))};
  return e;
}

XEdge x_edge(const TriangleVertex& from, const TriangleVertex& to, const TexturedWalk& walk) {
  const int32_t rows = to.y - from.y;
  return {int64_t{from.x} * 65536, rows > 0 ? walk.slope(to.x - from.x, rows) : 0};
}

void advance(XEdge& e, int64_t rows) { e.x += e.step * rows; }
// One multiplication modulo 2^32 equals the same number of single additions, so jumping rows and
// stepping through them leave identical values.
void advance(AttributeEdge& e, int64_t rows) {
  const uint32_t k = u32(rows);
  e.at.u += e.step.u * k;
  e.at.v += e.step.v * k;
  e.at.shade += e.step.shade * k;
}

struct TexturedTriangle {
  const TexturedWalk* walk;
  Interpolants gradient;
  bool long_edge_left;
  XEdge long_edge;
  XEdge short_edge;
  // Only the left edge carries attributes; across a row they follow from the gradient, so the
  // right edge needs nothing but its x.
  AttributeEdge left;
};

// The caller guarantees that y is inside the window. The left pixel is drawn and the right one is
// not, so triangles sharing an edge do not both draw its pixels.
void textured_row(const TexturedTriangle& t, int64_t y) {
  const PolygonTarget& pt = polygon_target;
  const XEdge& l = t.long_edge_left ? t.long_edge : t.short_edge;
  const XEdge& r = t.long_edge_left ? t.short_edge : t.long_edge;
  int64_t left = l.x >> 16, right = r.x >> 16;
  Interpolants at = t.left.at;
  // Pixels cut off at the left must still advance the texture and shade: with left = -3 and right
  // = 5, the attributes move three steps and five pixels are drawn from column 0.
  if (left < 0) {
    const uint32_t k = u32(-left);
    at.u += t.gradient.u * k;
    at.v += t.gradient.v * k;
    at.shade += t.gradient.shade * k;
    left = 0;
  }
  if (right > pt.width) right = pt.width;
  if (right <= left) return;
  TexturedSpan span{pt.buffer + y * pt.pitch + left, static_cast<int32_t>(right - left),
                    at.u, at.v, at.shade, t.gradient.u, t.gradient.v, t.gradient.shade,
                    pt.texture_base, fade_table(0)};
  t.walk->span(span);
}

// The rows of [first, end) inside the window handed to the walk's rows routine, the edges
// then stepped past the half as the row-by-row walk leaves them.
bool whole_rows(TexturedTriangle& t, int64_t first, int64_t end) {
  if (first >= end) return true;
  const PolygonTarget& pt = polygon_target;
  const int64_t top = first < 0 ? 0 : first, bottom = end < pt.height ? end : pt.height;
  if (top < bottom) {
    // Copies are moved to the first visible row, because t itself has to be advanced from the
    // half's first row further down. For rows -2 to 6 the copies advance 2 and six rows are drawn,
    // then t advances 8.
    XEdge long_edge = t.long_edge, short_edge = t.short_edge;
    AttributeEdge left = t.left;
    advance(long_edge, top - first);
    advance(short_edge, top - first);
    advance(left, top - first);
    const XEdge& l = t.long_edge_left ? long_edge : short_edge;
    const XEdge& r = t.long_edge_left ? short_edge : long_edge;
    const TexturedRows rows{pt.buffer + top * pt.pitch, pt.pitch, pt.width, static_cast<int32_t>(bottom - top),
                            l.x, l.step, r.x, r.step, left.at.u, left.at.v, left.at.shade,
                            left.step.u, left.step.v, left.step.shade, t.gradient.u, t.gradient.v,
                            t.gradient.shade, pt.texture_base, fade_table(0)};
    t.walk->rows(rows);
  }
  // Tells draw_textured to skip the lower half, so the edges need no further stepping.
  if (end > pt.height) return false;
  advance(t.long_edge, end - first);
  advance(t.short_edge, end - first);
  advance(t.left, end - first);
  return true;
}

// Rows [first, end) of one half of the triangle; false once the window's bottom is met.
bool textured_rows(TexturedTriangle& t, int64_t first, int64_t end) {
  if (t.walk->rows) return whole_rows(t, first, end);
  const int64_t height = polygon_target.height;
  int64_t y = first;
  // A half that lies wholly above the window is not jumped but stepped through without drawing;
  // either way the edges end at row `end`, where the lower half takes over the long edge.
  if (t.walk->jump_rows && y < 0 && end > 0) {
    advance(t.long_edge, -y);
    advance(t.short_edge, -y);
    advance(t.left, -y);
    y = 0;
  }
  for (; y < end; ++y) {
    if (y >= height) return false;
    if (y >= 0) textured_row(t, y);
    advance(t.long_edge, 1);
    advance(t.short_edge, 1);
    advance(t.left, 1);
  }
  return true;
}

// Three compare-and-swap steps order the pointers from top to bottom. This can reverse the
// winding, so the clockwise test has to come before it.
void sort_by_y(const TriangleVertex* v[3]) {
  if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
  if (v[2]->y < v[1]->y) std::swap(v[1], v[2]);
  if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
}

Interpolants textured_gradients(const TriangleVertex& top, const TriangleVertex& mid,
                                const TriangleVertex& bottom, int64_t twice_area) {
  const int64_t dy1 = int64_t{mid.y} - top.y, dy2 = int64_t{bottom.y} - top.y;
  // Adding the height, with the sign of the area, counts the widest row inclusively. For (0,0),
  // (4,0), (0,4) the area is -16 and d is -20, so a u rising by 4 texels along the top gives 0.8
  // texel per pixel instead of 1. It also keeps d away from zero.
  const int64_t d = twice_area + (twice_area > 0 ? dy2 : -dy2);
  int32_t a0[3], a1[3], a2[3];
  attributes_of(top, a0);
  attributes_of(mid, a1);
  attributes_of(bottom, a2);
  uint32_t g[3];
  for (int k = 0; k < 3; ++k) g[k] = u32(gradient((int64_t{a2[k]} - a0[k]) * dy1 - (int64_t{a1[k]} - a0[k]) * dy2, d));
  return {g[0], g[1], g[2]};
}

void prepare_texels(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c,
                    const TexturedWalk& walk) {
  int32_t u[3], v[3];
  u[0] = a.u >> 16, u[1] = b.u >> 16, u[2] = c.u >> 16;
  v[0] = a.v >> 16, v[1] = b.v >> 16, v[2] = c.v >> 16;
  walk.prepare(polygon_target.texture_base, std::min({u[0], u[1], u[2]}), std::max({u[0], u[1], u[2]}),
               std::min({v[0], v[1], v[2]}), std::max({v[0], v[1], v[2]}));
}

void draw_textured(const TriangleVertex& p0, const TriangleVertex& p1, const TriangleVertex& p2,
                   const TexturedWalk& walk) {
  // Non-positive winding drops both back-facing and zero-area triangles, before anything is
  // prepared or divided.
  if (winding(p0, p1, p2) <= 0 || differences_too_large(p0, p1, p2)) return;
  const TriangleVertex* v[3] = {&p0, &p1, &p2};
  sort_by_y(v);
  const TriangleVertex &top = *v[0], &mid = *v[1], &bottom = *v[2];
  if (top.y == bottom.y) return;
  const int64_t twice_area = (int64_t{mid.y} - top.y) * (int64_t{bottom.x} - top.x) -
                             (int64_t{bottom.y} - top.y) * (int64_t{mid.x} - top.x);
  // Runs after the last early return, so each prepare is matched by the finish at the end, even
  // when the first half meets the window's bottom.
  if (walk.prepare) prepare_texels(top, mid, bottom, walk);
  // A negative area after sorting means the middle vertex lies right of the long edge, which makes
  // the long edge the left one.
  TexturedTriangle t{&walk, textured_gradients(top, mid, bottom, twice_area), twice_area < 0,
                     x_edge(top, bottom, walk), x_edge(top, mid, walk), {}};
  t.left = t.long_edge_left ? attribute_edge(top, bottom) : attribute_edge(top, mid);
  if (textured_rows(t, top.y, mid.y)) {
    // The long edge runs on from where the first half left it; only the short edge restarts at the
    // middle vertex. The attributes restart with it only when the short edge is the left one.
    t.short_edge = x_edge(mid, bottom, walk);
    if (!t.long_edge_left) t.left = attribute_edge(mid, bottom);
    textured_rows(t, mid.y, bottom.y);
  }
  if (walk.finish) walk.finish();
}

// --- masked darkening (fill_triangle mode 10) ----------------------------------------

struct FillEdge {
  int64_t x, x_step;  // 16.16
  int64_t u, u_step, v, v_step;
};

// Unlike attribute_edge, this keeps the fractions of u and v and divides exactly in 64 bits,
// truncating toward zero. An edge without rows gets zero steps.
FillEdge fill_edge(const TriangleVertex& from, const TriangleVertex& to) {
  const int64_t rows = int64_t{to.y} - from.y;
  FillEdge e{int64_t{from.x} * 65536, 0, from.u, 0, from.v, 0};
  if (rows > 0) {
    e.x_step = (int64_t{to.x} - from.x) * 65536 / rows;
    e.u_step = (int64_t{to.u} - from.u) / rows;
    e.v_step = (int64_t{to.v} - from.v) / rows;
  }
  return e;
}

void advance(FillEdge& e, int64_t rows) {
  e.x += wrap_mul(e.x_step, rows);
  e.u += wrap_mul(e.u_step, rows);
  e.v += wrap_mul(e.v_step, rows);
}

// Gradients across x from the widest scan line, at the middle vertex's row, counted
// inclusively. p0 is the top vertex, p1 on the right chain, p2 on the left.
void fill_gradients(const TriangleVertex& p0, const TriangleVertex& p1, const TriangleVertex& p2,
                    int64_t& du, int64_t& dv) {
  int64_t width, u_span, v_span;
  if (p1.y == p2.y) {
    width = int64_t{p1.x} - p2.x + 1;
    u_span = int64_t{p1.u} - p2.u;
    v_span = int64_t{p1.v} - p2.v;
  } else {
    // The middle vertex is the higher of p1 and p2; the edge to the other one is followed down to
    // its row to find the opposite end of the scan line. With the vertex at x = 10 on the right
    // and the long edge at 3, the width is 8.
    const bool mid_right = p1.y < p2.y;
    const TriangleVertex& mid = mid_right ? p1 : p2;
    const TriangleVertex& other = mid_right ? p2 : p1;
    const int64_t rows = int64_t{mid.y} - p0.y;
    FillEdge e = fill_edge(p0, other);
    advance(e, rows);
    const int64_t x_long = e.x >> 16;
    width = mid_right ? int64_t{mid.x} - x_long + 1 : x_long - mid.x + 1;
    u_span = mid_right ? mid.u - e.u : e.u - mid.u;
    v_span = mid_right ? mid.v - e.v : e.v - mid.v;
  }
  if (width < 1) width = 1;  // a sliver whose long edge rounds past the middle vertex
  du = u_span / width;
  dv = v_span / width;
}

struct MaskedTriangle {
  MaskedSpanFn span;
  uint32_t du, dv;
  FillEdge left, right;
};

void masked_row(const MaskedTriangle& t, int64_t y) {
  const PolygonTarget& pt = polygon_target;
  int64_t left = t.left.x >> 16, right = t.right.x >> 16;
  uint32_t u = u32(t.left.u), v = u32(t.left.v);
  if (left < 0) {
    u += t.du * u32(-left);
    v += t.dv * u32(-left);
    left = 0;
  }
  if (right > pt.width) right = pt.width;
  if (right <= left) return;
  // Levels past 63 use row 63 of the fade table.
  const int level = flat_colour > 63 ? 63 : flat_colour;
  // row_above lies one pitch before the buffer, so y + 1 addresses window row y.
  MaskedSpan span{pt.row_above + (y + 1) * pt.pitch + left, static_cast<int32_t>(right - left),
                  u, v, t.du, t.dv, pt.texture_base, fade_table(level)};
  t.span(span);
}

// Returns false when the half reaches below the window, and fill_masked then skips the other half.
// Rows above the window are jumped if the half reaches into it and otherwise only stepped.
bool masked_rows(MaskedTriangle& t, int64_t first, int64_t end) {
  int64_t y = first;
  if (y < 0 && end > 0) {
    advance(t.left, -y);
    advance(t.right, -y);
    y = 0;
  }
  const int64_t last = end < polygon_target.height ? end : polygon_target.height;
  for (; y < last; ++y) {
    if (y >= 0) masked_row(t, y);
    advance(t.left, 1);
    advance(t.right, 1);
  }
  return end <= polygon_target.height;
}

void fill_masked(const TriangleVertex& a, const TriangleVertex& b, const TriangleVertex& c, MaskedSpanFn span) {
  if (winding(a, b, c) <= 0) return;
  const TriangleVertex* v[3] = {&a, &b, &c};
  int top = 0;
  for (int k = 1; k < 3; ++k)
    if (v[k]->y < v[top]->y) top = k;
  // Taking the vertices in their given clockwise order from the top one puts p1 on the right chain
  // and p2 on the left, so no sort is needed. When two share the top row, the earlier argument is
  // the top.
  const TriangleVertex &p0 = *v[top], &p1 = *v[(top + 1) % 3], &p2 = *v[(top + 2) % 3];
  MaskedTriangle t{span, 0, 0, fill_edge(p0, p2), fill_edge(p0, p1)};
  int64_t du, dv;
  fill_gradients(p0, p1, p2, du, dv);
  t.du = u32(du);
  t.dv = u32(dv);
  const int64_t mid_y = p1.y < p2.y ? p1.y : p2.y, bottom_y = p1.y < p2.y ? p2.y : p1.y;
  if (!masked_rows(t, p0.y, mid_y)) return;
  // Only the chain with the middle vertex gets a new edge; the other continues. With p1 and p2
  // level, neither is replaced and the second half has no rows.
  if (p1.y < p2.y) t.right = fill_edge(p1, p2);
  else if (p2.y < p1.y) t.left = fill_edge(p2, p1);
  masked_rows(t, mid_y, bottom_y);
}

// --- versions and dispatch -----------------------------------------------------------

struct RasterRoutines {
  TexturedWalk textured[2];  // routine set 0, routine set 64
  MaskedSpanFn masked;
};

// Indexed by the numeric value of RasterVersion, so the entries must stay in the enum's order. A
// null prepare, finish or rows pointer means that step is skipped.
const RasterRoutines kRoutines[] = {
    {{{textured_span_reference, slope_divided, false, nullptr, nullptr, nullptr}, {textured_span_reference, slope_divided, false, nullptr, nullptr, nullptr}},
     masked_span_reference},
    {{{textured_span_unrolled, slope_from_table, true, nullptr, nullptr, nullptr}, {textured_span_sse2, slope_from_table, true, nullptr, nullptr, nullptr}},
     masked_span_unrolled},
    {{{textured_span_unrolled, slope_from_table, true, nullptr, nullptr, nullptr}, {textured_span_avx2, slope_from_table, true, nullptr, nullptr, nullptr}},
     masked_span_avx2},
    {{{textured_span_unrolled, slope_from_table, true, nullptr, nullptr, nullptr},
      {textured_span_avx512_block, slope_from_table, true, prepare_texel_block_avx512, finish_texel_block_avx512,
       textured_rows_avx512_block}},
     masked_span_avx2},
};

host::InstructionSet needs(RasterVersion version) {
  if (version == RasterVersion::avx512) return host::InstructionSet::avx512_vbmi;
  return version == RasterVersion::avx2 ? host::InstructionSet::avx2 : host::InstructionSet::baseline;
}

// The version a test or benchmark asked for, the widest unless one did; each triangle is
// drawn by it or, where the dispatch does not allow it, by the widest version below it.
RasterVersion version_asked = RasterVersion::avx512;

host::DispatchRecord raster_record{"triangle spans"};

// Looked up anew for each triangle, so a changed version takes effect at the next one; the
// instruction set it needs is noted in the dispatch record.
const RasterRoutines& routines() {
  const RasterVersion version = raster_version();
  raster_record.note(needs(version));
  return kRoutines[static_cast<int>(version)];
}

bool target_ready() { return polygon_target.buffer && polygon_target.texture_base && polygon_target.pitch > 0; }

}  // namespace

void set_polygon_target(uint8_t* buffer, const uint8_t* texture, int32_t pitch, int32_t width, int32_t height) {
  PolygonTarget& pt = polygon_target;
  // The pitch is stored before the buffer is handled because row_above is computed from it.
  if (pitch) pt.pitch = pitch;
  if (width) pt.width = width;
  if (height) pt.height = height;
  if (texture) pt.texture_base = texture;
  if (buffer) {
    pt.buffer = buffer;
    pt.row_above = buffer - pt.pitch;
  }
}

void select_triangle_routines(int flag) { routine_set = (flag & 1) ? 64 : 0; }
int triangle_routine_set() { return routine_set; }

void draw_triangle(const TriangleVertex& p0, const TriangleVertex& p1, const TriangleVertex& p2) {
  // Modes other than 5 and 69 draw nothing.
  const int mode = (draw_mode + routine_set) & 0xFF;
  if (!target_ready()) return;
  if (mode == kTriangleModeTextured) draw_textured(p0, p1, p2, routines().textured[0]);
  else if (mode == kTriangleModeTextured + 64) draw_textured(p0, p1, p2, routines().textured[1]);
}

void fill_triangle(const TriangleVertex& p0, const TriangleVertex& p1, const TriangleVertex& p2) {
  if (draw_mode != kTriangleModeMasked || !target_ready()) return;
  fill_masked(p0, p1, p2, routines().masked);
}


bool raster_version_runs(RasterVersion version) { return host::dispatch_allows(needs(version)); }

void set_raster_version(RasterVersion version) { version_asked = version; }

RasterVersion raster_best_version() {
  // Asks raster_version as if nothing had been forced, then restores the request. The shared
  // variable changes for a moment, so this must not run while another thread draws.
  const RasterVersion asked = std::exchange(version_asked, RasterVersion::avx512);
  const RasterVersion best = raster_version();
  version_asked = asked;
  return best;
}

RasterVersion raster_version() {
  // Steps down one enum value at a time: if avx512 is asked for but only avx2 is allowed, avx2 is
  // returned. The request itself is kept, so it applies again once the dispatch allows it.
  RasterVersion version = version_asked;
  while (!raster_version_runs(version)) version = RasterVersion(int(version) - 1);  // sse2 always runs
  return version;
}

// The match is exact, including case. With a null or unknown name, `version` is left as it was.
int raster_version_from_name(const char* name, RasterVersion& version) {
  static const struct {
    const char* name;
    RasterVersion version;
  } kNames[] = {{"reference", RasterVersion::reference}, {"sse2", RasterVersion::sse2}, {"avx2", RasterVersion::avx2},
                 {"avx512", RasterVersion::avx512}};
  if (!name) return 0;
  for (const auto& n : kNames)
    if (std::strcmp(name, n.name) == 0) {
      version = n.version;
      return 1;
    }
  return 0;
}
