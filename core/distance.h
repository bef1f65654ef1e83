#pragma once
// The approximate Euclidean distance that angles and movement share.
#include <cstdint>

#include "core/thing.h"

extern const int32_t distance_factor_table[257];

// (D × factor[d × 256 / D]) >> 13 with D the longer and d the shorter leg; 0 for 0.
uint32_t approx_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
uint32_t approx_distance_2d(const Coord3d& a, const Coord3d& b);

// dx² + dy², in 64 bits: two far corners of the map are 2 × 65,535² apart.
int64_t distance_squared_2d(const Coord3d& a, const Coord3d& b);
// max(|dx|, |dy|); the 3D form adds |dz| with z signed.
int32_t chebyshev_distance_2d(const Coord3d& a, const Coord3d& b);
int32_t chebyshev_distance_ints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t chebyshev_distance_3d(const Coord3d& a, const Coord3d& b);
// All six bytes equal.
bool positions_equal(const Coord3d& a, const Coord3d& b);
