#pragma once
// The static rows of effect kinds (1..68) and effect generator kinds (1..5).
#include <cstdint>

struct EffectKind {
  int16_t life;
  uint8_t generation;  // 1 spray, 2 growing ring, 3 shrinking ring, 4 none (kind 48: screen flash)
  int16_t speed_min, speed_max;
  int16_t vspeed_min, vspeed_max;
  uint8_t per_turn;
  uint16_t sample;
  uint8_t first_element, last_element;
  uint8_t area;  // 1 hurts each turn, 3 slows each turn, 4 hurts once; others nothing
  uint8_t near_camera;
  uint16_t light_radius;
  uint8_t light_intensity;
  uint8_t light_flags;
  uint8_t blown;
};
inline constexpr int kEffectKinds = 69;  // kinds 1..68
// Row 0 (all zero) for a kind out of 1..68.
const EffectKind& effect_kind_row(int kind);

struct EffectGeneratorKind {
  int32_t delay_min, delay_max;
  int32_t per_burst;
  int32_t element;
  uint8_t absolute_height;
  int32_t height;  // -1 without the flag: just under the ceiling
  int32_t x_min, x_max, y_min, y_max, z_min, z_max;
  int32_t burst_sample, burst_sample_count, element_sample;
};
inline constexpr int kEffectGeneratorKinds = 6;  // kinds 1..5
const EffectGeneratorKind& effect_generator_kind_row(int kind);
