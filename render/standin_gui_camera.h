#pragma once
// STAND-IN for the camera's pointer pick that the GUI's map tooltips call, until the
// cameras are built: the pointer is never over the map.
#include <cstdint>

bool screen_to_map_pos(int player, int32_t pointer_x, int32_t pointer_y, int32_t* map_x, int32_t* map_y);
