// Distances between positions.
#include <gtest/gtest.h>

#include "core/distance.h"

namespace {

Coord3d at(int x, int y, int z = 0) { return Coord3d{uint16_t(x), uint16_t(y), uint16_t(z)}; }

TEST(Distance, SquaredChebyshevAndApproximate) {
  EXPECT_EQ(distance_squared_2d(at(0, 0), at(300, 400)), 250000);
  // Far corners of the map need more than 32 bits.
  EXPECT_EQ(distance_squared_2d(at(0, 0), at(65535, 65535)), int64_t(2) * 65535 * 65535);
  EXPECT_EQ(approx_distance_2d(at(0, 0), at(300, 400)), 500u);
  EXPECT_EQ(chebyshev_distance_2d(at(10, 50), at(40, 20)), 30);
  EXPECT_EQ(chebyshev_distance_ints(-5, 3, 7, -20), 23);
  // z is signed: from -100 to 200 is 300.
  EXPECT_EQ(chebyshev_distance_3d(at(0, 0, uint16_t(-100)), at(20, 10, 200)), 300);
  EXPECT_TRUE(positions_equal(at(1, 2, 3), at(1, 2, 3)));
  EXPECT_FALSE(positions_equal(at(1, 2, 3), at(1, 2, 4)));
}

}  // namespace
