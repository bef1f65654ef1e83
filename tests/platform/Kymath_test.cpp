/*
 * Checks the integer square root and arctangent against exact values, the bounds that define a
 * floor, and the floating-point library.
 */
#include "platform/Kymath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(KyMath, SqrtIsTheFloorOfTheRoot) {
  const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 2}, {4294967295u, 65535},
                               {65535u * 65535u, 65535}, {65535u * 65535u - 1, 65534}, {1u << 31, 46340}};
  for (auto& c : cases) EXPECT_EQ(KySqrt(c[0]), c[1]) << c[0];
  // n is 64 bits wide so that it can pass 2^32 and end the loop instead of wrapping.
  for (uint64_t n = 1; n < (1ull << 32); n = n * 3 + 7) {
    uint64_t r = KySqrt(uint32_t(n));
    EXPECT_LE(r * r, n);
    EXPECT_GT((r + 1) * (r + 1), n) << n;
  }
}

TEST(KyMath, ArcTanTableAndAngles) {
  EXPECT_EQ(kKyArcTanTable[0], 0);
  EXPECT_EQ(kKyArcTanTable[128], 151);  // atan(0.5) = 0.46365 rad
  EXPECT_EQ(kKyArcTanTable[256], 256);
  for (int i = 0; i <= 256; ++i)
    EXPECT_NEAR(kKyArcTanTable[i], std::atan(i / 256.0) * 1024 / M_PI - 0.5, 0.5001) << i;

  // A full turn is 2048, from 0 at -y through 512 at +x. For (10, 5) the table's entry 128 gives
  // 151, so 512 + 151 = 663.
  const int32_t cases[][3] = {
      {0, -5, 0},     {5, 0, 512},     {0, 5, 1024},    {-5, 0, 1536},  {5, 5, 768},
      {-5, -5, 1792}, {0, 0, 0},       {5, -5, 256},    {-5, 5, 1280},  {10, 5, 663},
      {-1, -1000, 2048},  // just short of -y from the left side
      {1, -1000, 0},      {1000, 1, 512},  {-1000, -1, 1536},
  };
  for (auto& c : cases) EXPECT_EQ(KyArcTan(c[0], c[1]), c[2]) << c[0] << "," << c[1];
  // Any 32-bit input is safe.
  EXPECT_EQ(KyArcTan(INT32_MIN, 0), 1536);
  EXPECT_EQ(KyArcTan(INT32_MAX, INT32_MIN), 255);
}

}  // namespace
