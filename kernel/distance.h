#pragma once
// The approximate Euclidean distance that angles and movement share.
#include <cstdint>

#include "kernel/thing.h"

extern const int32_t distance_factor_table[257];

// (D × factor[d × 256 / D]) >> 13 with D the longer and d the shorter leg; 0 for 0.
uint32_t approx_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
uint32_t approx_distance_2d(const Coord3d& a, const Coord3d& b);
