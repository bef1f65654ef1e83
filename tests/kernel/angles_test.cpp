/*
 * Pins the fixed-point angle, rotation and distance helpers to exact expected values. A full turn
 * is 2048 units, so 512 is a quarter turn, and sines are scaled by 65536. Many cases sit on seams
 * such as the wrap at zero, the half turn and the quadrant borders, where a changed mask or
 * rounding shows first.
 */
#include <gtest/gtest.h>

#include "support/packed_value.h"

#include "core/angles.h"
#include "core/distance.h"

#include <cstring>

namespace {

TEST(SineTable, HoldsTheRoundedValues) {
  EXPECT_EQ(sine_table[0], 0);
  EXPECT_EQ(sine_table[256], 46341);
  EXPECT_EQ(sine_table[512], 65536);
  EXPECT_EQ(sine_table[1024], 0);
  EXPECT_EQ(sine_table[1536], -65536);
  EXPECT_EQ(sine_table[1], 201);
  EXPECT_EQ(angle_cos(0), 65536);
  // The cosine is the sine a quarter turn on: 2047 + 512 = 2559, so the table must run past one
  // full turn.
  EXPECT_EQ(angle_cos(2047), sine_table[2559]);
  EXPECT_EQ(angle_sin(-512), -65536);
}

TEST(Angles, DifferenceTurnAndQuadrant) {
  struct Case {
    int32_t a, b, difference, turn;
  };
  // The shorter way round counts: 2040 to 8 crosses zero in 16 units. Exactly half a turn gives
  // direction 1, while 1025 flips to -1 with 2048 - 1025 = 1023. The angle 4106 counts as 10.
  const Case cases[] = {{2040, 8, 16, 1}, {8, 2040, 16, -1}, {0, 1024, 1024, 1}, {0, 1025, 1023, -1}, {5, 5, 0, 0},
                        {4096 + 10, 20, 10, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(pv(get_angle_difference(c.a, c.b)), pv(c.difference)) << c.a << " " << c.b;
    EXPECT_EQ(pv(get_turn_direction(c.a, c.b)), pv(c.turn)) << c.a << " " << c.b;
  }
  // Quadrants are centred on the axes: (1791 + 256) / 512 gives 3, while 1792 reaches 2048 and
  // wraps to 0.
  EXPECT_EQ(get_angle_quadrant(1791), 3);
  EXPECT_EQ(get_angle_quadrant(1792), 0);
  EXPECT_EQ(get_angle_quadrant(255), 0);
  EXPECT_EQ(get_angle_quadrant(256), 1);
}

TEST(Angles, BetweenPositions) {
  const Coord3d from{1000, 1000, 0};
  EXPECT_EQ(get_angle_xy(from, {1000, 500, 0}), 0);
  EXPECT_EQ(get_angle_xy(from, {1500, 1000, 0}), 512);
  EXPECT_EQ(get_angle_xy(from, {1000, 1500, 0}), 1024);
  EXPECT_EQ(get_angle_xy(from, {500, 1000, 0}), 1536);
  EXPECT_EQ(get_angle_xyz(from, {1500, 1000, 0}), 1024);    // level
  EXPECT_EQ(get_angle_xyz(from, {1500, 1000, 500}), 768);   // 45 degrees up
  EXPECT_EQ(get_angle_xyz({1000, 1000, 500}, {1500, 1000, 0}), 1280);
}

TEST(Angles, DirectionVector) {
  const Velocity3 east = get_direction_vector(512, 0, 100);
  // Here 99, and below -101, are each one under the exact 100 and -100, so an exact length must
  // not be relied on.
  EXPECT_EQ(pv(east.x), 99);
  EXPECT_EQ(pv(east.y), 0);
  EXPECT_EQ(pv(east.z), 0);
  const Velocity3 level_north = get_direction_vector(0, 1024, 100);
  EXPECT_EQ(pv(level_north.x), 0);
  EXPECT_EQ(pv(level_north.y), -101);
  EXPECT_EQ(pv(level_north.z), 0);
  const Velocity3 up = get_direction_vector(1024, 512, 256);
  EXPECT_EQ(pv(up.z), 256);
}

TEST(Angles, VelocityHelpers) {
  Thing t{};
  add_velocity(t, {3, -4, 5});
  add_velocity(t, {1, 1, 1});
  EXPECT_EQ(pv(t.push.x), 4);
  EXPECT_EQ(pv(t.push.y), -3);
  EXPECT_EQ(pv(t.push.z), 6);
  EXPECT_TRUE(t.move_flags & kMovePushPending);
  t.velocity_change = {7, 8, 9};
  clear_velocity(t);
  EXPECT_EQ(pv(t.velocity_change.x), 0);
  EXPECT_EQ(pv(t.velocity_change.z), 0);
}

OrientationFrame identity() {
  // 16384 stands for 1.0. The fourth column holds the product of the row's first two entries,
  // which is 0 in these rows.
  return {{{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}}};
}

TEST(Rotation, QuarterTurnAboutTheThirdAxis) {
  OrientationFrame f = identity();
  rotate_about_axis(f, 512, 3);
  EXPECT_EQ(pv(f.rows[0][0]), 0);
  EXPECT_EQ(pv(f.rows[0][1]), 16384);
  EXPECT_EQ(pv(f.rows[1][0]), -16384);
  EXPECT_EQ(pv(f.rows[1][1]), 0);
  EXPECT_EQ(pv(f.rows[2][2]), 16384);
  EXPECT_EQ(pv(f.rows[0][3]), 0);
}

TEST(Rotation, StaysOrthonormalOverManySmallTurns) {
  OrientationFrame f = identity();
  for (int i = 0; i < 64; ++i) {
    rotate_about_axis(f, 32, 1 + i % 3);
  }
  for (auto& row : f.rows) {
    const int64_t len2 = int64_t{row[0]} * row[0] + int64_t{row[1]} * row[1] + int64_t{row[2]} * row[2];
    EXPECT_NEAR(static_cast<double>(len2), 16384.0 * 16384.0, 16384.0 * 16384.0 * 0.002);
    EXPECT_EQ(row[3], row[0] * row[1]);
  }
  const int64_t dot = int64_t{f.rows[0][0]} * f.rows[1][0] + int64_t{f.rows[0][1]} * f.rows[1][1] +
                      int64_t{f.rows[0][2]} * f.rows[1][2];
  EXPECT_LT(dot < 0 ? -dot : dot, 16384LL * 16384 / 100);
  OrientationFrame g = f;
  rotate_about_axis(g, 100, 0);  // no such axis: unchanged
  EXPECT_EQ(std::memcmp(&f, &g, sizeof f), 0);
}

TEST(Distance, ApproximateDistanceUsesTheFactorTable) {
  // Entry i is 8192 * sqrt(1 + (i / 256)^2), with i the shorter side over the longer. For 300 and
  // 400, i is 192 and 400 * 10240 / 8192 = 500.
  EXPECT_EQ(distance_factor_table[0], 8192);
  EXPECT_EQ(distance_factor_table[192], 10240);
  EXPECT_EQ(distance_factor_table[256], 11585);
  EXPECT_EQ(approx_distance_ints(0, 0, 300, 400), 500);
  EXPECT_EQ(approx_distance_ints(5, 5, 5, 5), 0);
}

}  // namespace
