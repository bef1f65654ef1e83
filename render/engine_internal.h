#pragma once
// What the scene walk and the face emitters of the 3D engine share: the vertex rows,
// the wibble and bit-run tables, and the three variants' row steps.
#include <cstdint>

#include "core/GameStructure.h"
#include "render/ENGINE3.h"

inline constexpr int kCornerMin = -31;
inline constexpr int kCorners = 64;      // offsets -31..+32 from the camera's cell
inline constexpr int kVertexSlots = 16;  // levels 0..8 used; slot 8 the ceiling in first person
inline constexpr int kCeilingSlot = 8;

struct VertexRow {
  ViewVertex v[kCorners][kVertexSlots];
};
// The previous and the current corner line.
extern VertexRow* vertex_row_previous;
extern VertexRow* vertex_row_current;
void swap_vertex_rows();

inline ViewVertex& corner_vertex(VertexRow& row, int offset, int level) {
  int i = offset - kCornerMin;
  i = i < 0 ? 0 : (i >= kCorners ? kCorners - 1 : i);
  return row.v[i][level & (kVertexSlots - 1)];
}

struct WibbleEntry {
  int32_t dx, dy, dz, dlight;
  int32_t screen_dx, screen_dy;  // 1/256 pixel, orthographic
  int32_t spare[2];
};
extern WibbleEntry wibble_table[4][32];
inline const WibbleEntry& wibble_at(uint32_t wibble_class, int32_t x, int32_t y, int32_t level) {
  return wibble_table[wibble_class & 3][((x & 3) + 4 * (y & 3) + 2 * level) & 31];
}

struct MaskRuns {
  uint8_t bottom_top;    // the first clear level from the bottom
  uint8_t second_start;  // levels second_start..second_end-1 form the second run (0: none)
  uint8_t second_end;
  uint8_t length;        // the highest level needed
};
extern MaskRuns mask_runs[256];

// The face variant of the frame.
enum class FaceVariant : uint8_t { ortho, low_walls, perspective };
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
// The quarter cell (a along map x, b along map y) under a window point at a cube level,
// from the axis projections; false when they are degenerate.
bool solve_screen_to_quarter_cell(int32_t px, int32_t py, int level, int32_t& a, int32_t& b);
void compute_visible_quadrilateral();
int32_t sort_depth(int32_t view_z);
// One face triangle through the clip, back-face and near-plane steps into the list.
void push_face_triangle(const ViewVertex& a, const ViewVertex& b, const ViewVertex& c, uint32_t texture);
