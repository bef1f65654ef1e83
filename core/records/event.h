#pragma once
// An in-game event record: 100 in the block "Event"; record 0 is never used.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct Event {
  uint8_t flags;  // bit 0 in use
  uint8_t index;
  int32_t x;  // 1/256 map cells, or an argument
  int32_t y;
  uint8_t player;
  uint8_t kind;    // 0..27
  int32_t target;  // a thing for the kinds that follow one, else an argument of the kind
  int32_t lifetime;  // turns left; -1 until removed
  uint8_t fresh;     // 1 when created or renewed, until the bar settles it
};
GH_ASSERT_SIZE(Event, 21);
GH_ASSERT_OFFSET(Event, x, 2);
GH_ASSERT_OFFSET(Event, y, 6);
GH_ASSERT_OFFSET(Event, player, 10);
GH_ASSERT_OFFSET(Event, kind, 11);
GH_ASSERT_OFFSET(Event, target, 12);
GH_ASSERT_OFFSET(Event, lifetime, 16);
GH_ASSERT_OFFSET(Event, fresh, 20);

#pragma pack(pop)

inline constexpr int kEventSlots = 100;
inline constexpr uint8_t kEventInUse = 0x01;
