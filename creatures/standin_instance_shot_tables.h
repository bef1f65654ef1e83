#pragma once
// STAND-IN until the creature instances are built: the static InstanceInfo rows hold
// only the columns that the creature data text fills. (The shot rows are
// creatures/shot_model.h.)
#include <cstdint>

#include "creatures/shot_model.h"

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
