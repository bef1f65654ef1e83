#pragma once
// Ceiling heights of open cells: the wall height nearby, moving towards a preferred
// maximum with distance from the nearest wall.
#include <cstdint>

#include "core/GameStructure.h"

int ceiling_setup(int32_t maximum, int32_t minimum, int32_t step);
int ceiling_compute_all();
void ceiling_update_area(int x0, int y0, int x1, int y1);

// Whether a cell bears a ceiling, and its bearing height.
bool cell_is_solid(uint32_t x, uint32_t y);
int cell_floor_height(uint32_t x, uint32_t y);
// Bearing height of the first bearing cell among (x, y) and its left, upper and
// upper-left neighbours; -1 when none bears.
int slab_wall_height(uint32_t cell_number, uint32_t x, uint32_t y);
