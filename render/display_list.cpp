/*
 * Gathers a frame's drawing as linked records in a byte arena, then draws it from the highest
 * depth bin down. After display_pool_reset, callers add records with display_add and fill them in;
 * render_display_list walks the bins and hands the entries to draw_entry. Triangles and shadows go
 * to the rasteriser's triangle and fill hooks, the scene layers' entries to its layer hook. The
 * polygon target and draw mode are shared globals, so triangle and shadow entries set both before
 * they draw.
 */
#include "render/display_list.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "render/ENGINE3.h"
#include "render/map_cursor.h"
#include "render/status_overlays.h"
#include "render/thing_layer.h"
#include "render/stretched_block.h"

DisplayPool display_pool{};

namespace {

// The scratch page a shadow's mask is drawn into: rows 256 bytes apart and the
// rasteriser's read-ahead behind it.
uint8_t shadow_scratch[65536 * 2];

// Admission tests the fill alone, so this margin must hold the largest record: at fill 262015 a
// 128-byte record still ends at 262143, inside the 262144 bytes.
uint32_t full_limit() { return kDisplayPoolBytes - kDisplayPoolSlack; }

}  // namespace

void display_pool_reset() {
  display_pool.fill = 0;
  // A limit of 0 means not yet set, the state of the zero-initialised pool; display_add makes the
  // same check in case it runs before a reset.
  if (display_pool.limit == 0) display_pool.limit = full_limit();
  std::fill(std::begin(display_pool.heads), std::end(display_pool.heads), 0u);
}

void display_pool_set_limit(uint32_t limit) { display_pool.limit = limit == 0 ? full_limit() : std::min(limit, full_limit()); }

// Stops at 702, while display_add accepts 703, so the farthest bin is out of reach for depths
// clamped here. Bin 0 can be filled but is not drawn.
int32_t clamp_bin(int32_t bin) { return std::clamp(bin, 0, kDisplayBins - 2); }

void* display_add(int32_t bin, uint8_t kind, uint32_t size) {
  if (display_pool.limit == 0) display_pool.limit = full_limit();
  // A refused record is counted and null is returned, so callers must test the result before
  // writing to it.
  if (display_pool.fill >= display_pool.limit || size > kDisplayPoolSlack) {
    ++display_pool.dropped;
    return nullptr;
  }
  bin = std::clamp(bin, 0, kDisplayBins - 1);
  uint8_t* at = display_pool.bytes + display_pool.fill;
  // A reset leaves the old bytes in place, so without this, fields a caller does not set would
  // hold data from an earlier frame.
  std::memset(at, 0, size);
  EntryHeader head{display_pool.heads[bin], kind};
  std::memcpy(at, &head, sizeof head);
  // The link is the offset plus 1, which keeps 0 free as the end mark: a 67-byte record at offset
  // 0 has link 1 and the next record has link 68. The new record becomes the head, so a bin is
  // read back newest first.
  display_pool.heads[bin] = display_pool.fill + 1;
  display_pool.fill += size;
  return at;
}

const EntryHeader* display_bin_first(int bin) {
  if (bin < 0 || bin >= kDisplayBins || display_pool.heads[bin] == 0) return nullptr;
  return reinterpret_cast<const EntryHeader*>(display_pool.bytes + display_pool.heads[bin] - 1);
}

const EntryHeader* display_next(const EntryHeader& entry) {
  // A link beyond the arena ends the bin instead of being followed.
  if (entry.next == 0 || entry.next > kDisplayPoolBytes) return nullptr;
  return reinterpret_cast<const EntryHeader*>(display_pool.bytes + entry.next - 1);
}

const uint8_t* face_texture(uint32_t texture) {
  // Before the texture page is loaded every face reads a blank page.
  static const uint8_t blank_page[65536 + 256] = {};
  // A number out of range, or a block without an address, falls back to block 0, and to the blank
  // page if that has no address either.
  const uint8_t* block = texture < static_cast<uint32_t>(kStretchedTextures) ? texture_block_address(static_cast<int32_t>(texture)) : nullptr;
  if (block == nullptr) block = texture_block_address(0);
  return block != nullptr ? block : blank_page;
}


// ---- subdivision ----------------------------------------------------------------------

namespace {

// Points of a subdivided triangle: the corners, then the new points by name.
enum SubPoint : uint8_t { P0, P1, P2, M01, M12, M20, Q01_0, Q01_1, Q12_1, Q12_2, Q20_2, Q20_0, C0, C1, C2, kSubPoints };
struct Made {
  uint8_t point, a, b;
};
// The order matters: edge midpoints come first because the quarter points and inner points are
// means of them. Q01_0, for example, lies halfway between P0 and M01, a quarter along the edge.
constexpr Made kMadePoints[] = {{M01, P0, P1},     {M12, P1, P2},     {M20, P2, P0},    {Q01_0, P0, M01},
                                {Q01_1, P1, M01},  {Q12_1, P1, M12},  {Q12_2, P2, M12}, {Q20_2, P2, M20},
                                {Q20_0, P0, M20},  {C0, M20, M01},    {C1, M01, M12},   {C2, M20, M12}};

struct Tri {
  uint8_t a, b, c;
};
struct Pattern {
  uint8_t count;
  Tri tris[16];
};
// The index comes from pattern_of_levels: 0 is the whole triangle, 1 to 3 halve one edge, 4 halves
// all three, 5 to 7 quarter one edge, 8 to 10 quarter one and halve the others, and 11 quarters
// all three.
constexpr Pattern kPatterns[12] = {
    {1, {{P0, P1, P2}}},
    {2, {{P0, M01, P2}, {M01, P1, P2}}},
    {2, {{P0, P1, M12}, {P0, M12, P2}}},
    {2, {{P0, P1, M20}, {M20, P1, P2}}},
    {4, {{P0, M01, M20}, {M01, P1, M12}, {M01, M12, M20}, {M20, M12, P2}}},
    {4, {{P0, Q01_0, P2}, {Q01_0, M01, P2}, {M01, Q01_1, P2}, {Q01_1, P1, P2}}},
    {4, {{P0, P1, Q12_1}, {P0, Q12_1, M12}, {P0, M12, Q12_2}, {P0, Q12_2, P2}}},
    {4, {{P1, P2, Q20_2}, {P1, Q20_2, M20}, {P1, M20, Q20_0}, {P1, Q20_0, P0}}},
    {6, {{P0, Q01_0, M20}, {Q01_0, M01, M20}, {M01, Q01_1, M12}, {Q01_1, P1, M12}, {M01, M12, M20}, {M20, M12, P2}}},
    {6, {{P0, M01, M20}, {M01, M12, M20}, {M01, P1, Q12_1}, {M01, Q12_1, M12}, {M20, M12, Q12_2}, {M20, Q12_2, P2}}},
    {6, {{M01, P1, M12}, {M01, M12, M20}, {P0, M01, Q20_0}, {Q20_0, M01, M20}, {M20, M12, Q20_2}, {Q20_2, M12, P2}}},
    {16, {{P0, Q01_0, Q20_0}, {Q01_0, M01, C0}, {M01, Q01_1, C1}, {Q01_1, P1, Q12_1}, {Q01_0, C0, Q20_0}, {M01, C1, C0},
          {Q01_1, Q12_1, C1}, {Q20_0, C0, M20}, {C0, C1, C2}, {C1, Q12_1, M12}, {C0, C2, M20}, {C1, M12, C2},
          {M20, C2, Q20_2}, {C2, M12, Q12_2}, {C2, Q12_2, Q20_2}, {Q20_2, Q12_2, P2}}},
};

int corner_level(uint16_t flags) { return (flags & kVertexNear2) ? 2 : ((flags & kVertexNear1) ? 1 : 0); }

// Pattern by the levels of edges P0P1, P1P2, P2P0 (index a·9 + b·3 + c).
constexpr uint8_t pattern_of_levels(int a, int b, int c) {
  if (a == 0 && b == 0 && c == 0) return 0;
  if (b == 0 && c == 0) return a == 1 ? 1 : 5;
  if (a == 0 && c == 0) return b == 1 ? 2 : 6;
  if (a == 0 && b == 0) return c == 1 ? 3 : 7;
  // Edge levels are the smaller of two corner levels, so the lowest level occurs on at least two
  // edges. A mix such as 2, 1, 0 cannot come from subdivision_pattern, and counting the twos is
  // enough.
  const int twos = (a == 2) + (b == 2) + (c == 2);
  if (twos == 0) return 4;
  if (twos >= 2) return 11;
  return a == 2 ? 8 : (b == 2 ? 9 : 10);
}

void mean_point(TriangleVertex* tv, ViewPoint* vp, const Made& m) {
  const ViewPoint& a = vp[m.a];
  const ViewPoint& b = vp[m.b];
  ViewPoint& out = vp[m.point];
  out = {(a.x + b.x) >> 1, (a.y + b.y) >> 1, (a.z + b.z) >> 1};
  // The midpoint is taken in view space and then projected, because under perspective the middle
  // of the screen edge is not the image of the middle point. Texture position and shade are plain
  // averages.
  const ScreenPoint s = project_rotated_point(out.x, out.y, out.z);
  const TriangleVertex& ta = tv[m.a];
  const TriangleVertex& tb = tv[m.b];
  tv[m.point] = {s.x, s.y, (ta.u + tb.u) >> 1, (ta.v + tb.v) >> 1, (ta.shade + tb.shade) >> 1};
}

void draw_subdivided(const SubdividedEntry& e) {
  TriangleVertex tv[kSubPoints];
  ViewPoint vp[kSubPoints];
  for (int i = 0; i < 3; ++i) {
    tv[i] = e.p[i];
    vp[i] = e.view[i];
  }
  const Pattern& pattern = kPatterns[e.pattern < 12 ? e.pattern : 0];
  // The twelve extra points are made for patterns 1 to 11, used or not. Pattern 0 and numbers out
  // of range leave them unset, which works because their single triangle uses the corners alone.
  if (e.pattern != 0 && e.pattern < 12)
    for (const Made& m : kMadePoints) mean_point(tv, vp, m);
  for (int i = 0; i < pattern.count; ++i) {
    const Tri& t = pattern.tris[i];
    display_rasteriser.triangle(tv[t.a], tv[t.b], tv[t.c]);
  }
}

void draw_shadow(const ShadowEntry& e) {
  // The mask must be drawn before the fills, which read the scratch page as their texture. The
  // next shadow overwrites it.
  draw_graphic_shadow(e.graphic, e.angle, e.frame, shadow_scratch);
  set_polygon_target(nullptr, shadow_scratch, 0, 0, 0);
  draw_mode = kTriangleModeMasked;
  flat_colour = static_cast<uint8_t>(e.p[0].shade & 0xFF);
  // The quad is split along the diagonal from corner 0 to corner 2, so the corners must be stored
  // in order around its outline.
  display_rasteriser.fill(e.p[0], e.p[1], e.p[2]);
  display_rasteriser.fill(e.p[0], e.p[2], e.p[3]);
}

void draw_entry(const EntryHeader& entry, uint8_t view_mode, int32_t zoom) {
  switch (entry.kind) {
    case kEntryTriangle: {
      const auto& e = reinterpret_cast<const TriangleEntry&>(entry);
      draw_mode = kTriangleModeTextured;
      set_polygon_target(nullptr, face_texture(e.texture), 0, 0, 0);
      display_rasteriser.triangle(e.p[0], e.p[1], e.p[2]);
      break;
    }
    case kEntrySubdivided: {
      const auto& e = reinterpret_cast<const SubdividedEntry&>(entry);
      draw_mode = kTriangleModeTextured;
      set_polygon_target(nullptr, face_texture(e.texture), 0, 0, 0);
      draw_subdivided(e);
      break;
    }
    case kEntryShadow: draw_shadow(reinterpret_cast<const ShadowEntry&>(entry)); break;
    case kEntryBlock: break;
    default: display_rasteriser.layer(entry, view_mode, zoom); break;
  }
}

// Lines are drawn when some part of them may lie in the window.
bool line_may_show(const LineEntry& e) {
  const int32_t w = engine_view.clip_width, h = engine_view.clip_height;
  // Rejects a line only when both ends lie beyond the same side. A line from (-10, 5) to (5, -10)
  // passes although it misses the window's corner.
  return !((e.x1 < 0 && e.x2 < 0) || (e.y1 < 0 && e.y2 < 0) || (e.x1 >= w && e.x2 >= w) || (e.y1 >= h && e.y2 >= h));
}

// What the scene layers added, drawn through their own drawers.
void draw_layer_entry(const EntryHeader& entry, uint8_t view_mode, int32_t zoom) {
  // Both references are formed before the kind is known; they may be read only in the cases whose
  // records have that layout.
  const auto& thing = reinterpret_cast<const ThingEntry&>(entry);
  const auto& flag = reinterpret_cast<const FlagEntry&>(entry);
  switch (entry.kind) {
    case kEntryThing: draw_thing_graphic(thing.thing, thing.x, thing.y, thing.depth); break;
    case kEntryIsometricThing:
      if (view_mode == kViewIsometric) draw_thing_graphic(thing.thing, thing.x, thing.y, thing.depth);
      break;
    case kEntryLine: {
      const auto& e = reinterpret_cast<const LineEntry&>(entry);
      if (line_may_show(e)) draw_marching_ants_line(e.x1, e.y1, e.x2, e.y2, e.colour);
      break;
    }
    case kEntryStatus:
      if (view_mode == kViewIsometric || view_mode == kViewFront) draw_creature_status(thing.thing, thing.x, thing.y, zoom);
      break;
    case kEntryAmount: {
      const auto& e = reinterpret_cast<const AmountEntry&>(entry);
      draw_amount_digits(e.x, e.y, e.value);
      break;
    }
    case kEntryFlagPole: draw_room_flag(flag.room, flag.x, flag.y); break;
    case kEntryRoomFlag: draw_room_flag_2(flag.room, flag.x, flag.y); break;
    default: break;
  }
}

}  // namespace

DisplayRasteriser default_display_rasteriser() { return {draw_triangle, fill_triangle, draw_layer_entry}; }
DisplayRasteriser display_rasteriser = default_display_rasteriser();

uint8_t subdivision_pattern(uint16_t f0, uint16_t f1, uint16_t f2) {
  const int l0 = corner_level(f0), l1 = corner_level(f1), l2 = corner_level(f2);
  // An edge's level depends on its own two corners, so triangles sharing an edge with equal flags
  // split it alike and leave no gap. Corner levels 2, 2, 1 give edges 2, 1, 1, hence pattern 8
  // with six triangles.
  return pattern_of_levels(std::min(l0, l1), std::min(l1, l2), std::min(l2, l0));
}

void render_display_list(uint8_t view_mode, int32_t zoom) {
  // Cleared first, so a frame in which nothing sets it does not keep the previous frame's thing.
  thing_under_pointer = 0;
  // Nearer bins paint over farther ones. Within a bin the newest entry is drawn first, so the one
  // added earliest ends up on top.
  for (int bin = kDisplayBins - 1; bin >= 1; --bin)
    for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e)) draw_entry(*e, view_mode, zoom);
}
