#pragma once
// STAND-INS for the mini-map overlays, until they are built: nothing is drawn over
// the disc.
#include <cstdint>

void draw_minimap_things(int32_t scale);
void draw_minimap_compass(int32_t x, int32_t y);
