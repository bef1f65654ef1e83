#pragma once
// The front view: the map seen from a fixed oblique angle along one of four
// directions, every column a stack of flat blocks (one per cube, its face towards the
// viewer) under a top block. It fills the display list's bins and draws them itself:
// at full size with the lit block drawer, at other zooms as triangles. The zoom it
// draws with is a local copy; the camera is never written.
#include <cstdint>

#include "core/thing.h"
#include "render/camera.h"
#include "core/records/map_element.h"

inline constexpr int32_t kFrontZoomMin = 0x4000;
inline constexpr int32_t kFrontZoomMax = 0x10000;

// The frame's projection: camera position, quadrant, scale and window (display units).
struct FrontView {
  int32_t camera_x, camera_y;
  int32_t quadrant;
  int32_t scale;  // s: a cell's width in 1/256 display unit
  bool full_size;
  int32_t window_width, window_height;
  int32_t zoom;
  uint32_t revealed_bit;
};
extern FrontView front_view;

// Sets up front_view from a camera and a window in display units.
void setup_front_view(const Camera& camera, int32_t window_width, int32_t window_height);

void draw_map_view(const Camera& camera);
// Screen point (display units) and depth bin of a map position; true when on screen.
bool project_front_view_point(const Coord3d& pos, int32_t& x, int32_t& y, int32_t& bin);

// Corner lights (16.16) of a cell: [level 0..8][top-left, top-right, bottom-right,
// bottom-left as the screen shows the cell's far-to-near square].
struct CellLights {
  int32_t level[9][4];
};
void front_view_cell_lights(int32_t map_x, int32_t map_y, CellLights& out);

// Adds the block entries of one cell's column; x, y: the cell's near-left corner at
// floor height in 1/256 display unit; horizon: the top already covered in its screen
// column (same units), moved up by the first run.
void emit_front_view_column(const MapElement& element, const CellLights& lights, int32_t x, int32_t y,
                            int32_t& horizon);
void push_front_view_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bin, uint8_t colour);
void render_front_view(const Camera& camera);
