// The casts of the powers that act at a place or on one thing.
#include "rooms/MAGIC_casts.h"

#include "core/model_tables.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/player.h"
#include "core/local_player.h"
#include "core/map_coords.h"
#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "creatures/player_instances.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "creatures/shot_model.h"
#include "core/STRUCTS.h"
#include "kernel/INITS.h"
#include "kernel/cell_things.h"
#include "core/distance.h"
#include "core/program_state.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "creatures/selection_and_discovery.h"
#include "rooms/MAGIC_gather.h"
#include "rooms/SIGHT.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/MOVE.h"

namespace {

constexpr int kRefusedSample = 119;
constexpr int kCaveInElement = 46;
constexpr int kLightningShot = 16;
constexpr int kLightningEffect = 49;
constexpr int kSlapInstance = 3;
constexpr int kPossessInstance = 5;
constexpr int kImpThrownState = 81;

void refuse(int player) {
  if (is_local(player)) play_non_3d_sample(kRefusedSample);
}
void cannot_pay(int player) {
  if (is_local(player)) play_announcer_message(kCannotPayMessage, 0, 0);
}

struct CreatureSpell {
  int power;
  int spell;
  int sample;
  int priority;
};
constexpr CreatureSpell kSpeed{kPowerSpeed, 11, 38, 2};
constexpr CreatureSpell kProtect{kPowerProtect, 4, 153, 2};
constexpr CreatureSpell kConceal{kPowerConceal, 9, 154, 2};
constexpr CreatureSpell kHeal{kPowerHeal, 7, 37, 2};
constexpr CreatureSpell kDisease{kPowerDisease, 26, 59, 3};
constexpr CreatureSpell kChicken{kPowerChicken, 27, 109, 2};

int apply_creature_spell(int player, Thing& creature, int level, const CreatureSpell& s) {
  if (creature.thing_class != kThingCreature || get_spell_duration_left(creature, s.spell) > 0) return 0;
  if (!pay_for_power(player, s.power, level)) return 0;
  thing_play_sample(creature, s.sample, 100, 0, 3, 0, s.priority, 256);
  if (s.power == kPowerChicken && creature.model == kAvatarKind) return 1;  // paid for, no effect
  apply_spell_effect_to_creature(creature, s.spell, level);
  if (s.power == kPowerDisease)
    if (Person* p = person_of(creature)) p->disease_source = static_cast<uint8_t>(player);
  return 1;
}

int creature_max_health(const Thing& creature) {
  const int32_t base = creature_stats_of(creature.model).health;
  const Person* p = person_of(creature);
  const int32_t level = p ? p->experience_level : 0;
  return base + base * level * 35 / 100;
}

// Casts that need the place and the creature test first.
int cast_on_own_ground(int player, Thing& creature, int x, int y, int level, const CreatureSpell& s) {
  if (!can_cast_power_at(player, s.power, x, y, 0) || !can_cast_on_creature(player, creature, s.power)) {
    refuse(player);
    return 0;
  }
  return apply_creature_spell(player, creature, level, s);
}

}  // namespace

int cast_speed_on_creature(int player, Thing& c, int, int, int level) { return apply_creature_spell(player, c, level, kSpeed); }
int cast_protect_on_creature(int player, Thing& c, int, int, int level) { return apply_creature_spell(player, c, level, kProtect); }
int cast_conceal_on_creature(int player, Thing& c, int, int, int level) { return apply_creature_spell(player, c, level, kConceal); }
int cast_heal_on_creature(int player, Thing& c, int, int, int level) {
  if (c.health >= creature_max_health(c)) return 0;
  return apply_creature_spell(player, c, level, kHeal);
}
int cast_disease_on_creature(int player, Thing& c, int x, int y, int level) { return cast_on_own_ground(player, c, x, y, level, kDisease); }
int cast_chicken_on_creature(int player, Thing& c, int x, int y, int level) { return cast_on_own_ground(player, c, x, y, level, kChicken); }

void use_power_on_thing(int player, int kind, Thing& thing, int level) {
  if (kind < 0 || kind >= kPowerKinds) return;
  if (thing.owner != player && power_info[kind].targets_others == 0) return;
  const int x = thing.pos.x >> 8, y = thing.pos.y >> 8;
  switch (kind) {
    case kPowerCallToArms: cast_call_to_arms(player, x, y, level, 0); return;
    case kPowerHeal: cast_heal_on_creature(player, thing, x, y, level); return;
    case kPowerLightning: cast_lightning(player, x, y, level); return;
    case kPowerSpeed: cast_speed_on_creature(player, thing, x, y, level); return;
    case kPowerProtect: cast_protect_on_creature(player, thing, x, y, level); return;
    case kPowerConceal: cast_conceal_on_creature(player, thing, x, y, level); return;
    case kPowerDisease: cast_disease_on_creature(player, thing, x, y, level); return;
    case kPowerChicken: cast_chicken_on_creature(player, thing, x, y, level); return;
    case kPowerPossess:
      if (Player* p = player_get(player)) {
        p->instance_target = thing.index;
        p->instance_target_turn = static_cast<int32_t>(thing.creation_turn);
        set_player_instance(*p, kPossessInstance, 0);
      }
      return;
    default: return;
  }
}

int cast_imp(int player, int x, int y) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || !can_cast_power_at(player, kPowerImp, x, y, 0) || !thing_slot_available(0) ||
      free_creature_control_index() == 0) {
    refuse(player);
    return 0;
  }
  if (take_money_from_dungeon(player, power_first_price(player, kPowerImp), 1) < 0) {
    cannot_pay(player);
    return 0;
  }
  Coord3d pos = cell_centre(x, y);
  const Thing* heart = thing_get(d->heart_thing);
  pos.z = static_cast<uint16_t>(get_floor_height(pos) + (heart ? heart->solid_height / 2 : 0));
  Thing* imp = create_creature(pos, kImpKind, player);
  if (imp == nullptr) return 0;
  const int32_t r1 = static_cast<int32_t>(game_random(160)), r2 = static_cast<int32_t>(game_random(160));
  imp->velocity_change.x = static_cast<int16_t>(r1 - 80);
  imp->velocity_change.y = static_cast<int16_t>(r2 - 80);
  imp->velocity_change.z = static_cast<int16_t>(imp->velocity_change.z + 160);
  imp->move_flags |= kMoveVelocityPending;
  imp->state = kImpThrownState;
  thing_play_creature_sound(*imp, 3, 2, 0);
  return 1;
}

namespace {

int start_slap(int player, Thing* target) {
  Player* p = player_get(player);
  Dungeon* d = dungeon_get(player);
  if (p == nullptr || d == nullptr || target == nullptr) return 0;
  p->instance_target = target->index;
  p->instance_target_turn = static_cast<int32_t>(target->creation_turn);
  set_player_instance(*p, kSlapInstance, 0);
  d->last_slap_turn = static_cast<int32_t>(game.game_turn);
  ++d->slaps_given;
  return 1;
}

bool slap_allowed(int player) {
  const Player* p = player_get(player);
  const Dungeon* d = dungeon_get(player);
  if (p == nullptr || d == nullptr || p->player_instance == kSlapInstance) return false;
  return static_cast<int64_t>(game.game_turn) - d->last_slap_turn >= 11;
}

}  // namespace

// x, y: a map cell; the search around it takes a position, its centre.
int cast_slap_at(int player, int x, int y) {
  if (!slap_allowed(player)) return 0;
  return start_slap(player, find_nearest_power_target_around(player, x * 256 + 128, y * 256 + 128));
}

int cast_slap_on_thing(int player, Thing& thing) {
  if (!slap_allowed(player) || !can_cast_on_thing(thing, player)) return 0;
  return start_slap(player, &thing);
}

int cast_cave_in(int player, int x, int y, int level) {
  if (!can_cast_power_at(player, kPowerCaveIn, x, y, 0)) {
    refuse(player);
    return 0;
  }
  const int sx = x / 3, sy = y / 3;
  if (find_thing_on_cell(kThingEffectElement, kCaveInElement, uint16_t(3 * sx + 1), uint16_t(3 * sy + 1))) return 0;
  if (player != neutral_player()) {
    if (!pay_for_power(player, kPowerCaveIn, level)) return 0;
    if (Dungeon* d = dungeon_get(player)) ++d->cave_ins_cast;
  }
  const Coord3d pos{static_cast<uint16_t>((3 * sx + 1) * 256), static_cast<uint16_t>((3 * sy + 1) * 256), 0};
  create_class13_thing(pos, level, player);
  return 1;
}

int creature_flee_cave_in(Thing& creature) {
  Coord3d flee{};
  if (get_flee_position(creature, flee) && setup_person_move_to_coord(creature, flee, 0)) return 1;
  const int sx = (creature.pos.x >> 8) / 3, sy = (creature.pos.y >> 8) / 3;
  for (int i = 0; i < 32; ++i) {
    const int x = sx + spiral_offsets[i].dx, y = sy + spiral_offsets[i].dy;
    if (x < 0 || y < 0 || x >= kSlabsPerSide || y >= kSlabsPerSide) continue;
    if (!slab_kind_attributes(slab_at(x, y).slab).is_floor) continue;
    if (find_thing_on_cell(kThingEffectElement, kCaveInElement, uint16_t(3 * x + 1), uint16_t(3 * y + 1))) continue;
    const int first = int(game_random(9));
    for (int k = 0; k < 9; ++k) {
      const int c = (first + k) % 9;
      const int cx = 3 * x + c % 3, cy = 3 * y + c / 3;
      if (map_element_at(uint32_t(cx), uint32_t(cy)).flags & kCellSolid) continue;
      if (setup_person_move_to_cell(creature, cx, cy, 0)) return 1;
    }
  }
  return 0;
}

int is_open_cell_of_player(int player, int x, int y) {
  if (!cell_on_map(x, y) || (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid)) return 0;
  return player == neutral_player() || slab_owner(slab_at_cell(uint32_t(x), uint32_t(y))) == player;
}

void mark_player_creatures_around(int player, int x, int y) {
  for (int cy = y - 1; cy <= y + 1; ++cy) {
    for (int cx = x - 1; cx <= x + 1; ++cx) {
      walk_cell_things(cx, cy, [player](Thing& t) {
        if (t.thing_class != kThingCreature || t.owner != player) return false;
        if (Person* person = person_of(t)) person->marker_turns = kCreatureMarkerTurns;
        return false;
      });
    }
  }
}

namespace {

void strike_creatures(int player, const Coord3d& at, int64_t radius, int64_t damage) {
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature || t.owner == player) continue;
    if (t.flags & (kThingInLimbo | kThingDragged)) continue;
    const Person* person = person_of(t);
    if (person && (person->creature_flags & 0x04)) continue;
    const int64_t dist = approx_distance_ints(t.pos.x, t.pos.y, at.x, at.y);
    if (dist >= radius) continue;
    const int64_t half = std::max<int64_t>(1, radius / 2);
    const int64_t dealt = dist < radius / 2 ? damage : damage * (radius - dist) / half;
    creature_take_damage(t, static_cast<int32_t>(std::min<int64_t>(dealt, INT32_MAX)), player);
  }
}

}  // namespace

int cast_lightning(int player, int x, int y, int level) {
  if (!can_cast_power_at(player, kPowerLightning, x, y, 0)) {
    refuse(player);
    return 0;
  }
  if (take_money_from_dungeon(player, power_level_cost(kPowerLightning, level), 1) < 0) {
    cannot_pay(player);
    refuse(player);
    return 0;
  }
  Coord3d pos = cell_centre(x, y);
  pos.z = static_cast<uint16_t>(get_floor_height(pos) + 128);
  if (Thing* shot = create_shot(pos, kLightningShot, player)) {
    shot->shot_byte = 2;
    set_thing_data_u8(*shot, 6, static_cast<uint8_t>(level));
  }
  if (Dungeon* d = dungeon_get(player)) d->push_distance = 256;
  const int64_t strength = power_strength(kPowerLightning, level);
  const int64_t radius = strength * 128;
  int64_t damage = strength * shot_model[kLightningShot].damage;
  if (get_heart_area_value(x, y, player) != 0) damage /= 4;
  if (Thing* strike = create_object(pos, kModelLightning, static_cast<uint16_t>(player), -1)) {
    set_thing_data_u8(*strike, 0, static_cast<uint8_t>(level));
    strike->class_data[1] |= 0x01;
  }
  strike_creatures(player, pos, radius, damage);
  if (Thing* effect = create_effect(pos, kLightningEffect, static_cast<uint16_t>(player)))
    thing_play_sample(*effect, 55, 100, 0, 3, 0, 2, 256);
  if (Player* p = player_get(player)) p->last_lightning_turn = static_cast<int32_t>(game.game_turn);
  return 1;
}

// ---- destroy walls ----

namespace {

// Per level, the nine slabs north row first, west to east: 'X' nothing, 'O' break, ' ' dig.
constexpr const char* kWallPatterns[9] = {
    "XXXXOXXXX", "XXXX XXXX", "XXXO OXXX", "XOXO OXOX", "XOXO OXOX",
    "XXX   XXX", "X X   X X", "O O   O O", "         ",
};

void destroy_wall_slab(int player, int sx, int sy, char action) {
  const int cx = 3 * sx + 1, cy = 3 * sy + 1;
  if (cx < 1 || cy < 1 || cx > 254 || cy > 254 || action == 'X') return;
  const MapElement& m = map_element_at(uint32_t(cx), uint32_t(cy));
  const SlabMap& s = slab_at(uint32_t(sx), uint32_t(sy));
  if (!(m.flags & kCellSolid) || (m.flags & 0x43) || s.slab == 0) return;
  // Slab kinds 2 and 3 are dug out under either pattern.
  if (action == 'O' && s.slab != 2 && s.slab != 3) {
    if (slab_kind_attributes(s.slab).category != kSlabCategoryWall) return;
    place_slab_type_on_map(2, cx, cy, player, 0);
    update_rooms_around_slab(sx, sy);
    return;
  }
  dig_out_slab(cx, cy, player);
  reveal_slab_for_player(player, sx, sy);
  drop_invalid_dig_tag(sx, sy, player);
}

}  // namespace

int cast_destroy_walls(int player, int x, int y, int level) {
  if (!can_cast_power_at(player, kPowerDestroyWalls, x, y, 0)) {
    refuse(player);
    return 0;
  }
  if (!pay_for_power(player, kPowerDestroyWalls, level)) return 0;
  const char* pattern = kWallPatterns[std::clamp(level, 0, kPowerMaxLevel)];
  const int sx = x / 3, sy = y / 3;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) destroy_wall_slab(player, sx + col - 1, sy + row - 1, pattern[row * 3 + col]);
  if (is_local(player)) play_non_3d_sample(42);
  return 1;
}
