#pragma once
// The computer players' records in the game structure.
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

// One per player 0..4 (block "Computer").
struct Computer {
  uint8_t bytes[5322];
};
GH_ASSERT_SIZE(Computer, 5322);

// 100 tasks (block "ComputerTask"), shared by all computer players.
struct ComputerTask {
  uint8_t bytes[148];
};
GH_ASSERT_SIZE(ComputerTask, 148);

// 40 areas of the gold map analysis (block "GoldLookup").
struct GoldLookup {
  uint8_t bytes[28];
};
GH_ASSERT_SIZE(GoldLookup, 28);

#pragma pack(pop)

inline constexpr int kComputerTaskSlots = 100;
inline constexpr int kGoldLookupSlots = 40;
