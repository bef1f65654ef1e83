#pragma once
// STAND-IN until the creature instances and shots are built: the static InstanceInfo
// and ShotModel rows hold only the columns that the creature data text fills.
#include <cstdint>

struct InstanceInfo {
  int32_t time;
  int32_t action_time;
  int32_t reset_time;
  int32_t time_possessed;
  int32_t action_time_possessed;
  int32_t reset_time_possessed;
  int16_t reveals;
};
inline constexpr int kInstanceInfoRows = 48;  // row 0 is empty
extern InstanceInfo instance_info[kInstanceInfoRows];

struct ShotModel {
  int16_t lifetime;
  int16_t damage;
  int16_t speed;
};
inline constexpr int kShotModelRows = 30;  // row 0 is empty
extern ShotModel shot_model[kShotModelRows];
