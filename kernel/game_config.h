#pragma once
// The integer rules read from the creature data text: room costs, then the power rows
// (power p, level k: cost at p × 19 + 17 + k, period at p × 19 + 26, strength at
// p × 19 + 27 + k).
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct GameConfig {
  int32_t values[397];
};
GH_ASSERT_SIZE(GameConfig, 1588);

#pragma pack(pop)

inline int32_t power_cost(const GameConfig& c, int power, int level) { return c.values[power * 19 + 17 + level]; }
inline int32_t power_period(const GameConfig& c, int power) { return c.values[power * 19 + 26]; }
