#include "platform/Kymath.h"

// Written out once from exact arithmetic, so no library's rounding can change a result.
const uint16_t kKyArcTanTable[257] = {
    0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 19,
    20, 21, 22, 24, 25, 26, 27, 29, 30, 31, 32, 34, 35, 36, 38, 39,
    40, 41, 43, 44, 45, 46, 48, 49, 50, 51, 53, 54, 55, 56, 57, 59,
    60, 61, 62, 64, 65, 66, 67, 68, 70, 71, 72, 73, 75, 76, 77, 78,
    79, 81, 82, 83, 84, 85, 87, 88, 89, 90, 91, 92, 94, 95, 96, 97,
    98, 99, 101, 102, 103, 104, 105, 106, 107, 109, 110, 111, 112, 113, 114, 115,
    116, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 129, 130, 131, 132, 133,
    134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 147, 148, 149, 150,
    151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166,
    167, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181,
    182, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 191, 192, 193, 194, 195,
    196, 197, 198, 198, 199, 200, 201, 202, 203, 203, 204, 205, 206, 207, 208, 208,
    209, 210, 211, 212, 212, 213, 214, 215, 216, 216, 217, 218, 219, 220, 220, 221,
    222, 223, 223, 224, 225, 226, 226, 227, 228, 229, 229, 230, 231, 232, 232, 233,
    234, 235, 235, 236, 237, 237, 238, 239, 239, 240, 241, 242, 242, 243, 244, 244,
    245, 246, 246, 247, 248, 248, 249, 250, 250, 251, 252, 252, 253, 254, 254, 255,
    256,
};

namespace {

// floor(sqrt(2^(k+1))) for the highest set bit k; the last is 65535, not 65536, so that
// the first guess fits in 16 bits.
const uint32_t kFirstGuess[32] = {
    1,    2,    2,    4,     5,     8,     11,    16,    22,    32,    45,
    64,   90,   128,  181,   256,   362,   512,   724,   1024,  1448,  2048,
    2896, 4096, 5792, 8192, 11585, 16384, 23170, 32768, 46340, 65535,
};

int highest_bit(uint32_t n) {
  int k = 0;
  while (n >>= 1) ++k;
  return k;
}

}  // namespace

uint32_t KySqrt(uint32_t n) {
  if (n == 0) return 0;
  uint32_t g = kFirstGuess[highest_bit(n)];
  while (n / g < g) g = (g + n / g) / 2;
  return g;
}

int32_t KyArcTan(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  // 64-bit magnitudes: any 32-bit input is safe, and inputs that fit the shifted 32-bit
  // form give the same results.
  uint64_t ax = x < 0 ? uint64_t(0) - uint64_t(int64_t(x)) : uint64_t(x);
  uint64_t ay = y < 0 ? uint64_t(0) - uint64_t(int64_t(y)) : uint64_t(y);
  if (ax >= ay) {
    int32_t t = kKyArcTanTable[(ay << 8) / ax];
    if (x >= 0) return y >= 0 ? 512 + t : 512 - t;
    return y >= 0 ? 1536 - t : 1536 + t;
  }
  int32_t t = kKyArcTanTable[(ax << 8) / ay];
  if (x >= 0) return y >= 0 ? 1024 - t : t;
  return y >= 0 ? 1024 + t : 2048 - t;
}
