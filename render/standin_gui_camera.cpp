/*
 * Reports each pick as a miss, leaving both map outputs unwritten.
 */
#include "render/standin_gui_camera.h"

bool screen_to_map_pos(int, int32_t, int32_t, int32_t*, int32_t*) { return false; }
