#pragma once
// STAND-IN for the special boxes, until they are built: the hand uses a box it
// clicks, and nothing happens (the call is noted).
#include <cstdint>

int special_box_use(uint16_t box, int player);
