#pragma once
// The static rows of the creature instances (48, row 0 empty). Seven columns of each
// row may be replaced by the creature data text at start; the rest are fixed here.
#include <cstdint>

struct Thing;

using InstanceCallback = void (*)(Thing& creature, const int32_t* params);

struct InstanceInfo {
  int32_t time;
  int32_t action_time;
  int32_t reset_time;
  int32_t time_possessed;
  int32_t action_time_possessed;
  int32_t reset_time_possessed;
  int16_t reveals;
  uint8_t use_at_once;
  uint8_t anim;
  uint8_t hold;
  uint8_t target_kind;
  InstanceCallback callback;
  int32_t params[2];
};
inline constexpr int kInstanceInfoRows = 48;  // row 0 is empty

// Rows 1..47 name instances; anything else, from a packet, a data slot or a save, is none.
inline bool instance_number_valid(int instance) { return instance >= 1 && instance < kInstanceInfoRows; }
