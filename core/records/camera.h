#pragma once
// A player's camera; four of them live in every `Player` record and enter the turn
// checksum, so they are part of the synchronised state. The functions that move a
// camera are render/camera.h's.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct Camera {
  uint16_t x;
  uint16_t y;
  uint16_t z;  // parchment map: the map scale, read as signed
  uint8_t view_mode;  // 1 first person, 2 isometric, 3 parchment map, 5 front view
  int32_t yaw;        // 0..2047
  int32_t pitch;
  int32_t roll;
  int32_t lens;
  int32_t zoom;
  int32_t rotation_velocity;
  uint8_t rotation_input;
  int32_t sideways_velocity;
  uint8_t sideways_input;
  int32_t forward_velocity;
  uint8_t forward_input;
};
GH_ASSERT_SIZE(Camera, 42);
GH_ASSERT_OFFSET(Camera, view_mode, 6);
GH_ASSERT_OFFSET(Camera, yaw, 7);
GH_ASSERT_OFFSET(Camera, zoom, 23);
GH_ASSERT_OFFSET(Camera, sideways_velocity, 32);
GH_ASSERT_OFFSET(Camera, forward_input, 41);

#pragma pack(pop)

// Camera view modes.
inline constexpr uint8_t kViewFirstPerson = 1;
inline constexpr uint8_t kViewIsometric = 2;
inline constexpr uint8_t kViewParchment = 3;
inline constexpr uint8_t kViewFront = 5;
