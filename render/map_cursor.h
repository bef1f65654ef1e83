#pragma once
// The map cursor: the tool tests that say whether a dig, room, trap, door, sale or drop
// is possible at a cell, the wireframe box they ask the views to draw around the slab
// under the pointer, and the line drawer whose colours march along the box every turn.
// The tests' results are the same on every machine; only the box is local.
#include <cstdint>

struct ViewVertex;

struct HighlightBox {
  uint8_t draw_request;  // 1: draw this frame
  uint8_t colour_set;    // 1 possible, 0 not
  int32_t x0, y0, x1, y1;  // map units, 256 a cell
  int32_t level;           // 0, 1, 2 or 5 cubes
};
extern HighlightBox highlight_box;

// The 16 colours of each set, indexed by phase.
extern const uint8_t kMarchingColours[2][16];

void cursor_test_dig(int player, int x, int y, int n);
bool cursor_test_build_room(int player, int x, int y, int n);
bool cursor_test_place_trap(int player, int x, int y);
bool cursor_test_place_door(int player, int x, int y);
void cursor_test_sell(int player, int x, int y, int n);
void cursor_test_drop_thing(int player, int x, int y, bool allow_neutral_path, int n);

bool cursor_box_requested();
void clear_cursor_box_request();
// The box as line entries of the 3D view's list, relative to the camera.
void draw_cursor_box(int32_t camera_x, int32_t camera_y, int32_t camera_z);
// The box as line entries of the front view's list.
void add_front_view_cursor_box();

void transform_point_into(ViewVertex& v, int32_t x, int32_t y, int32_t z);
void push_line_entry(const ViewVertex& a, const ViewVertex& b, uint8_t colour_set);
void push_cursor_box_verticals(int32_t x, int32_t y, int32_t z_from, int32_t z_to, uint8_t colour_set);

// Window-relative lines; the colour set is 0 or 1.
void draw_marching_ants_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour_set);
void draw_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour_set);
