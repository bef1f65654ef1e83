#pragma once
// Corner points and cube faces of the 3D engine: each corner line is transformed and
// lit once per level and shared by the cells around it; each cell's visible sides,
// tops, floors, undersides and ceilings become display-list triangles.
#include <cstdint>

#include "render/ENGINE3.h"
#include "render/engine_internal.h"

void init_engine_tables();
void update_wibble();
extern int32_t wibble_phase;

// The previous and the current corner line.
extern VertexRow* vertex_row_previous;
extern VertexRow* vertex_row_current;
void swap_vertex_rows();

extern WibbleEntry wibble_table[4][32];
inline const WibbleEntry& wibble_at(uint32_t wibble_class, int32_t x, int32_t y, int32_t level) {
  return wibble_table[wibble_class & 3][((x & 3) + 4 * (y & 3) + 2 * level) & 31];
}

extern MaskRuns mask_runs[256];

FaceVariant face_variant();

// The corner line at map row `y` over corner offsets first..last from the camera's cell.
void compute_corner_line(int32_t y, int32_t first, int32_t last);
// The faces of map row `y` for cell offsets first..last-1.
void emit_row_faces(int32_t y, int32_t first, int32_t last);

// Revealed to the local player, and the column (or the default column) a cell shows.
bool element_revealed_to_view(const MapElement& m);
const Column& shown_column(const MapElement& m, bool revealed);
// The cell's mask as the frame draws it (lowered walls applied); a neighbour on the
// map's border counts as empty in the plain isometric view.
uint32_t drawn_mask(int32_t x, int32_t y, bool neighbour);

// One face triangle through the clip, back-face and near-plane steps into the list.
void push_face_triangle(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, uint32_t texture);
