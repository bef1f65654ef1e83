#pragma once
// STAND-IN until the shots are built: the static ShotModel rows hold only the columns
// that the creature data text fills. The instance rows are in creatures/instance_info.h.
#include <cstdint>

#include "creatures/instance_info.h"

struct ShotModel {
  int16_t lifetime;
  int16_t damage;
  int16_t speed;
};
inline constexpr int kShotModelRows = 30;  // row 0 is empty
extern ShotModel shot_model[kShotModelRows];
