#include "core/map_coords.h"
#include "rooms/MAGIC.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/effects.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "kernel/objects.h"
#include "core/STRUCTS.h"
#include "core/game_config.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "creatures/imp_common.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/ROOM.h"
#include "rooms/SIGHT.h"
#include "rooms/traps.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "MAGIC";

}  // namespace

const PowerInfo power_info[kPowerKinds] = {
    {36, 11, 0, {0, 0}, {0, 0, 0}, 0, 0, 0, 0},          {0, 0, 0, {0, 0}, {0, 0, 0}, 0, 0, 0, 0},
    {36, 24, 0, {95, 118}, {631, 648, 831}, 5, 0, 0, 0}, {97, 0, 0, {394, 452}, {636, 653, 834}, 0, 0, 0, 0},
    {0, 0, 0, {0, 0}, {0, 0, 0}, 0, 0, 0, 0},            {36, 8, 1, {85, 108}, {632, 649, 828}, 12, 3, 0, 0},
    {36, 6, 1, {93, 116}, {633, 650, 826}, 0, 2, 1, 1},  {36, 7, 1, {97, 120}, {635, 652, 837}, 10, 1, 0, 0},
    {36, 22, 0, {87, 110}, {644, 661, 829}, 8, 1, 1, 0}, {41, 0, 0, {89, 112}, {634, 651, 830}, 0, 1, 0, 0},
    {36, 17, 0, {101, 124}, {640, 657, 833}, 6, 1, 1, 1}, {36, 19, 0, {99, 122}, {637, 654, 838}, 11, 1, 1, 0},
    {36, 20, 0, {103, 126}, {638, 655, 825}, 9, 1, 1, 0}, {36, 21, 0, {105, 128}, {639, 656, 832}, 1, 1, 1, 0},
    {36, 26, 0, {310, 319}, {642, 659, 835}, 3, 1, 1, 1}, {36, 27, 0, {306, 314}, {641, 658, 827}, 2, 1, 1, 1},
    {36, 25, 0, {308, 317}, {643, 660, 839}, 4, 1, 0, 0}, {36, 28, 0, {105, 128}, {645, 662, 0}, 0, 0, 0, 0},
    {36, 11, 0, {91, 114}, {630, 647, 836}, 7, 0, 1, 0}, {98, 0, 0, {312, 321}, {646, 663, 824}, 0, 0, 0, 0},
};

namespace {

bool valid_kind(int kind) { return kind >= 0 && kind < kPowerKinds; }
int clamp_level(int level) { return std::clamp(level, 0, kPowerMaxLevel); }

void cannot_pay(int player) {
  if (player == local_player_number) play_announcer_message(kCannotPayMessage, 0, 0);
}

bool cell_solid(int x, int y) { return (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid) != 0; }

bool own_slab(int x, int y, int player) { return slab_owner(slab_at_cell(uint32_t(x), uint32_t(y))) == player; }

int creature_state_of(const Thing& creature) { return creature_current_state(creature); }

bool held_in_room(int state) { return state >= 40 && state <= 43; }

bool holding_room_is_players(const Thing& creature, int player) {
  const Room* room = room_at_coord(creature.pos);
  return room != nullptr && room->owner == player;
}

}  // namespace

int32_t power_level_cost(int kind, int level) {
  return valid_kind(kind) ? power_cost(game.game_config, kind, clamp_level(level)) : 0;
}
int32_t power_period_turns(int kind) {
  return valid_kind(kind) ? std::max<int32_t>(1, power_period(game.game_config, kind)) : 1;
}
int32_t power_strength(int kind, int level) {
  return valid_kind(kind) ? game.game_config.values[kind * 19 + 27 + clamp_level(level)] : 0;
}

int power_work_state(int power) { return valid_kind(power) ? power_info[power].work_state : 0; }

int work_state_is_power(int work_state) {
  if (work_state == 0) return 0;
  for (int k = 2; k < kPowerKinds; ++k)
    if (power_info[k].work_state == work_state && power_info[k].panel_action == 36) return 1;
  return 0;
}

int32_t power_first_price(int player, int kind) {
  if (kind != kPowerImp) return power_level_cost(kind, 0);
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return power_level_cost(kind, 0);
  const int32_t copies = std::max(1, d->imp_count - d->sacrificed_of_kind[kImpKind] + 1);
  return static_cast<int32_t>(static_cast<int64_t>(copies) * power_level_cost(kPowerImp, 0) / 2);
}

int power_in_effect(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return 0;
  switch (kind) {
    case kPowerSight: return d->sight_thing != 0;
    case kPowerCallToArms: return d->call_to_arms_start_turn != 0;
    case kPowerObey: return d->obey_start_turn != 0;
    case kPowerHoldAudience: return d->hold_audience_start_turn != 0;
    default: return 0;
  }
}

int power_work_state_targets_thing(int player, int work_state, const Thing& thing) {
  if (work_state == 0) return 0;
  for (int kind = 1; kind < kPowerKinds; ++kind) {
    const PowerInfo& row = power_info[kind];
    if (row.work_state != work_state || !row.targets_thing) continue;
    return thing.owner == player || row.targets_others;
  }
  return 0;
}

int player_has_power(int player, int kind) {
  const Dungeon* d = dungeon_get(player);
  return d != nullptr && valid_kind(kind) && d->power_count[kind] > 0 ? 1 : 0;
}

void player_add_spell(int kind, int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || !valid_kind(kind)) return;
  if (d->power_count[kind] != 255) ++d->power_count[kind];
  d->power_allowed[kind] = 1;
}

void player_remove_spell(int kind, int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || !valid_kind(kind)) return;
  if (d->power_count[kind] == 0) {
    report_error(kModule, __LINE__, "CANNOT REMOVE A SPELL FROM PLAYER AS HE DOESN'T HAVE IT!");
    return;
  }
  --d->power_count[kind];
  if (kind == kPowerObey && d->obey_start_turn != 0) d->obey_start_turn = 0;
  if (kind == kPowerSight && d->sight_thing != 0) start_sight_close(player);
  if (kind == kPowerCallToArms && d->call_to_arms_start_turn != 0) turn_off_call_to_arms(player);
}

int can_cast_power_at(int player, int kind, int x, int y, int forced) {
  if (!cell_on_map(x, y) || dungeon_get(player) == nullptr) return 0;
  const bool solid = cell_solid(x, y);
  const bool seen = cell_revealed(x, y, player) || get_heart_area_value(x, y, player) != 0;
  switch (kind) {
    case kPowerImp: return !solid && own_slab(x, y, player);
    case kPowerDisease:
    case kPowerChicken: return own_slab(x, y, player);
    case kPowerSight: return 1;
    case kPowerCallToArms: return !solid && (cell_revealed(x, y, player) || forced == 1);
    case kPowerCaveIn: return !solid && seen;
    case kPowerLightning: {
      const Player* p = player_get(player);
      const int64_t last = p ? p->last_lightning_turn : 0;
      return !solid && seen && last + 20 < static_cast<int64_t>(game.game_turn);
    }
    case kPowerDestroyWalls: {
      const MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
      return seen && solid && !(m.flags & (kCellGold | kCellRoom | kCellDoor)) && slab_at_cell(uint32_t(x), uint32_t(y)).slab != 0;
    }
    default: return !solid;
  }
}

int can_cast_on_thing(const Thing& thing, int player) {
  switch (thing.thing_class) {
    case kThingCreature: {
      const int state = creature_state_of(thing);
      if (held_in_room(state)) return holding_room_is_players(thing, player);
      if (thing.owner != player) return 0;
      return state != 88 && state != 92 && state != 95;
    }
    case kThingObject: return object_is_pickable_by_player(thing, player) ? 1 : 0;
    case kThingShot: return (thing.model == 15 || thing.model == 20) && thing.owner == player;
    case kThingTrap: return trap_ready_for_owner(thing, player) ? 1 : 0;
    default: return 0;
  }
}

int can_cast_on_creature(int player, const Thing& creature, int kind) {
  if (kind == kPowerDisease && creature.owner == player) return 0;
  if (held_in_room(creature_state_of(creature))) return holding_room_is_players(creature, player);
  return 1;
}

int pay_for_power(int player, int kind, int level) {
  if (take_money_from_dungeon(player, power_level_cost(kind, level), 1) >= 0) return 1;
  cannot_pay(player);
  return 0;
}
