#pragma once
// The integer rules read from the creature data text, kept as the signed 32-bit
// entries the rules refer to: first the 17 room rows (ROOM lines; each entry holds the
// row's two 16-bit values, the first in its low half), then the 20 power rows of 19
// values (MAGIC lines; power p, level k: cost at p × 19 + 17 + k, period at
// p × 19 + 26, strength at p × 19 + 27 + k).
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct GameConfig {
  int32_t values[397];
};
GH_ASSERT_SIZE(GameConfig, 1588);

#pragma pack(pop)

inline constexpr int kRoomConfigRows = 17;
inline constexpr int kPowerConfigRows = 20;
inline constexpr int kPowerConfigValues = 19;
static_assert(kRoomConfigRows + kPowerConfigRows * kPowerConfigValues == 397);

// Value 1 or 2 of ROOM row `room`.
inline uint16_t room_config_value(const GameConfig& c, int room, int value) {
  const auto word = static_cast<uint32_t>(c.values[room]);
  return static_cast<uint16_t>(value == 1 ? word : word >> 16);
}
// Value v (1 … 19) of MAGIC row `power`.
inline int32_t power_config_value(const GameConfig& c, int power, int v) {
  return c.values[kRoomConfigRows + power * kPowerConfigValues + v - 1];
}
inline int32_t power_cost(const GameConfig& c, int power, int level) { return c.values[power * 19 + 17 + level]; }
inline int32_t power_period(const GameConfig& c, int power) { return c.values[power * 19 + 26]; }
