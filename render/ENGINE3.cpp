// The 3D engine's frame: view set-up, the pointer pick, the projections and the scene
// walk. All products of two 32-bit values are taken in 64 bits.
#include "render/ENGINE3.h"

#include <algorithm>
#include <cstdlib>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "kernel/creature_data.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "kernel/local_input.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/engine_faces.h"
#include "render/engine_pick.h"
#include "render/engine_rows.h"
#include "render/map_cursor.h"
#include "render/thing_layer.h"
#include "world/MAPWHO.h"

EngineView engine_view;
uint32_t bad_texture_count = 0;
uint16_t thing_under_pointer = 0;

namespace {

struct SubdivideSetting {
  int32_t first, second;
};
// Depths in cells, picked by the render option; options above 3 use the last row. Option 0 gives
// 1024 and 768 units; option 3 gives 0, which no vertex beyond the near plane falls under.
constexpr SubdivideSetting kSubdivide[4] = {{4, 3}, {3, 2}, {2, 1}, {0, 0}};
// Cells, by the view distance setting. The largest, 30, keeps the offsets used by walk_rows inside
// the table of row extents.
constexpr int32_t kDistanceLimit[4] = {15, 20, 25, 30};

// At least 1, because callers divide by it.
int32_t units_per_pixel() { return std::max(pointer_screen.units_per_pixel, 1); }

// The shift rounds down, so a product of -1 gives -1, not 0. The result must fit 32 bits.
int32_t mul_shift(int64_t a, int64_t b, int n) { return static_cast<int32_t>((a * b) >> n); }

// One matrix row applied to a relative point.
int32_t apply_row(const int32_t* row, int32_t x, int32_t y, int32_t z) {
  // Matrix entries carry 14 fraction bits: 0x4000 stands for 1, and the shift returns the sum to
  // map units.
  return static_cast<int32_t>((int64_t{row[0]} * x + int64_t{row[1]} * y + int64_t{row[2]} * z) >> 14);
}

// Works in place, so the three inputs are copied before the first is overwritten.
void rotate(ViewVertex& v) {
  const int32_t x = v.view_x, y = v.view_y, z = v.view_z;
  v.view_x = apply_row(engine_view.matrix.rows[0], x, y, z);
  v.view_y = apply_row(engine_view.matrix.rows[1], x, y, z);
  v.view_z = apply_row(engine_view.matrix.rows[2], x, y, z);
}

// At zoom 65536 one unit is one pixel. View y grows upward and screen y downward, hence the
// subtraction. Clearing the clip bits also drops kVertexFar and kVertexBehind.
void project_ortho(ViewVertex& v) {
  v.screen_x = mul_shift(engine_view.zoom, v.view_x, 16) + engine_view.centre_x;
  v.screen_y = engine_view.centre_y - mul_shift(engine_view.zoom, v.view_y, 16);
  v.flags = static_cast<uint16_t>((v.flags & ~kVertexClipBits) | screen_clip_flags(v.screen_x, v.screen_y));
}

}  // namespace

uint16_t screen_clip_flags(int32_t x, int32_t y) {
  uint16_t f = 0;
  if (x < 0) f |= kVertexLeft;
  if (x >= engine_view.clip_width) f |= kVertexRight;
  if (y < 0) f |= kVertexAbove;
  if (y >= engine_view.clip_height) f |= kVertexBelow;
  return f;
}

namespace {

// ---- the frame's parameters ----

void take_settings(const Camera& camera) {
  const Settings& s = settings;
  const SubdivideSetting sub = kSubdivide[std::min<uint8_t>(s.render_option, 3)];
  engine_view.subdivide1 = sub.first * 256;
  engine_view.subdivide2 = sub.second * 256;
  engine_view.distance_limit = kDistanceLimit[std::min<uint8_t>(s.view_distance, 3)];
  engine_view.perspective = camera.view_mode == kViewFirstPerson;
  engine_view.low_walls = !engine_view.perspective && s.display_option != 0;
}

// Player numbers from 4 up give 0, which matches no revealed bit.
uint32_t local_revealed_bit() {
  const Player* local = player_get(local_player_number);
  const uint32_t n = local != nullptr ? local->player_number : local_player_number;
  return n < 4 ? 1u << n : 0;
}

// The cell (in quarter cells) under a screen point at cube level `level`; false when
// the axes are degenerate.
struct QuarterCell {
  int32_t a, b;
};
// Solves point = origin + a * axis_x + b * axis_y by Cramer's rule. An axis spans 1024 quarter
// cells; the 11-bit shift of the determinant and the halved numerators together supply that
// factor. With axes (1024, 0) and (0, 1024), det is 512, and a point 100 pixels right of the
// origin gives 102400 / 2 / 512 = 100.
bool solve_quarter_cell(int32_t px, int32_t py, int level, QuarterCell& out) {
  const ScreenPoint& o = engine_view.origin;
  const ScreenPoint& X = engine_view.axis_x;
  const ScreenPoint& Y = engine_view.axis_y;
  const int64_t det = (int64_t{X.x} * Y.y - int64_t{X.y} * Y.x) >> 11;
  if (det == 0) return false;
  const int64_t rx = int64_t{px} - o.x;
  // axis_h covers 65,536 units and a cube level 256, so a level is 1/256 of it. Multiplying first
  // keeps the fraction.
  const int64_t ry = int64_t{py} - o.y - int64_t{level} * engine_view.axis_h.y / 256;
  out.a = static_cast<int32_t>(((rx * Y.y - ry * Y.x) / 2) / det);
  out.b = static_cast<int32_t>(((ry * X.x - rx * X.y) / 2) / det);
  return true;
}

}  // namespace

bool solve_screen_to_quarter_cell(int32_t px, int32_t py, int level, int32_t& a, int32_t& b) {
  QuarterCell q;
  if (!solve_quarter_cell(px, py, level, q)) return false;
  a = q.a;
  b = q.b;
  return true;
}

namespace {

// The same shifted determinant as in solve_quarter_cell, so false here means a solve for any point
// succeeds.
bool axes_degenerate() {
  const ScreenPoint& X = engine_view.axis_x;
  const ScreenPoint& Y = engine_view.axis_y;
  return ((int64_t{X.x} * Y.y - int64_t{X.y} * Y.x) >> 11) == 0;
}

}  // namespace

// ---- projections ----

void transform_point_by_zoom(ViewVertex& v) {
  // Leaves view_z as the plain rotated depth, where transform_vertex_ortho replaces it with a sort
  // key.
  rotate(v);
  project_ortho(v);
}

// Adding the view distance lifts points on the near side of the camera above zero. At distance 15,
// a view_z of 0 gives 1920 and -3840 gives 0; results under 32 also become 0.
int32_t sort_depth(int32_t view_z) {
  const int32_t d = static_cast<int32_t>((int64_t{engine_view.distance} * 256 + view_z) / 2);
  return d < 32 ? 0 : std::min(d, kMaxSortDepth);
}

// Run it once per vertex: the view fields are overwritten, so a second run would rotate the
// rotated point and its sort key. kVertexDone records that it has run.
void transform_vertex_ortho(ViewVertex& v) {
  rotate(v);
  project_ortho(v);
  v.view_z = sort_depth(v.view_z);
  v.flags |= kVertexDone;
}

void transform_vertex_lens(ViewVertex& v) {
  rotate(v);
  v.distance = v.view_z + (std::abs(v.view_x) + std::abs(v.view_y)) / 4;
  v.flags &= ~(kVertexClipBits | kVertexNear1 | kVertexNear2);
  if (v.view_z > engine_view.far_depth) v.flags |= kVertexFar;
  if (v.view_z >= kNearPlane) {
    const ScreenPoint s = project_rotated_point(v.view_x, v.view_y, v.view_z);
    v.screen_x = s.x;
    v.screen_y = s.y;
    // The second limit is never above the first, so kVertexNear2 implies kVertexNear1. With limits
    // 1024 and 768, depth 900 sets only the first and 700 sets both.
    if (v.view_z < engine_view.subdivide1) v.flags |= kVertexNear1;
    if (v.view_z < engine_view.subdivide2) v.flags |= kVertexNear2;
  } else {
    // Dividing by such a small or negative depth would be useless, so the point is pushed outward
    // from the centre by a fixed factor of 8. That keeps it on its own side for triangles that
    // cross the near plane.
    v.flags |= kVertexBehind | kVertexNear1 | kVertexNear2;
    v.screen_x = static_cast<int32_t>(engine_view.centre_x + int64_t{8} * v.view_x);
    v.screen_y = static_cast<int32_t>(engine_view.centre_y - int64_t{8} * v.view_y);
  }
  v.flags |= screen_clip_flags(v.screen_x, v.screen_y) | kVertexDone;
}

// The scale is a 16.16 factor over depth: factor 320 at z 640 gives one half, so x 100 lands 50
// pixels right of the centre. The near test also keeps z from being zero in the division.
ScreenPoint project_rotated_point(int32_t x, int32_t y, int32_t z) {
  if (z < kNearPlane) return {x + engine_view.centre_x, engine_view.centre_y - y};
  const int64_t f = (int64_t{engine_view.lens_factor} << 16) / z;
  return {static_cast<int32_t>(((x * f) >> 16) + engine_view.centre_x),
          static_cast<int32_t>(engine_view.centre_y - ((y * f) >> 16))};
}

// The cross product is twice the area, positive for corners running clockwise on screen: (0,0),
// (10,0), (10,10) gives 100. Sharing kVertexFar or kVertexBehind rejects a triangle just as a
// shared window edge does.
int64_t triangle_front_facing(const ViewVertex& p0, const ViewVertex& p1, const ViewVertex& p2) {
  if ((p0.flags & p1.flags & p2.flags & kVertexClipBits) != 0) return 0;
  return (int64_t{p1.screen_x} - p0.screen_x) * (int64_t{p2.screen_y} - p1.screen_y) -
         (int64_t{p1.screen_y} - p0.screen_y) * (int64_t{p2.screen_x} - p1.screen_x);
}

// ---- the pointer pick ----

namespace {

// The mask a higher pick level tests, lowered walls applied.
uint32_t pick_mask(const MapElement& m, int32_t x, int32_t y, bool& skip) {
  const bool revealed = element_revealed_to_view(m);
  skip = revealed && map_column_index(m) == 0;
  uint32_t mask = shown_column(m, revealed).solid_mask & 0xFF;
  // A mask above 7 has a solid cube at the fourth level or higher. Unless the element is revealed
  // and is a room or has the 0x80 navigation bit, only its two lowest cubes stay: 0x1F becomes 3.
  if (engine_view.low_walls && mask > 7) {
    const bool kept = revealed && ((game.navigation_map.cells[(y << 8) | x] & 0x80) || (m.flags & kCellRoom));
    if (!kept) mask &= 3;
  }
  return mask;
}

}  // namespace

void pick_pointer(int32_t px, int32_t py) {
  PickResult& pick = engine_pointer.pick;
  // Before the first isometric frame the axes are all zero, so this is the path taken.
  if (axes_degenerate()) {
    pick.floor_x = pick.floor_y = 0;
    pick.floor_element = 0;
    return;
  }
  // Lowered walls keep two cubes, so their tops lie at level 2. The point at this level is stored
  // whether or not anything solid is there.
  const int top_level = engine_view.low_walls ? 2 : 5;
  // Goes upward and lets each hit overwrite the last, so the highest solid face under the pointer
  // wins. Level 0, the floor, always counts; level n needs cube n - 1 to be solid.
  for (int level = 0; level < 8; ++level) {
    QuarterCell q;
    if (!solve_quarter_cell(px, py, level, q)) return;
    // Allows cells 0 to 254. It goes on instead of returning because the same pixel meets a
    // different cell at each level.
    if (q.a < 0 || q.b < 0 || q.a >= 1020 || q.b >= 1020) continue;
    const int32_t x = q.a >> 2, y = q.b >> 2;
    // Quarter cell 41 is cell 10, quarter 1: 10 * 256 + 64 = 2624 units.
    const int32_t at_x = x * 256 + ((q.a & 3) << 6), at_y = y * 256 + ((q.b & 3) << 6);
    if (level == top_level) {
      pick.top_x = at_x;
      pick.top_y = at_y;
    }
    const MapElement& m = map_element_at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    bool skip = false;
    const bool crossed = level == 0 || ((pick_mask(m, x, y, skip) >> (level - 1)) & 1);
    if (!crossed || skip) continue;
    pick.floor_x = at_x;
    pick.floor_y = at_y;
    pick.floor_element = (y << 8) | x;
  }
}

// ---- the scene ----

namespace {

void build_matrix(const Camera& camera) {
  OrientationFrame& m = engine_view.matrix;
  m = OrientationFrame{{{0x4000, 0, 0, 0}, {0, 0x4000, 0, 0}, {0, 0, 0x4000, 0}}};
  rotate_about_axis(m, camera.yaw & 2047, 2);
  // Read after the yaw turn but before pitch and roll, so wall light depends on heading alone. Of
  // two opposite sides, at most one gets light.
  const int32_t m20 = m.rows[2][0], m22 = m.rows[2][2];
  engine_view.side_light[0] = std::max(0, -m22);
  engine_view.side_light[1] = std::max(0, -m20);
  engine_view.side_light[2] = std::max(0, m22);
  engine_view.side_light[3] = std::max(0, m20);
  // Negated as unsigned: the same angle for every pitch and roll, and no overflow at
  // the type's least value.
  rotate_about_axis(m, static_cast<int>((0u - static_cast<uint32_t>(camera.pitch)) & 2047), 1);
  rotate_about_axis(m, static_cast<int>((0u - static_cast<uint32_t>(camera.roll)) & 2047), 3);
}

// Map height becomes view y, and map y becomes view z negated. The result includes the window
// centre.
ScreenPoint axis_projection(int32_t x, int32_t y, int32_t z) {
  ViewVertex v{};
  v.view_x = x;
  v.view_y = z;
  v.view_z = -y;
  transform_point_by_zoom(v);
  return {v.screen_x, v.screen_y};
}

void project_axes() {
  // The map's corner as seen from the camera, hence the negated position. Needs this frame's
  // matrix and zoom.
  engine_view.origin = axis_projection(-engine_view.camera_x, -engine_view.camera_y, -engine_view.camera_z);
  // Axes are offsets: projected from the origin of view space without the centre.
  auto offset = [](int32_t x, int32_t y, int32_t z) {
    ViewVertex v{};
    v.view_x = x;
    v.view_y = z;
    v.view_z = -y;
    rotate(v);
    return ScreenPoint{mul_shift(engine_view.zoom, v.view_x, 16), -mul_shift(engine_view.zoom, v.view_y, 16)};
  };
  // A full map side of 256 cells is projected instead of one cell, so rounding to whole pixels
  // costs little.
  engine_view.axis_x = offset(65536, 0, 0);
  engine_view.axis_y = offset(0, 65536, 0);
  engine_view.axis_h = offset(0, 0, 65536);
}

// The view distance of the isometric view: far enough to reach the window's corner.
void isometric_distance(int32_t window_x, int32_t window_y) {
  // Each early return keeps the distance of the previous frame.
  if (axes_degenerate()) return;
  const int32_t upp = units_per_pixel();
  QuarterCell a, b;
  // Eight levels of height are axis_h.y / 32, which the solve at level 8 takes off again. The
  // point is thus at floor height, 20 units above the screen's top edge.
  const int32_t ay = engine_view.axis_h.y / 32 - 20 / upp - window_y;
  if (!solve_quarter_cell(660 / upp - window_x, ay, 8, a)) return;
  if (!solve_quarter_cell(320 / upp - window_x, 200 / upp - window_y, 0, b)) return;
  const int32_t dx = std::abs((a.a >> 2) - (b.a >> 2)), dy = std::abs((a.b >> 2) - (b.b >> 2));
  // Longer side plus half the shorter estimates the diagonal, with 2 cells to spare: 12 and 6 give
  // 17, cut to 15 when that is the limit.
  const int64_t d = int64_t{std::max(dx, dy)} + std::min(dx, dy) / 2 + 2;
  engine_view.distance = static_cast<int32_t>(std::min<int64_t>(d, engine_view.distance_limit));
}

void walk_rows() {
  const int32_t cx = engine_view.camera_cell_x, cy = engine_view.camera_cell_y, d = engine_view.distance;
  // A corner line is shared by the tile rows on both sides of it, so it must span both their
  // extents. The limits are relative to the camera's column and are held to map columns 1 to 254.
  auto corner_extent = [&](int32_t offset) {
    const RowExtent& e = row_extent(offset);
    const RowExtent& n = row_extent(offset + 1);
    RowExtent r{std::min(e.first, n.first), std::max(e.last, n.last)};
    // An empty extent must not stretch the union: {0, 0} with {5, 9} has to give {5, 9}, not {0,
    // 9}.
    if (e.last <= e.first) r = n;
    if (n.last <= n.first) r = e;
    r.first = std::max(r.first, 1 - cx);
    r.last = std::min(r.last, 255 - cx);
    return r;
  };
  const int32_t top = cy - d;
  if (top >= 0 && top <= 255) {
    const RowExtent r = corner_extent(top - cy);
    if (r.first < r.last) compute_corner_line(top, r.first, r.last);
  }
  for (int32_t row = cy - d; row <= cy + d - 2; ++row) {
    swap_vertex_rows();
    if (row < 0 || row > 254) continue;
    const RowExtent r = corner_extent(row + 1 - cy);
    if (r.first >= r.last) continue;
    compute_corner_line(row + 1, r.first, r.last);
    // Row 0 is only the top line of row 1: when the walk starts above the map, the line
    // at its own top was never computed, and its faces would join stale corners.
    if (row < 1) continue;
    // Faces use the row's own extent, which lies inside the union computed for both of its corner
    // lines, so no face needs a corner that was left out.
    RowExtent own = row_extent(row + 1 - cy);
    own.first = std::max(own.first, 1 - cx);
    own.last = std::min(own.last, 255 - cx);
    if (own.first < own.last) emit_row_faces(row, own.first, own.last);
  }
}

// The orthographic scale; bounded so that projections and their negations stay within
// 32 bits whatever zoom a camera holds (the game's own reach 65536).
int32_t view_zoom(int32_t zoom) {
  constexpr int32_t kLargest = 1 << 20;
  return std::clamp(zoom, -kLargest, kLargest);
}

// The perspective's scale; bounded so that projecting any view point stays within 64
// bits whatever lens a camera holds (the game's own lenses give a few hundred).
int32_t lens_factor(int32_t screen_width, int32_t lens) {
  // Lenses are stated for a width of 320: lens 200 on a 640-wide screen gives 400. The lower bound
  // of 1 keeps the factor positive.
  constexpr int64_t kLargest = 1 << 15;
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{screen_width} * lens / 320, 1, kLargest));
}

}  // namespace

void render_scene(const Camera& camera) {
  display_pool_reset();
  const int32_t upp = units_per_pixel();
  // The order below matters: zoom and matrix feed the axes, the axes feed the isometric distance,
  // and that sets the far depth and the rows walked. The display list is drawn only after the walk
  // has filled it.
  engine_view.zoom = view_zoom(camera.zoom) / upp;
  build_matrix(camera);
  engine_view.camera_x = camera.x;
  engine_view.camera_y = camera.y;
  engine_view.camera_z = camera.z;
  engine_view.yaw = camera.yaw & 2047;
  engine_view.camera_cell_x = camera.x >> 8;
  engine_view.camera_cell_y = camera.y >> 8;
  update_wibble();
  if (engine_view.perspective) {
    engine_view.distance = engine_view.distance_limit;
    // The last quarter of the view: at distance 20 the fade starts at 3840 units, 15 cells, and
    // spans the 5 cells up to the far depth of 5120.
    engine_view.fade_span = std::max(engine_view.distance / 4, 1);
  } else {
    project_axes();
    isometric_distance(graphics_window.window_x, graphics_window.window_y);
  }
  // Far and the fade start follow the distance this frame walks and fades with, so the
  // first first-person frame after an isometric one is not cut at the isometric distance.
  engine_view.far_depth = 256 * engine_view.distance;
  // The isometric value lies beyond any far depth, which is at most 30 * 256 = 7680.
  engine_view.fade_start = engine_view.perspective ? 192 * engine_view.distance : 1000000;
  setup_sprite_view(camera.x, camera.y, camera.z, engine_view.far_depth, engine_view.fade_start,
                    engine_view.perspective ? engine_view.lens_factor : engine_view.zoom, camera.yaw, camera.view_mode);
  compute_view_circle();
  if (camera.view_mode == kViewIsometric && !axes_degenerate()) compute_visible_quadrilateral();
  else if (camera.view_mode == kViewFirstPerson) compute_view_row_extents();
  walk_rows();
  if (cursor_box_requested()) draw_cursor_box(camera.x, camera.y, camera.z);
  render_display_list(camera.view_mode, engine_view.zoom);
  clear_cursor_box_request();
}

void render_3d_view(const Camera& camera) {
  const Player* local = player_get(local_player_number);
  if (local == nullptr || graphics_window.screen_buffer == nullptr) return;
  // Saved because drawing narrows the graphics window to the player's view; both are put back at
  // the end, even when the scene is skipped.
  const uint16_t saved_flags = draw_state.draw_flags;
  const GraphicsWindow saved_window = graphics_window;
  engine_view.revealed_bit = local_revealed_bit();
  take_settings(camera);
  // Cleared first, so a frame that draws nothing under the pointer leaves 0 and not the last
  // frame's thing.
  thing_under_pointer = 0;
  const int32_t upp = units_per_pixel();
  const int32_t wx = local->view_x / upp, wy = local->view_y / upp;
  const int32_t ww = local->view_width / upp, wh = local->view_height / upp;
  // The pointer is in pixels and the view corner in units, so the pointer is scaled up before
  // subtracting: with 2 units per pixel, pointer 100 and corner 20 give 90.
  engine_pointer.x = (draw_state.pointer_x.load() * upp - local->view_x) / upp;
  engine_pointer.y = (get_pointer_y() - local->view_y) / upp;
  engine_view.lens_factor = lens_factor(graphics_window.screen_width, camera.lens);
  // Must come before render_scene, which replaces the axes: the pointer is matched to the picture
  // already on screen. First-person frames leave the pick as it was.
  if (!engine_view.perspective) pick_pointer(engine_pointer.x, engine_pointer.y);
  KySetGraphicsWindow(wx, wy, ww, wh);
  // Taken from the window as actually set, not from the requested size.
  engine_view.centre_x = graphics_window.window_width / 2;
  engine_view.centre_y = graphics_window.window_height / 2;
  engine_view.clip_width = graphics_window.window_width;
  engine_view.clip_height = graphics_window.window_height;
  uint8_t* first = graphics_window_origin();
  if (first != nullptr && engine_view.clip_width > 0 && engine_view.clip_height > 0) {
    set_polygon_target(first, nullptr, graphics_window.pitch, engine_view.clip_width, engine_view.clip_height);
    render_scene(camera);
  }
  draw_state.draw_flags = saved_flags;
  KySetGraphicsWindow(saved_window.window_x, saved_window.window_y, saved_window.window_width,
                      saved_window.window_height);
}

// Counts uses, not distinct numbers: a bad texture named by two columns adds 2. Columns with no
// users are passed over, while cube kinds are all checked.
uint32_t report_bad_engine_textures() {
  uint32_t bad = 0;
  auto check = [&bad](uint32_t texture) { bad += texture >= static_cast<uint32_t>(kCubeLookupSize); };
  for (const CubeKind& kind : game.cube_kinds)
    for (const uint16_t t : kind.textures) check(t);
  for (const Column& column : game.columns)
    if (column.use_count != 0) check(column.floor_texture);
  for (const uint16_t t : ceiling_table) check(t);
  if (bad != 0) report_error("ENGINE3", __LINE__, "Textures out of range are drawn as texture 0");
  return bad;
}
