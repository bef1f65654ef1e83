// Corner points and cube faces of the 3D engine: each corner line is transformed and
// lit once per level and shared by the cells around it; each cell's visible sides,
// tops, floors, undersides and ceilings become display-list triangles.
#include "render/engine_faces.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/INITS.h"
#include "core/angles.h"
#include "kernel/creature_data.h"
#include "render/engine_internal.h"
#include "render/thing_layer.h"
#include "world/MAPWHO.h"

// Turns map cells into display-list triangles in two steps that share the two vertex rows.
// compute_corner_line fills the current row, and emit_row_faces joins the previous row (a cell's
// north corners) to the current one (its south corners), so the rows must be swapped between
// lines. drawn_mask decides both which corner levels are computed and which faces are emitted, so
// a face finds its corners filled. Every face ends in push_triangle, which clips, culls and bins
// it. The tables need init_engine_tables once, and update_wibble after the view matrix or zoom
// changes.
WibbleEntry wibble_table[4][32];
MaskRuns mask_runs[256];
int32_t wibble_phase = 0;

namespace {

// Two lines are enough because a cell's faces touch only the corner lines north and south of it.
VertexRow vertex_rows[2];

constexpr int32_t kTexMax = 0x1FFFFF;
constexpr uint32_t kHighlightTexture = 578;
constexpr uint32_t kHighlightTexture2 = 579;
// Added to all four corners of a highlighted floor or top, on top of their own light.
constexpr int32_t kHighlightLight = 0xC00;

// Example: mask 0x33 (levels 0, 1, 4, 5) gives bottom_top 2, second run 4..6 and length 6. A
// second run starts at level 1 or higher even when bit 0 is clear, which is why second_start 0 can
// mean "none". A third run shows up only in length.
MaskRuns runs_of(uint32_t mask) {
  MaskRuns r{};
  int level = 0;
  while (level < 8 && ((mask >> level) & 1)) ++level;
  r.bottom_top = static_cast<uint8_t>(level);
  while (level < 8 && !((mask >> level) & 1)) ++level;
  if (level < 8) {
    r.second_start = static_cast<uint8_t>(level);
    while (level < 8 && ((mask >> level) & 1)) ++level;
    r.second_end = static_cast<uint8_t>(level);
  }
  for (int b = 0; b < 8; ++b)
    if ((mask >> b) & 1) r.length = static_cast<uint8_t>(b + 1);
  return r;
}

// The static wibble of classes 1 (all of it) and 2 (dx, dz) from one 16-bit generator.
void build_wibble_tables() {
  // The fixed seed gives the same tables on every start. The order of the draws matters: one more
  // or one fewer changes all the entries after it.
  uint16_t s = 0;
  auto next = [&s]() {
    s = static_cast<uint16_t>(s * 0x24A1u + 0x24DFu);
    return static_cast<int32_t>(s % 0xFFA7u);
  };
  // Maps a draw to -63..63.
  auto offset = [](int32_t r) { return r % 0x7F - 0x3F; };
  for (auto& table : wibble_table)
    for (WibbleEntry& e : table) e = WibbleEntry{};
  for (WibbleEntry& e : wibble_table[1]) {
    e.dx = offset(next());
    e.dy = offset(next()) / 3;
    e.dz = offset(next());
    // Range -1024..1023, added to the light at each level of a corner.
    e.dlight = (next() & 0x7FF) - 0x400;
  }
  // dy and dlight of this class stay zero here because update_wibble animates them.
  for (WibbleEntry& e : wibble_table[2]) {
    e.dx = offset(next());
    e.dz = offset(next());
  }
}

// Since a cell and a cube are both 256 map units, this is the screen step of one whole cell or
// cube in 1/256 pixel; a matrix entry of 0x4000 gives the zoom itself.
int32_t zoomed(int32_t m) { return static_cast<int32_t>(int64_t{engine_view.zoom} * m >> 14); }
int32_t times_shift8(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t{a} * b >> 8); }

}  // namespace

// Only the pointers change places. The new current row still holds an older line until
// compute_corner_line overwrites it.
void swap_vertex_rows() { std::swap(vertex_row_previous, vertex_row_current); }
VertexRow* vertex_row_previous = &vertex_rows[0];
VertexRow* vertex_row_current = &vertex_rows[1];

void init_engine_tables() {
  // There are only 256 masks, so the runs are worked out once here and looked up per corner and
  // cell afterwards.
  for (uint32_t m = 0; m < 256; ++m) mask_runs[m] = runs_of(m);
  build_wibble_tables();
  load_ceiling_table();
}

void update_wibble() {
  // The phase wraps at 2048, one full turn, so a wave takes about 44.5 calls.
  wibble_phase = (wibble_phase + 46) & 2047;
  for (int i = 0; i < 16; ++i) {
    // Entries 0..3 get no offset and move together; entry 5 gets 2 * 4 * 128 = 1024, half a turn
    // ahead. Only the first 16 entries are animated, the others keep dy and dlight at zero.
    const int32_t sine = angle_sin(((i & 3) + 1) * (i & ~3) * 128 + wibble_phase);
    wibble_table[2][i].dy = sine >> 11;
    wibble_table[2][i].dlight = sine >> 6;
  }
  const auto& m = engine_view.matrix.rows;
  // The screen offsets depend on the matrix and zoom, so they are rebuilt for the static class 1
  // too. Classes 0 and 3 stay zero.
  const int32_t z00 = zoomed(m[0][0]), z02 = zoomed(m[0][2]), z10 = zoomed(m[1][0]), z11 = zoomed(m[1][1]),
                z12 = zoomed(m[1][2]);
  for (int c = 1; c <= 2; ++c)
    for (WibbleEntry& e : wibble_table[c]) {
      e.screen_dx = times_shift8(e.dz, z02) + times_shift8(e.dx, z00);
      // Negated because screen y grows downwards while height grows upwards.
      e.screen_dy = -(times_shift8(e.dy, z11) + times_shift8(e.dz, z12) + times_shift8(e.dx, z10));
    }
}

// Perspective wins when low_walls is set as well.
FaceVariant face_variant() {
  if (engine_view.perspective) return FaceVariant::perspective;
  return engine_view.low_walls ? FaceVariant::low_walls : FaceVariant::ortho;
}

bool element_revealed_to_view(const MapElement& m) { return (map_revealed_bits(m) & engine_view.revealed_bit) != 0; }

// An unrevealed cell shows column 0, and so does an index outside the column table.
const Column& shown_column(const MapElement& m, bool revealed) {
  const uint32_t index = revealed ? map_column_index(m) : 0;
  return game.columns[index < static_cast<uint32_t>(kColumnSlots) ? index : 0];
}

uint32_t drawn_mask(int32_t x, int32_t y, bool neighbour) {
  // Outside the map counts as empty, so a cube at the edge still gets its outer side.
  if (x < 0 || y < 0 || x > 255 || y > 255) return 0;
  const FaceVariant variant = face_variant();
  if (neighbour && variant == FaceVariant::ortho && (x == 0 || y == 0 || x == 255 || y == 255)) return 0;
  const MapElement& m = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  const bool revealed = element_revealed_to_view(m);
  const Column& column = shown_column(m, revealed);
  uint32_t mask = column.solid_mask & 0xFF;
  if (variant == FaceVariant::low_walls) {
    // With lowered walls, a mask above 7 has a cube at level 3 or higher and is cut to its two
    // lowest levels, so 0x0F becomes 0x03, while 0x07 stays whole. The flags or an own ceiling
    // keep the full height, but only in a revealed cell.
    const bool kept = revealed && ((m.flags & 0x42) || (column.height_bits & kColumnOwnCeiling));
    if (!revealed || (mask > 7 && !kept)) mask &= 3;
  }
  return mask;
}

// ---- corner lines ----

namespace {

struct CornerLevels {
  int lo, hi;  // inclusive
};

// Finds the levels at which a corner can belong to a visible face. Below lo all four cells around
// it are solid, so the corner is buried; above hi none of them has a cube. Example: masks 0x03,
// 0x03, 0x03 and 0x0F give lo 2 and hi 4.
CornerLevels corner_levels(int32_t x, int32_t y) {
  uint32_t any = 0, all = 0xFF;
  for (int dy = -1; dy <= 0; ++dy)
    for (int dx = -1; dx <= 0; ++dx) {
      const uint32_t mask = drawn_mask(x + dx, y + dy, true);
      any |= mask;
      all &= mask;
    }
  return {mask_runs[all & 0xFF].bottom_top, mask_runs[any & 0xFF].length};
}

// One unrevealed cell among the four makes the corner start dark, so faces fade towards unexplored
// ground. Cells beyond the map edge are replaced by the nearest one on the map.
int32_t corner_start_light(int32_t x, int32_t y) {
  for (int dy = -1; dy <= 0; ++dy)
    for (int dx = -1; dx <= 0; ++dx) {
      const int32_t cx = std::clamp(x + dx, 0, 255), cy = std::clamp(y + dy, 0, 255);
      if (!element_revealed_to_view(map_element_at(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)))) return 0;
    }
  return game.cell_light_map[((y & 0xFF) << 8) | (x & 0xFF)];
}

void relative_point(ViewVertex& v, int32_t x, int32_t y, int32_t height) {
  // Clears the flags and light left from the slot's last use.
  v = ViewVertex{};
  v.view_x = x * 256 - engine_view.camera_x;
  v.view_y = height - engine_view.camera_z;
  // Depth runs against map y, hence the reversed subtraction compared with x.
  v.view_z = engine_view.camera_y - y * 256;
}

// The orthographic corner line is stepped, not transformed point by point: screen
// positions in 1/256 pixel from the line's first corner at level 0, one cell across and
// one cube up being each a fixed step of the zoomed matrix.
struct OrthoSteps {
  int64_t start_x = 0, start_y = 0;
  int64_t cell_x = 0, cell_y = 0;
  int64_t level_x = 0, level_y = 0;
  int32_t first = 0;
};
// Shared by all corners of a line: start_ortho_line must set it before the line's first
// ortho_corner.
OrthoSteps ortho_steps;

void start_ortho_line(int32_t y, int32_t first) {
  ViewVertex v;
  relative_point(v, engine_view.camera_cell_x + first, y, 0);
  transform_point_by_zoom(v);  // leaves the rotated point in the view fields
  const auto& m = engine_view.matrix.rows;
  OrthoSteps& s = ortho_steps;
  // The fraction of a pixel is kept here and dropped only in ortho_corner, so rounding errors
  // don't add up along the line.
  s.start_x = (int64_t{engine_view.centre_x} << 8) + (int64_t{engine_view.zoom} * v.view_x >> 8);
  s.start_y = (int64_t{engine_view.centre_y} << 8) - (int64_t{engine_view.zoom} * v.view_y >> 8);
  s.cell_x = zoomed(m[0][0]);
  s.cell_y = -int64_t{zoomed(m[1][0])};
  s.level_x = zoomed(m[0][1]);
  s.level_y = -int64_t{zoomed(m[1][1])};
  s.first = first;
}

void ortho_corner(ViewVertex& v, int32_t offset, int32_t x, int32_t y, int level, uint32_t wibble_class,
                  int32_t light) {
  relative_point(v, x, y, level * 256);
  // Of this transform the view depth is kept; the screen position is replaced by the stepped one
  // below.
  transform_vertex_ortho(v);  // the sort depth
  const OrthoSteps& s = ortho_steps;
  const WibbleEntry& w = wibble_at(wibble_class, x, y, level);
  const int64_t along = offset - s.first;
  v.screen_x = static_cast<int32_t>((s.start_x + along * s.cell_x + level * s.level_x + w.screen_dx) >> 8);
  v.screen_y = static_cast<int32_t>((s.start_y + along * s.cell_y + level * s.level_y + w.screen_dy) >> 8);
  // The clip bits must match the replaced screen position, while the other flags of the transform
  // stay.
  v.flags = static_cast<uint16_t>((v.flags & ~kVertexClipBits) | screen_clip_flags(v.screen_x, v.screen_y));
  v.light = static_cast<int16_t>(light);
}

// The wibble moves the point in space before projection, so depth and screen position both follow
// it. The orthographic path adds ready-made screen offsets instead.
void lens_corner(ViewVertex& v, int32_t x, int32_t y, int32_t height, const WibbleEntry& w, int32_t light) {
  relative_point(v, x, y, height);
  v.view_x += w.dx;
  v.view_y += w.dy;
  v.view_z += w.dz;
  transform_vertex_lens(v);
  v.light = static_cast<int16_t>(light);
}

void ceiling_corner(ViewVertex& v, const MapElement& m, int32_t x, int32_t y, CornerLevels lv, int32_t light) {
  const uint32_t wibble_class = map_wibble(m);
  // Class 2 is animated, so its ceiling borrows the static class 1 table, at the entry wibble_at
  // would give for level hi - lo. Example: x & 3 = 1, y & 3 = 2, lo 1 and hi 4 give 1 + 2 * (4 - 1
  // + 4) = 15.
  const WibbleEntry& w = wibble_class == 2 ? wibble_table[1][((x & 3) + 2 * (2 * (y & 3) - lv.lo + lv.hi)) & 31]
                                          : wibble_at(wibble_class, x, y, lv.hi);
  lens_corner(v, x, y, static_cast<int32_t>(map_ceiling_bits(m)) * 256, w, light);
}

void compute_corner(VertexRow& row, int32_t offset, int32_t y) {
  const int32_t x = engine_view.camera_cell_x + offset;
  const CornerLevels lv = corner_levels(x, y);
  const MapElement& m = map_element_at(static_cast<uint32_t>(std::clamp(x, 0, 255)), static_cast<uint32_t>(std::clamp(y, 0, 255)));
  const uint32_t wibble_class = map_wibble(m);
  int32_t light = corner_start_light(x, y);
  const bool lens = engine_view.perspective;
  for (int level = 0; level <= lv.hi && level <= 8; ++level) {
    if (lens) {
      light = std::clamp(light + wibble_at(wibble_class, x, y, level).dlight, 0, 0x3F00);
    } else {
      // The index reaches 255 + 8 = 263, so random_offsets needs at least 264 entries. The low
      // byte changes the light by -512..508, and 128 leaves it as it is.
      const int32_t b = random_offsets[((17 * y + x) & 0xFF) + level];
      light = std::clamp(light + 4 * (b & 0xFF) - 512, 0, 0x3E00);
    }
    // Skipped only after the light step: light builds up from level 0, so a corner's brightness
    // doesn't depend on how many levels below it are buried.
    if (level < lv.lo) continue;
    ViewVertex& v = corner_vertex(row, offset, level);
    if (lens) lens_corner(v, x, y, level * 256, wibble_at(wibble_class, x, y, level), light);
    else ortho_corner(v, offset, x, y, level, wibble_class, light);
  }
  // The ceiling shares slot 8 with level 8, so it is written after the loop. It takes the light of
  // the topmost level.
  if (lens) ceiling_corner(corner_vertex(row, offset, kCeilingSlot), m, x, y, lv, light);
}

}  // namespace

void compute_corner_line(int32_t y, int32_t first, int32_t last) {
  // The steps are measured from `first`, so they must be set again for each line.
  if (!engine_view.perspective) start_ortho_line(y, first);
  for (int32_t offset = first; offset <= last; ++offset) compute_corner(*vertex_row_current, offset, y);
}

// ---- faces ----

namespace {

struct Corner {
  const ViewVertex* v;
  int32_t u, tv;  // texel corner
  int32_t light;
};

// A number outside the lookup is counted and drawn as texture 0, so it never indexes past the
// table.
uint32_t checked_texture(uint32_t texture) {
  if (texture >= static_cast<uint32_t>(kCubeLookupSize)) {
    ++bad_texture_count;
    return 0;
  }
  return texture;
}

// Full light up to fade_start, the constant 0x8000 from far_depth on, and a linear fall in
// between. The max keeps a zero fade_span from dividing by zero.
int32_t lens_shade(const ViewVertex& v, int32_t light) {
  if (v.distance <= engine_view.fade_start) return light << 8;
  if (v.distance >= engine_view.far_depth) return 0x8000;
  return static_cast<int32_t>(int64_t{engine_view.far_depth - v.distance} * light / std::max(engine_view.fade_span, 1) + 0x8000);
}

void push_ortho(const Corner (&c)[3], uint32_t texture) {
  int32_t deepest = 0;
  for (const Corner& k : c) deepest = std::max(deepest, k.v->view_z);
  // Sorted by the deepest corner, 16 depth units to a bin: depth 1000 lands in bin 62. Depths
  // beyond the last bin share it.
  auto* e = display_add<TriangleEntry>(std::clamp(deepest / 16, 0, kDisplayBins - 1), kEntryTriangle);
  // With no entry to write to, the triangle is dropped.
  if (e == nullptr) return;
  e->texture = static_cast<uint16_t>(texture);
  for (int i = 0; i < 3; ++i) e->p[i] = {c[i].v->screen_x, c[i].v->screen_y, c[i].u, c[i].tv, c[i].light << 8};
}

// A perspective corner as the entry stores it.
struct LensPoint {
  ViewPoint view;
  TriangleVertex t;
};

LensPoint lens_point(const Corner& c) {
  const ViewVertex& v = *c.v;
  return {{v.view_x, v.view_y, v.view_z}, {v.screen_x, v.screen_y, c.u, c.tv, lens_shade(v, c.light)}};
}

// Where the edge from a hidden corner to a visible one crosses the near plane.
LensPoint crossing(const LensPoint& hidden, const LensPoint& visible) {
  // The share of the way in 1/256: a corner 10 behind the plane and one 30 in front give 10 * 256
  // / 40 = 64, a quarter.
  const int64_t t = int64_t{kNearPlane - hidden.view.z} * 256 / std::max(visible.view.z - hidden.view.z, 1);
  auto move = [t](int32_t h, int32_t v) { return static_cast<int32_t>(h + ((int64_t{v} - h) * t >> 8)); };
  LensPoint p{};
  p.view = {move(hidden.view.x, visible.view.x), move(hidden.view.y, visible.view.y), kNearPlane};
  // The screen position is projected afresh because it doesn't change linearly along the edge;
  // texture and shade are interpolated.
  const ScreenPoint s = project_rotated_point(p.view.x, p.view.y, p.view.z);
  p.t = {s.x, s.y, move(hidden.t.u, visible.t.u), move(hidden.t.v, visible.t.v), move(hidden.t.shade, visible.t.shade)};
  return p;
}

// Twice the signed area, positive when a, b, c run clockwise on the screen. It needs 64 bits
// because points near the plane can project far out.
int64_t screen_area(const LensPoint& a, const LensPoint& b, const LensPoint& c) {
  return (int64_t{b.t.x} - a.t.x) * (int64_t{c.t.y} - b.t.y) - (int64_t{b.t.y} - a.t.y) * (int64_t{c.t.x} - b.t.x);
}

void push_lens(const LensPoint& a, const LensPoint& b, const LensPoint& c, uint32_t texture, uint8_t pattern) {
  // Repeats the facing test for pieces cut at the near plane, as push_triangle can't test a
  // triangle with a corner behind the viewer.
  if (screen_area(a, b, c) <= 0) return;
  // Binned by depth, as the things standing among the faces are: the distance with its
  // sideways share only fades the light.
  const int32_t deepest = std::max({a.view.z, b.view.z, c.view.z});
  auto* e = display_add<SubdividedEntry>(std::clamp(deepest / 16, 0, kDisplayBins - 1), kEntrySubdivided);
  if (e == nullptr) return;
  e->pattern = pattern;
  e->texture = static_cast<uint16_t>(texture);
  const LensPoint* p[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    e->p[i] = p[i]->t;
    e->view[i] = p[i]->view;
  }
}

void push_perspective(const Corner (&c)[3], uint32_t texture) {
  // Taken from the uncut corners, so both pieces of a cut triangle get the same pattern.
  const uint8_t pattern = subdivision_pattern(c[0].v->flags, c[1].v->flags, c[2].v->flags);
  LensPoint p[3] = {lens_point(c[0]), lens_point(c[1]), lens_point(c[2])};
  int hidden = 0, first_hidden = -1, first_visible = -1;
  for (int i = 0; i < 3; ++i) {
    if (p[i].view.z < kNearPlane) {
      ++hidden;
      if (first_hidden < 0) first_hidden = i;
    } else if (first_visible < 0) {
      first_visible = i;
    }
  }
  if (hidden == 0) return push_lens(p[0], p[1], p[2], texture, pattern);
  // Cutting off one corner leaves a quad, pushed as two triangles. Counting on from the hidden
  // corner modulo 3 keeps the winding: if corner 1 is hidden, a is 2 and b is 0.
  if (hidden == 1) {
    const LensPoint& h = p[first_hidden];
    const LensPoint& a = p[(first_hidden + 1) % 3];
    const LensPoint& b = p[(first_hidden + 2) % 3];
    const LensPoint ha = crossing(h, a), hb = crossing(h, b);
    push_lens(ha, a, b, texture, pattern);
    push_lens(ha, b, hb, texture, pattern);
    return;
  }
  // Both hidden corners slide along their edges to the visible one, leaving a single smaller
  // triangle. With all three hidden nothing is drawn.
  if (hidden == 2) {
    for (int i = 0; i < 3; ++i)
      if (i != first_visible) p[i] = crossing(p[i], p[first_visible]);
    push_lens(p[0], p[1], p[2], texture, pattern);
  }
}

void push_triangle(const Corner (&c)[3], uint32_t texture) {
  // Dropped only if all three corners lie beyond the same edge; a triangle that merely crosses an
  // edge goes on.
  const uint16_t shared = c[0].v->flags & c[1].v->flags & c[2].v->flags;
  if ((shared & kVertexClipBits) != 0) return;
  if (engine_view.perspective) {
    const bool any_hidden = ((c[0].v->flags | c[1].v->flags | c[2].v->flags) & kVertexBehind) != 0;
    if (!any_hidden && triangle_front_facing(*c[0].v, *c[1].v, *c[2].v) <= 0) return;
    return push_perspective(c, texture);
  }
  if (triangle_front_facing(*c[0].v, *c[1].v, *c[2].v) <= 0) return;
  push_ortho(c, texture);
}

}  // namespace

void push_face_triangle(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, uint32_t texture) {
  // Uses the upper-right half of the texture, laid out like the first triangle of push_quad.
  const Corner corners[3] = {{&a, 0, 0, a.light}, {&b, kTexMax, 0, b.light}, {&c, kTexMax, kTexMax, c.light}};
  push_triangle(corners, checked_texture(texture));
}

namespace {

// A quad given top-left, top-right, bottom-right, bottom-left as seen from outside.
void push_quad(const ViewVertex* q[4], uint32_t texture, int32_t side_factor, int32_t extra_light) {
  int32_t light[4];
  for (int i = 0; i < 4; ++i) {
    int64_t l = q[i]->light;
    // A negative factor means a flat face and keeps the corner light. For sides, factor 0 gives
    // 5/8 of the light in perspective and 1/2 otherwise; 0x4000 gives the full light in both.
    if (side_factor >= 0)
      l = engine_view.perspective ? (l * (0x14000 + 3 * int64_t{side_factor})) >> 17 : (l * (0x4000 + side_factor) * 4) >> 17;
    light[i] = static_cast<int32_t>(l) + extra_light;
  }
  // Checked once for the whole quad, so a bad number is counted once and not per triangle.
  texture = checked_texture(texture);
  const Corner first[3] = {{q[0], 0, 0, light[0]}, {q[1], kTexMax, 0, light[1]}, {q[2], kTexMax, kTexMax, light[2]}};
  // Both halves share the q[0]-q[2] diagonal and run the same way round, so they pass or fail the
  // facing test alike on a flat quad.
  const Corner second[3] = {{q[2], kTexMax, kTexMax, light[2]}, {q[3], 0, kTexMax, light[3]}, {q[0], 0, 0, light[0]}};
  push_triangle(first, texture);
  push_triangle(second, texture);
}

// The four corners of a cell: NW, NE (previous line), SE, SW (current line).
struct CellCorners {
  int32_t offset;
  const ViewVertex& at(int corner, int level) const {
    VertexRow& row = corner < 2 ? *vertex_row_previous : *vertex_row_current;
    const int dx = (corner == 1 || corner == 2) ? 1 : 0;
    return corner_vertex(row, offset + dx, level);
  }
};
enum { NW, NE, SE, SW };

struct SideRule {
  int dx, dy;
  int tl, tr;  // upper corners as seen from outside; the lower ones below them
  uint8_t word;
};
// In the order north, east, south, west, which engine_view.side_light must follow, since both are
// indexed by the same s.
constexpr SideRule kSides[4] = {{0, -1, NE, NW, 0}, {1, 0, SE, NE, 1}, {0, 1, SW, SE, 2}, {-1, 0, NW, SW, 3}};

const CubeKind& cube_kind(const Column& column, int level) {
  const uint32_t index = column.cubes[level & 7];
  return game.cube_kinds[index < static_cast<uint32_t>(kCubeKinds) ? index : 0];
}

void emit_sides(const CellCorners& cc, const Column& column, uint32_t mask, int32_t x, int32_t y) {
  for (int level = 0; level < 8; ++level) {
    if (!((mask >> level) & 1)) continue;
    for (int s = 0; s < 4; ++s) {
      const SideRule& r = kSides[s];
      // A side shows only where the neighbour has no cube at this level. Asking drawn_mask rather
      // than the column also exposes sides above a lowered neighbour.
      if ((drawn_mask(x + r.dx, y + r.dy, true) >> level) & 1) continue;
      const ViewVertex* q[4] = {&cc.at(r.tl, level + 1), &cc.at(r.tr, level + 1), &cc.at(r.tr, level), &cc.at(r.tl, level)};
      push_quad(q, cube_kind(column, level).textures[r.word], engine_view.side_light[s], 0);
    }
  }
}

void emit_flat(const CellCorners& cc, int level, bool from_below, uint32_t texture, int32_t extra) {
  const ViewVertex* top[4] = {&cc.at(NW, level), &cc.at(NE, level), &cc.at(SE, level), &cc.at(SW, level)};
  // The reverse order turns the winding, so the face passes the facing test from below.
  const ViewVertex* below[4] = {&cc.at(SW, level), &cc.at(SE, level), &cc.at(NE, level), &cc.at(NW, level)};
  push_quad(from_below ? below : top, texture, -1, extra);
}

// Draws the floor if level 0 is empty, otherwise the top of the lowest run, and then the faces of
// a second run such as an arch or a roof.
void emit_tops(const CellCorners& cc, const MapElement& m, const Column& column, uint32_t mask) {
  const MaskRuns& runs = mask_runs[mask & 0xFF];
  const bool ortho = !engine_view.perspective;
  const int t = runs.bottom_top;
  if (t == 0) {
    const bool lit = ortho && (m.flags & 0x04);
    emit_flat(cc, 0, false, lit ? kHighlightTexture : column.floor_texture, lit ? kHighlightLight : 0);
  } else {
    const bool lit = ortho && (m.flags & 0x84);
    // Highlight textures replace the cube's own top, with flag 0x01 choosing between the two;
    // perspective never highlights.
    const uint32_t texture = lit ? ((m.flags & 0x01) ? kHighlightTexture2 : kHighlightTexture) : cube_kind(column, t - 1).textures[4];
    emit_flat(cc, t, false, texture, lit ? kHighlightLight : 0);
  }
  if (runs.second_start == 0) return;
  const int e = runs.second_end;
  emit_flat(cc, e, false, cube_kind(column, e - 1).textures[4], 0);
  // Undersides and ceilings face down, so the views from above have no use for them.
  if (ortho) return;
  emit_flat(cc, runs.second_start, true, cube_kind(column, e - 1).textures[5], 0);
  const uint32_t base = column.floor_texture;
  // The ceiling texture is looked up by the column's floor texture, with entry 0 for numbers
  // outside the table. This is reached only for columns with a second run.
  emit_flat(cc, kCeilingSlot, true, ceiling_table[base < static_cast<uint32_t>(kCeilingTableEntries) ? base : 0], 0);
}

}  // namespace

// Needs corner line y in the previous row and line y + 1 in the current one, both covering
// first..last, because each cell also uses the corner at offset + 1.
void emit_row_faces(int32_t y, int32_t first, int32_t last) {
  for (int32_t offset = first; offset < last; ++offset) {
    const int32_t x = engine_view.camera_cell_x + offset;
    // Only x is limited here, so the caller must pass a y that lies on the map.
    if (x < 1 || x > 254) continue;
    const MapElement& m = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    const bool revealed = element_revealed_to_view(m);
    // Things in unrevealed cells are not added, so they stay out of sight.
    if (map_first_thing(m) != 0 && revealed) add_things_to_draw_lists(static_cast<uint16_t>(map_first_thing(m)));
    const Column& column = shown_column(m, revealed);
    // Asked as the cell itself, not as a neighbour, so the border rule doesn't empty it.
    const uint32_t mask = drawn_mask(x, y, false);
    const CellCorners cc{offset};
    emit_sides(cc, column, mask, x, y);
    emit_tops(cc, m, column, mask);
  }
}
