#pragma once
// Integer square root and arctangent for the game's geometry.
#include <cstdint>

// floor(sqrt(n)).
uint32_t KySqrt(uint32_t n);

// The angle of (x, y) in 2048ths of a turn: 0 along -y, 512 along +x, 1024 along +y,
// 1536 along -x; (0, 0) gives 0. 2048 can come out for vectors just short of -y.
int32_t KyArcTan(int32_t x, int32_t y);

// floor(atan(i / 256) * 1024 / pi) for i = 0 to 256.
extern const uint16_t kKyArcTanTable[257];
