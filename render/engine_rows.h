#pragma once
// Which map cells a frame visits: the row extents of the view circle, narrowed by the
// first-person view wedge and occlusion, or replaced by the map under the window in the
// isometric view.

// The visible area of the current frame (rows of engine_view.extents).
void compute_view_circle();
void compute_view_row_extents();

void compute_visible_quadrilateral();
