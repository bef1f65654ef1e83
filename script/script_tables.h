#pragma once
// The level script's tables inside the game structure (arrivals, commands,
// conditions, parties, win and lose conditions).
#include <cstdint>

#include "kernel/layout.h"

#pragma pack(push, 1)

struct ScriptTables {
  uint8_t bytes[5884];
};
GH_ASSERT_SIZE(ScriptTables, 5884);

#pragma pack(pop)
