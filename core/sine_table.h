#pragma once
// The game's one sine table, 65536 × sin(2π i / 2048) rounded to the nearest integer,
// for one turn and a quarter so that the cosine of a is entry a + 512. Committed as
// literals so that no library's rounding can change a result on any machine.
#include <cstdint>

inline constexpr int kSineTableSize = 2560;
extern const int32_t sine_table[kSineTableSize];  // 65536 = 1.0
