#pragma once
// The sizes and kinds of the dungeon's imp task list (slabs tagged for digging and the
// like) and of the imps' job stack rebuilt from it.
#include <cstdint>

#include "core/records/dungeon_record.h"
#include "core/thing.h"

struct Dungeon;

inline constexpr int kJobStackSlots = 64;

enum ImpTaskKind : int { kTaskFree = 0, kTaskDig = 1, kTaskMine = 2, kTaskTagOnly = 3 };
enum ImpJobKind : int {
  kJobDropped = 0,
  kJobClaimPath = 1,
  kJobConvert = 2,
  kJobReinforce = 3,
  kJobTakePrisoner = 4,
  kJobBuryBody = 5,
  kJobStoreBook = 6,
  kJobArmTrap = 7,
  kJobStoreCrate = 8,
  kJobDig = 9,
  kJobCollectGold = 10,
};
