#pragma once
// STAND-IN until the doors are built: the door kinds' health per orientation, which
// the creature data text's DOOR lines set.
#include <cstdint>

inline constexpr int kDoorKinds = 5;
extern int32_t door_kind_health[kDoorKinds][2];
