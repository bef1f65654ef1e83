#pragma once
// The combat subsystem's stretches of a creature's control record (the fight record at
// +158, the spell slots at +468, the effect timer at +686), the per-kind combat values
// of the creature data text, and the game rules combat reads. Packed bytes are copied,
// never bound to references.
#include <cstdint>
#include <cstring>

#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "core/GameStructure.h"

// combat_flags
inline constexpr uint8_t kFightMelee = 0x01;
inline constexpr uint8_t kFightRanged = 0x02;
inline constexpr uint8_t kFightWaiting = 0x04;
inline constexpr uint8_t kFightObject = 0x08;
inline constexpr uint8_t kFightDoor = 0x10;
inline constexpr int kMaxAttackers = 4;

// creature_flags (beside kCreatureChicken and kCreatureLevelUp)
inline constexpr uint8_t kCreatureDiseased = 0x01;
inline constexpr uint8_t kCreatureArriving = 0x20;
inline constexpr uint8_t kCreatureFlewWhenFrozen = 0x80;
// Behaviour flags (Person byte 136, move_flags).
inline constexpr uint8_t kBehaviourMayNotFight = 0x02;
inline constexpr uint8_t kBehaviourMaySelfSpell = 0x04;
inline constexpr uint8_t kBehaviourMad = 0x10;
// person_state_flags
inline constexpr uint8_t kStatusLive = 0x01;
inline constexpr uint8_t kStatusOutOfAction = 0x02;
inline constexpr uint8_t kStatusShotImmune = 0x04;

namespace fight_detail {
inline uint32_t get_u32(const uint8_t* b) {
  uint32_t v;
  std::memcpy(&v, b, 4);
  return v;
}
inline void put_u32(uint8_t* b, uint32_t v) { std::memcpy(b, &v, 4); }
inline uint16_t get_u16(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }
inline void put_u16(uint8_t* b, uint16_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
}  // namespace fight_detail

inline uint32_t fight_target_turn(const Person& p) { return fight_detail::get_u32(p.fight_record); }
inline void set_fight_target_turn(Person& p, uint32_t v) { fight_detail::put_u32(p.fight_record, v); }
inline uint16_t sight_cache_target(const Person& p) { return fight_detail::get_u16(p.fight_record + 6); }
inline void set_sight_cache_target(Person& p, uint16_t v) { fight_detail::put_u16(p.fight_record + 6, v); }
inline uint8_t fight_mode(const Person& p) { return p.fight_record[8]; }
inline void set_fight_mode(Person& p, uint8_t v) { p.fight_record[8] = v; }
inline uint8_t attack_type(const Person& p) { return p.fight_record[9]; }
inline void set_attack_type(Person& p, uint8_t v) { p.fight_record[9] = v; }
inline uint8_t sight_cache_result(const Person& p) { return p.fight_record[10]; }
inline void set_sight_cache_result(Person& p, uint8_t v) { p.fight_record[10] = v; }
inline uint8_t fight_till_death(const Person& p) { return p.fight_record[11]; }
inline void set_fight_till_death(Person& p, uint8_t v) { p.fight_record[11] = v; }
inline uint8_t melee_settled(const Person& p) { return p.fight_record[12]; }
inline void set_melee_settled(Person& p, uint8_t v) { p.fight_record[12] = v; }
// The sight cache's turn shares +154 with other states' turn stamps.
inline uint32_t sight_cache_turn(const Person& p) { return p.state_sound_turn; }
inline void set_sight_cache_turn(Person& p, uint32_t v) { p.state_sound_turn = v; }

// Spell slot i (0..4): the kind (0 free) and its turns left.
inline constexpr int kSpellSlots = 5;
inline uint8_t spell_slot_kind(const Person& p, int i) { return p.spell_slots[4 * i]; }
inline int16_t spell_slot_turns(const Person& p, int i) {
  return int16_t(fight_detail::get_u16(p.spell_slots + 4 * i + 1));
}
inline void set_spell_slot(Person& p, int i, uint8_t kind, int16_t turns) {
  p.spell_slots[4 * i] = kind;
  fight_detail::put_u16(p.spell_slots + 4 * i + 1, uint16_t(turns));
}
// Whether all five slots are free: their kind bytes (every fourth) read as three words.
// Most creatures carry no spell, and their turn asks this first.
inline bool spell_slots_empty(const Person& p) {
  static_assert(kSpellSlots == 5);
  uint64_t a, b;
  std::memcpy(&a, p.spell_slots, 8);
  std::memcpy(&b, p.spell_slots + 8, 8);
  constexpr uint64_t kKinds = 0x000000FF000000FFull;  // bytes 0 and 4 (little-endian)
  return ((a | b) & kKinds) == 0 && p.spell_slots[16] == 0;
}
// The turns left of the first slot holding the kind, 0 when none does. Inline: every
// creature's turn asks it (is it diseased?).
inline int spell_turns_left(const Person& p, int kind) {
  if (spell_slots_empty(p)) return 0;
  for (int i = 0; i < kSpellSlots; ++i)
    if (spell_slot_kind(p, i) == kind) return spell_slot_turns(p, i);
  return 0;
}
// The effect timer: turns left and its kind (0 none).
inline int16_t effect_timer_turns(const Person& p) { return int16_t(fight_detail::get_u16(p.effect_timer)); }
inline uint8_t effect_timer_kind(const Person& p) { return p.effect_timer[2]; }
inline void set_effect_timer(Person& p, uint8_t kind, int16_t turns) {
  fight_detail::put_u16(p.effect_timer, uint16_t(turns));
  p.effect_timer[2] = kind;
}
// The conceal counter shares +175 (`revealed`).
inline int16_t conceal_counter(const Person& p) { return p.revealed; }

// Per-kind combat values. The creature data text's CREATURE fields that hold them are
// noted; docs/game_structure.md places those no rule of the data places.
struct CombatKindValues {
  int32_t strength;           // field 8
  int32_t dexterity;          // field 10
  int32_t defence;            // field 12
  int32_t luck;               // field 13
  int32_t flee_fraction;      // field 11, fear (255: never flees for its health)
  int32_t recovery_fraction;  // field 6
  int32_t attack_preference;  // field 50 (2: ranged)
  int32_t sight_range;        // field 111, map cells
  int32_t sees_concealed;     // field 122
  int32_t area_immune;        // field 117
  int32_t blown;              // field 118
  int32_t bleeds;             // field 26
  int32_t attack_arc;         // field 45
  int32_t experience_value;   // field 46
  int32_t wear;               // field 51
  int32_t melee_reach;        // field 78, map cells
  int32_t eye_height;         // field 44
  int32_t avoids_hazards;     // field 19
  int32_t base_health;        // field 5
  int32_t turn_rate;          // field 43
  int32_t gold_hold;          // field 28
  int32_t waking_value;       // field 95
};
// Inline: a caller reads one or two of the values, asked thousands of times a turn, and
// the copies of the others are then left out.
inline CombatKindValues combat_kind_values(int kind) {
  const CreatureStats& s = creature_stats_of(kind);
  CombatKindValues v{};
  v.strength = s.strength;
  v.dexterity = s.dexterity;
  v.defence = s.defence;
  v.luck = s.luck;
  v.flee_fraction = s.fear;
  v.recovery_fraction = s.heal_threshold;
  v.attack_preference = s.attack_preference;
  v.sight_range = s.sight_range;
  v.sees_concealed = s.sees_concealed;
  v.area_immune = s.area_immune;
  v.blown = s.blown;
  v.bleeds = s.bleeds;
  v.attack_arc = s.attack_arc;
  v.experience_value = s.experience_value;
  v.wear = s.wear;
  v.melee_reach = s.melee_reach;
  v.eye_height = s.eye_height;
  v.avoids_hazards = s.avoids_hazards;
  v.base_health = s.health;
  v.turn_rate = s.max_turn_rate;
  v.gold_hold = s.gold_hold;
  v.waking_value = s.anger_sleeping;
  return v;
}
// Base health + base × level × 35 / 100.
int32_t creature_max_health(const Thing& creature);
int creature_level(const Thing& creature);

// Spell values of the creature data text that combat reads (its GAME rules: game_rules).
int32_t spell_value(int row);
// Value v of MAGIC row r; per-level values are 11 + level with the level clamped to 0..8.
int32_t magic_value(int row, int v);
int32_t magic_level_value(int row, int level);
