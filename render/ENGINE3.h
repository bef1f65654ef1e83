#pragma once
// The 3D tile engine: the isometric (orthographic) and first-person (perspective) views
// of the map. A frame builds the camera matrix, picks the map under the pointer, finds
// the visible rows, walks them turning columns into triangles of the display list and
// draws the list. Between frames it keeps only the isometric view distance, the
// wibble phase and the pick, all local to this machine.
#include <cstdint>

#include "core/angles.h"
#include "render/camera.h"
#include "render/display_list.h"

struct ViewVertex {
  int32_t screen_x;
  int32_t screen_y;
  uint16_t flags;
  int16_t light;  // 8.8
  int32_t distance;
  int32_t view_x;
  int32_t view_y;
  int32_t view_z;
};

inline constexpr uint16_t kVertexNear1 = 0x0001;
inline constexpr uint16_t kVertexNear2 = 0x0002;
inline constexpr uint16_t kVertexLeft = 0x0008;
inline constexpr uint16_t kVertexRight = 0x0010;
inline constexpr uint16_t kVertexAbove = 0x0020;
inline constexpr uint16_t kVertexBelow = 0x0040;
inline constexpr uint16_t kVertexFar = 0x0080;
inline constexpr uint16_t kVertexBehind = 0x0100;
inline constexpr uint16_t kVertexDone = 0x0400;
inline constexpr uint16_t kVertexClipBits = 0x01F8;

inline constexpr int32_t kNearPlane = 32;
inline constexpr int32_t kMaxSortDepth = 0x2BE0;

struct RowExtent {
  int32_t first;
  int32_t last;  // exclusive
};
inline constexpr int kRowOffsetMin = -31;
inline constexpr int kRowExtents = 64;  // offsets -31..+32

struct ScreenPoint {
  int32_t x, y;
};

// The per-frame view: rebuilt every frame except `distance`.
struct EngineView {
  bool perspective;
  bool low_walls;
  int32_t distance = 15;  // D, in cells
  int32_t distance_limit;
  int32_t far_depth;
  int32_t fade_start;
  int32_t fade_span;
  int32_t subdivide1, subdivide2;  // units
  int32_t lens_factor;
  int32_t zoom;  // camera zoom per pixel
  int32_t centre_x, centre_y;
  int32_t clip_width, clip_height;
  uint32_t revealed_bit;
  OrientationFrame matrix;
  int32_t side_light[4];  // north, east, south, west
  int32_t camera_x, camera_y, camera_z;
  int32_t yaw;
  int32_t camera_cell_x, camera_cell_y;
  // Screen offsets of the map origin and of 65,536 units along map x, map y and height.
  ScreenPoint origin, axis_x, axis_y, axis_h;
  RowExtent extents[kRowExtents];
};
extern EngineView engine_view;

inline RowExtent& row_extent(int offset) {
  const int i = offset - kRowOffsetMin;
  return engine_view.extents[i < 0 ? 0 : (i >= kRowExtents ? kRowExtents - 1 : i)];
}

// Textures drawn as block 0 because their number lay outside the table.
extern uint32_t bad_texture_count;
// Counts the level's texture numbers out of range, with one report when there are any.
uint32_t report_bad_engine_textures();
// The thing whose drawn box holds the pointer (set while drawing).
extern uint16_t thing_under_pointer;

void render_3d_view(const Camera& camera);
void render_scene(const Camera& camera);

// Vertex transforms: the view fields hold the point relative to the camera.
void transform_vertex_ortho(ViewVertex& v);
void transform_vertex_lens(ViewVertex& v);
ScreenPoint project_rotated_point(int32_t x, int32_t y, int32_t z);
void transform_point_by_zoom(ViewVertex& v);
// 0 when the three share a clip bit, else the signed area (positive: facing us).
int64_t triangle_front_facing(const ViewVertex& p0, const ViewVertex& p1, const ViewVertex& p2);

// The map under the pointer from the previous frame's axis projections.
void pick_pointer(int32_t pointer_x, int32_t pointer_y);

// The quarter cell (a along map x, b along map y) under a window point at a cube level,
// from the axis projections; false when they are degenerate.
bool solve_screen_to_quarter_cell(int32_t px, int32_t py, int level, int32_t& a, int32_t& b);

int32_t sort_depth(int32_t view_z);
// The window clip bits of a screen point.
uint16_t screen_clip_flags(int32_t x, int32_t y);
