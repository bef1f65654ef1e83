#pragma once
// STAND-INS for the parchment map and the map fades, until they are built: the map
// views show a plain background (the level name is drawn over it by the frame), and
// a fade keeps its progress.
#include <cstdint>

void draw_parchment_background();
void draw_parchment_map();
void draw_parchment_magnifier();
uint32_t map_fade_in(uint32_t progress);
uint32_t map_fade_out(uint32_t progress);
