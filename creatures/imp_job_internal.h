#pragma once
// The imps' work modes, which their job choice and job states share.
#include <cstdint>

#include "creatures/creature_states.h"
#include "core/thing.h"

namespace imp {

enum WorkMode : uint8_t {
  kModeNone = 0,
  kModeDig = 1,
  kModeClaim = 2,
  kModeReinforceStack = 3,
  kModeTrain = 4,
  kModeReinforceNear = 9,
};

}  // namespace imp
