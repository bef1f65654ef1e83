/*
 * Looks up the figures that buttons and gauges show about a player's gold, rooms, powers,
 * workshop, research and wages. Queries on the dungeon record fetch it anew through dungeon_get
 * and fall back to zero or false without one; kind and model tables are read through at, which
 * does the same for a bad index. Gauge figures come either as a fraction of 256 or as a progress
 * and cost pair written through pointers, which must not be null. No state is kept between calls.
 */
#include "gui/panel_facts.h"

#include <algorithm>

#include "kernel/GameStructure.h"
#include "kernel/STRUCTS.h"
#include "kernel/game_actions.h"
#include "kernel/game_rules.h"
#include "kernel/local_input.h"
#include "kernel/thing.h"
#include "rooms/MAGIC.h"
#include "rooms/dungeon_record.h"
#include "rooms/research.h"
#include "rooms/room_walk.h"
#include "rooms/workshop.h"

namespace {

// The pay interval and the turns since the last payday (the game's GAME rules).
constexpr uint32_t kPayIntervalAt = 1377099;
// One int32_t further on than the pay interval; both are read through game_rules_detail::s32.
constexpr uint32_t kTurnsSincePaydayAt = 1377103;

// The array is taken by reference so that its length is deduced; a plain pointer would lose the
// bound.
template <typename T, size_t N>
T at(const T (&table)[N], int i) {
  return i >= 0 && size_t(i) < N ? table[i] : T{};
}

}  // namespace

int32_t dungeon_gold(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? d->total_gold : 0;
}

bool room_kind_available(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  return d && at(d->room_available, kind) != 0;
}

int32_t room_kind_price(int kind) { return room_slab_cost(kind); }

// Pools the capacity of all the rooms of the kind: 30 used of 40 gives 192. The result stops at
// 256, and -1 tells "no capacity" apart from 0, "nothing used". The sums are 64-bit because of the
// multiplication by 256.
int32_t room_used_fraction(int player, int kind) {
  int64_t used = 0, total = 0;
  for_each_room_of_kind(player, kind, [&](const Room& room) {
    used += room.used_capacity;
    total += room.total_capacity;
    return true;
  });
  if (total <= 0) return -1;
  return int32_t(std::min<int64_t>(256, used * 256 / total));
}

bool power_available(int player, int power) { return player_has_power(player, power) != 0; }

// The price at the lowest level, the same for every player; a power out of range costs 0.
int32_t power_first_price(int, int power) {
  return power > 0 && power < kPowerKinds ? power_level_cost(power, 0) : 0;
}

bool power_in_effect(int player, int power) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return false;
  // A start turn of 0 means not running. Powers without a start turn listed here report false.
  switch (power) {
    case kPowerCallToArms: return d->call_to_arms_start_turn != 0;
    case kPowerSight: return d->sight_start_turn != 0;
    case kPowerObey: return d->obey_start_turn != 0;
    case kPowerHoldAudience: return d->hold_audience_start_turn != 0;
    default: return false;
  }
}

bool trap_model_available(int player, int model, bool door) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return false;
  // One of the three is enough: buildable, in a crate, or known.
  if (door) return at(d->door_buildable, model) || at(d->door_crates, model) || at(d->door_known, model);
  return at(d->trap_buildable, model) || at(d->trap_crates, model) || at(d->trap_known, model);
}

int32_t trap_model_stock(int player, int model, bool door) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return 0;
  return door ? at(d->door_crates, model) : at(d->trap_crates, model);
}

int32_t trap_model_placed(int player, int model, bool door) {
  const uint8_t wanted = door ? kThingDoor : kThingTrap;
  int32_t placed = 0;
  // Walks the whole thing table from slot 1, so the cost is the same however few are placed.
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == wanted && t.owner == player && t.model == model) ++placed;
  }
  return placed;
}

bool power_work_state_targets_thing(int player, int work_state, uint16_t thing) {
  const Thing* t = thing_get(thing);
  // Work state 0 is refused first, as it would match power rows that have none.
  if (!t || work_state == 0) return false;
  for (int k = 1; k < kPowerKinds; ++k)
    if (power_info[k].work_state == work_state && power_info[k].targets_thing) return can_cast_on_thing(*t, player) != 0;
  return false;
}

int dungeon_greeting_counter(int) { return hidden_sequence_counter(); }

int32_t payday_interval() { return game_rules_detail::s32(kPayIntervalAt); }
int32_t turns_since_payday() { return game_rules_detail::s32(kTurnsSincePaydayAt); }

int32_t payday_total(int player) {
  const Dungeon* d = dungeon_get(player);
  return d ? d->wage_bill : 0;
}

bool research_under_way(int player, int32_t* progress, int32_t* cost) {
  const Dungeon* d = dungeon_get(player);
  const int64_t c = get_research_cost(player);
  *progress = d ? d->research_progress : 0;
  *cost = int32_t(std::min<int64_t>(c, INT32_MAX));
  // A cost of 0 means nothing is under way; progress and cost are written in either case.
  return *cost != 0;
}

bool manufacture_under_way(int player, int32_t* progress, int32_t* cost) {
  const Dungeon* d = dungeon_get(player);
  *progress = 0;
  *cost = 0;
  // The outputs are zeroed before this return, so callers can read them after false.
  if (!d || (d->manufacture_class != kThingTrap && d->manufacture_class != kThingDoor)) return false;
  // Scaled by 256 in 64 bits: from 8388608 points on, the product no longer fits an int32_t and is
  // capped below.
  const int64_t points = int64_t(get_manufacture_points(d->manufacture_class, d->manufacture_kind)) * 256;
  *progress = d->manufacture_progress;
  *cost = int32_t(std::min<int64_t>(points, INT32_MAX));
  return *cost != 0;
}
