#pragma once
// The creature kind values that work in rooms and arrival read: the research and
// manufacture skills (CREATURE fields 113 and 114, docs/game_structure.md), the three required rooms {room kind,
// minimum slab count} (fields 79 to 84; the first is the kind's wanted room), pay and
// lair size. Kinds outside 0..31 read as kind 0.
#include <cstdint>

#include "core/records/creature_stats.h"
#include "core/GameStructure.h"

inline const CreatureStats& work_stats(int kind) { return game.creature_stats[kind >= 0 && kind < 32 ? kind : 0]; }
inline int creature_research_skill(int kind) { return work_stats(kind).research_skill; }
inline int creature_manufacture_skill(int kind) { return work_stats(kind).manufacture_skill; }
inline int creature_pay(int kind) { return work_stats(kind).pay; }
inline int creature_lair_size(int kind) { return work_stats(kind).lair_size; }

struct RequiredRoom {
  int kind;
  int slabs;
};
inline RequiredRoom creature_required_room(int kind, int n) {
  const CreatureStats& s = work_stats(kind);
  const uint8_t pairs[6] = {s.field79, s.field80, s.field81, s.field82, s.field83, s.field84};
  return n >= 0 && n < 3 ? RequiredRoom{pairs[2 * n], pairs[2 * n + 1]} : RequiredRoom{0, 0};
}
