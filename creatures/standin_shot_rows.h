#pragma once
// STAND-IN for the shot kinds' static rows, until the shots are built: the columns
// that shot creation reads, with invented values. The life comes from the creature
// data text (shot_model, creatures/standin_instance_shot_tables.h).
#include <cstdint>

struct ShotCreationRow {
  uint8_t bounce;
  uint8_t fall_acceleration;
  uint8_t shot_byte;
  uint8_t ground_friction;
  uint8_t air_friction;
  uint8_t stop_on_ground;  // physics flags bit 3
  uint16_t graphic;
  uint16_t sprite_size;
  uint8_t full_light;
  uint8_t translucency;
  uint8_t not_drawn;
  uint16_t solid_width;
  uint16_t solid_height;
  uint16_t hit_value;
  uint16_t light_radius;
  uint8_t light_intensity;
  uint8_t light_flags;
};
inline constexpr int kShotKinds = 30;  // kinds 1..29
const ShotCreationRow& shot_creation_row(int kind);
