/*
 * Turns positions into headings, headings into vectors, and spins an orientation frame, all in
 * integers. Headings are masked to 0..2047, so callers may pass angles that have run past a turn
 * or below zero. The frame code works in 2.14 fixed point: it rotates two rows about the third,
 * then restores right angles and unit lengths so that rounding does not build up over repeated
 * calls.
 */
#include "core/angles.h"

#include "core/distance.h"
#include "platform/Kymath.h"

int32_t get_angle_xy(const Coord3d& from, const Coord3d& to) {
  return KyArcTan(static_cast<int32_t>(to.x) - from.x, static_cast<int32_t>(to.y) - from.y) & 2047;
}

int32_t get_angle_xyz(const Coord3d& from, const Coord3d& to) {
  // Height is read as signed, so 65535 counts as -1; the flat distance is the other leg of the
  // triangle.
  const int32_t dz = static_cast<int32_t>(static_cast<int16_t>(to.z)) - static_cast<int16_t>(from.z);
  return KyArcTan(dz, static_cast<int32_t>(approx_distance_2d(from, to))) & 2047;
}

int32_t get_angle_difference(int32_t a, int32_t b) {
  int32_t d = (a & 2047) - (b & 2047);
  if (d < 0) d = -d;
  // Takes the shorter way round: 2000 and 100 are 1900 apart, which becomes 148.
  return d > 1024 ? 2048 - d : d;
}

int32_t get_turn_direction(int32_t from, int32_t to) {
  int32_t d = (to & 2047) - (from & 2047);
  if (d == 0) return 0;
  // From 2000 to 100 is -1900, which wraps to 148 and gives 1. An exact half turn is not wrapped,
  // so its sign depends on which masked angle is larger.
  if (d > 1024) d -= 2048;
  else if (d < -1024) d += 2048;
  return d > 0 ? 1 : -1;
}

// Adding 256 centres each quarter on its axis: 1800 becomes 2056, and the mask takes the resulting
// 4 back to 0.
int32_t get_angle_quadrant(int32_t angle) { return (((angle & 2047) + 256) / 512) & 3; }

Velocity3 get_direction_vector(int32_t yaw, int32_t pitch, int32_t length) {
  const int64_t h = static_cast<int64_t>(length) * 16384 - (angle_cos(pitch) >> 2);
  const int64_t x = ((h * (angle_sin(yaw) >> 2)) >> 14) >> 14;
  const int64_t y = (-((h * (angle_cos(yaw) >> 2)) >> 14)) >> 14;
  const int64_t z = (static_cast<int64_t>(length) * angle_sin(pitch)) >> 16;
  return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)};
}

void add_velocity(Thing& thing, const Velocity3& vector) {
  thing.push.x = static_cast<int16_t>(thing.push.x + vector.x);
  thing.push.y = static_cast<int16_t>(thing.push.y + vector.y);
  thing.push.z = static_cast<int16_t>(thing.push.z + vector.z);
  thing.move_flags |= kMovePushPending;
}

void clear_velocity(Thing& thing) { thing.velocity_change = {0, 0, 0}; }

namespace {

int32_t mul14(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 14); }

void normalise(int32_t v[3]) {
  const int64_t sum = static_cast<int64_t>(v[0]) * v[0] + static_cast<int64_t>(v[1]) * v[1] +
                      static_cast<int64_t>(v[2]) * v[2];
  const uint32_t length = KySqrt(sum > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(sum));
  if (length == 0) return;  // a degenerate row stays as it is
  for (int i = 0; i < 3; ++i) v[i] = static_cast<int32_t>(static_cast<int64_t>(v[i]) * 16384 / length);
}

// The output may not be one of the inputs, since its first component is written before the later
// ones are worked out.
void cross14(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
  out[0] = static_cast<int32_t>((static_cast<int64_t>(a[1]) * b[2] - static_cast<int64_t>(a[2]) * b[1]) >> 14);
  out[1] = static_cast<int32_t>((static_cast<int64_t>(a[2]) * b[0] - static_cast<int64_t>(a[0]) * b[2]) >> 14);
  out[2] = static_cast<int32_t>((static_cast<int64_t>(a[0]) * b[1] - static_cast<int64_t>(a[1]) * b[0]) >> 14);
}

}  // namespace

void rotate_about_axis(OrientationFrame& frame, int32_t angle, int axis) {
  if (axis < 1 || axis > 3) return;
  const int32_t s = angle_sin(angle) >> 2;
  const int32_t c = angle_cos(angle) >> 2;
  const int32_t t = 16384 - c;
  const int32_t* u = frame.rows[axis - 1];
  const int32_t ux = u[0], uy = u[1], uz = u[2];
  const int32_t xx = mul14(ux, ux), yy = mul14(uy, uy), zz = mul14(uz, uz);
  const int32_t xy = mul14(mul14(ux, uy), t), xz = mul14(mul14(ux, uz), t), yz = mul14(mul14(uy, uz), t);
  const int32_t sx = mul14(ux, s), sy = mul14(uy, s), sz = mul14(uz, s);
  const int32_t r[3][3] = {
      {xx + mul14(16384 - xx, c), xy - sz, xz + sy},
      {xy + sz, yy + mul14(16384 - yy, c), yz - sx},
      {xz - sy, yz + sx, zz + mul14(16384 - zz, c)},
  };
  for (int row = 0; row < 3; ++row) {
    if (row == axis - 1) continue;
    // Each dot product needs the whole old row, so the results wait in v.
    int32_t v[3];
    for (int i = 0; i < 3; ++i) {
      const int64_t dot = static_cast<int64_t>(r[i][0]) * frame.rows[row][0] +
                          static_cast<int64_t>(r[i][1]) * frame.rows[row][1] +
                          static_cast<int64_t>(r[i][2]) * frame.rows[row][2];
      v[i] = static_cast<int32_t>(dot >> 14);
    }
    for (int i = 0; i < 3; ++i) frame.rows[row][i] = v[i];
  }
  int32_t* row0 = frame.rows[0];
  int32_t* row1 = frame.rows[1];
  int32_t* row2 = frame.rows[2];
  // Row 2 keeps its direction; row 1 is rebuilt from it and row 0, then row 0 from the two
  // finished rows, so these calls cannot be reordered.
  normalise(row2);
  cross14(row2, row0, row1);
  normalise(row1);
  cross14(row1, row2, row0);
  normalise(row0);
  // Comes last because normalising changes x and y.
  for (auto& row : frame.rows) row[3] = static_cast<int32_t>(static_cast<int64_t>(row[0]) * row[1]);
}
