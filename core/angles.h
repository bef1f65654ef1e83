#pragma once
// Angles of 2048 steps to the turn (0 towards -y, 512 towards +x, 1024 towards +y,
// 1536 towards -x), the one integer sine table, direction vectors, the velocity
// helpers and the rotation of an orientation frame. All game trigonometry goes
// through the sine table, so every machine computes the same results.
#include <cstdint>

#include "core/thing.h"

inline constexpr int kSineTableSize = 2560;
extern const int32_t sine_table[kSineTableSize];  // 65536 = 1.0

inline int32_t angle_sin(int32_t angle) { return sine_table[angle & 2047]; }
inline int32_t angle_cos(int32_t angle) { return sine_table[(angle & 2047) + 512]; }

int32_t get_angle_xy(const Coord3d& from, const Coord3d& to);
int32_t get_angle_xyz(const Coord3d& from, const Coord3d& to);
int32_t get_angle_difference(int32_t a, int32_t b);
int32_t get_turn_direction(int32_t from, int32_t to);
int32_t get_angle_quadrant(int32_t angle);

// The launch vector of length `length` towards yaw and pitch.
Velocity3 get_direction_vector(int32_t yaw, int32_t pitch, int32_t length);

void add_velocity(Thing& thing, const Velocity3& vector);
void clear_velocity(Thing& thing);

// Three rows of {x, y, z, x × y} in 2.14 fixed point (16384 = 1.0).
struct OrientationFrame {
  int32_t rows[3][4];
};

// Rotates the frame about its own axis (1..3: row 0..2) and re-orthonormalises it.
void rotate_about_axis(OrientationFrame& frame, int32_t angle, int axis);
