#pragma once
// STAND-IN for the kernel's pointer test that the GUI calls, until the player
// control code is built: the pointer is never inside the round mini-map.
#include <cstdint>

bool pointer_in_circle_at(int32_t pointer_x, int32_t pointer_y, int32_t corner_x, int32_t corner_y);
