#pragma once
// 8192 × sqrt(1 + (k / 256)^2) rounded to the nearest integer, k = 0..256: the factor
// by which approx_distance_2d stretches the longer leg. Committed as literals.
#include <cstdint>

extern const int32_t distance_factor_table[257];
