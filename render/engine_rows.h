#pragma once
// Which map cells a frame visits: the row extents of the view circle, narrowed by the
// first-person view wedge and occlusion, or replaced by the map under the window in the
// isometric view.

// The visible area of the current frame (rows of engine_view.extents).
void compute_view_circle();
void compute_view_row_extents();

#include <cstdint>

void compute_visible_quadrilateral();

// A map point in quarter cells.
struct QuarterPoint {
  int32_t a, b;  // along map x, along map y
};
// Replaces every row extent by the rows the quadrilateral (corners in order round it)
// covers, its edges stepped row by row in 16.16 cells.
void rasterise_map_quadrilateral(const QuarterPoint (&corners)[4]);
