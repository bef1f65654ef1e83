#pragma once
// Death: the accounting of a kill, knocking out instead of killing, resurrection at the
// lair, and the remains (a corpse, effect columns, spilt gold) or none. The dead list
// is a 64-entry ring per dungeon.
#include <cstdint>

#include "core/thing.h"

// How a creature dies: whether it leaves a body, whether the kill counts for the killer,
// and whether the killer may take it prisoner instead. Combine with |.
enum class KillFlags : uint8_t { none = 0, no_remains = 0x01, credited = 0x02, never_imprison = 0x04 };
constexpr KillFlags operator|(KillFlags a, KillFlags b) { return KillFlags(uint8_t(a) | uint8_t(b)); }
constexpr bool has_flag(KillFlags set, KillFlags flag) { return (uint8_t(set) & uint8_t(flag)) != 0; }
// Always 1. A killer player of -1 means none.
int kill_creature(Thing& victim, Thing* killer, int killer_player, KillFlags how);
void make_creature_remains(Thing& victim, int no_remains);
Thing* creature_to_corpse(Thing& creature, int corpse_mode);
void dungeon_dead_list_remove(int dungeon, int kind, int level);
