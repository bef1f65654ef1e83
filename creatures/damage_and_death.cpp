// Health, experience and levels: damage through armour, healing, level-ups and the
// grown-up kinds, the slap, speed and size, eating and tendencies. Death and remains
// are in creatures/death.cpp.
#include "creatures/damage_and_death.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "core/records/creature_stats.h"
#include "creatures/creature_states.h"
#include "creatures/death.h"
#include "core/game_rules.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/possession_and_hand.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/palettes.h"
#include "sound/SOUND.h"

namespace {

// Set on creatures and objects when they are damaged; doors do not get it.
constexpr uint8_t kDrawDamaged = 0x80;
constexpr int kHealthCounterAt = 23 - 19;
constexpr int kAngerReasonSlap = 4;
constexpr int kAngerReasonEat = 2;
constexpr int kLanguageCensored = 3;

// Health is stored in 16 bits, and below 0 means dead. Without the clamp, 100 - 40000 = -39900
// would wrap round to 25636 and bring the victim back to life; here it stops at -32768.
int16_t clamp_health(int32_t health) { return static_cast<int16_t>(std::clamp<int32_t>(health, -32768, 32767)); }

// Writes the same 8 each time, so several changes in a row restart the value and do not add up.
void mark_health_changed(Thing& thing) { set_thing_data_u16(thing, kHealthCounterAt, 8); }

bool has_dungeon(int owner) { return owner >= 0 && owner < kPlayerCount; }

// Level changes use this in pairs: sign -1 with the old level, then +1 with the new one. Each call
// has to see the level it is meant for, or the dungeon's score drifts.
void add_score(const Thing& creature, int level, int sign) {
  Dungeon* d = has_dungeon(creature.owner) ? dungeon_get(creature.owner) : nullptr;
  if (d == nullptr || creature.model >= kCreatureKinds) return;
  d->score += sign * game.level_values.creature_scores[creature.model][std::clamp(level, 0, 9)];
}

// The player's controlled thing (possessed, ridden or queried).
bool is_local_controlled_thing(const Thing& thing) {
  const Player* local = player_get(local_player_number);
  return local != nullptr && local->controlled_thing == thing.index;
}

// Armour takes off its share in 256ths. Armour 100 turns 64 damage into 156 * 64 / 256 = 39; with
// the armour spell it counts as 125 and lets 32 through. The cap of 200 means that at least 56/256
// gets past, and a hit costs no less than 1. Unconscious creatures lose nothing.
void damage_creature(Thing& creature, int32_t damage) {
  Person* person = person_of(creature);
  if (person == nullptr || (person->person_state_flags & kPersonUnconscious)) return;
  int32_t armour = creature_stats_of(creature.model).armour;
  if (person->spell_flags & kSpellArmoured) armour = armour * 5 / 4;
  const int32_t taken = std::max<int32_t>(1, (256 - std::min<int32_t>(armour, 200)) * int64_t{damage} / 256);
  creature.health = clamp_health(creature.health - taken);
  mark_health_changed(creature);
  creature.draw_flags |= kDrawDamaged;
  // The tint grows with the part of full health lost, in tenths: 90 out of 300 gives 3. The test
  // for a maximum of 0 guards the division.
  if (is_local_controlled_thing(creature) && person->max_health != 0)
    if (Player* local = player_get(local_player_number))
      add_palette_tint(*local, std::clamp<int32_t>(taken * 10 / person->max_health, 1, 10));
}

}  // namespace

// Each level above 0 adds 35 percent of the base: 200 health at level 4 is 200 + 200 * 4 * 35 /
// 100 = 480. The result is held to 0..32767 so that it fits the 16-bit health field.
int32_t creature_max_health_at(int kind, int level) {
  const int32_t h = creature_stats_of(kind).health;
  const int32_t m = h + h * std::clamp(level, 0, 9) * 35 / 100;
  if (m > 32767) {
    report_error("CRTRDMG", __LINE__, "Maximum health out of range");
    return 32767;
  }
  return std::max<int32_t>(m, 0);
}

// In a network game or while a packet file is active the answer is false whatever language is
// installed, so it does not differ between machines there.
bool hero_gore_censored() {
  return install_language == kLanguageCensored && !(game.header.network_flags & kNetworkGame) && !packet_file::active();
}

void creature_apply_damage(Thing& thing, int32_t damage, int attacking_player) {
  // Something already below 0 takes no further damage, so later blows cannot change who is named
  // as the killer. Health of exactly 0 still counts as alive.
  if (damage < 1 || thing.health < 0) return;
  switch (thing.thing_class) {
    case kThingCreature:
      damage_creature(thing, damage);
      break;
    case kThingObject:
      thing.health = clamp_health(thing.health - damage);
      thing.draw_flags |= kDrawDamaged;
      break;
    case kThingDoor:
      thing.health = clamp_health(thing.health - damage);
      break;
    default:
      return;
  }
  // The blow that takes a creature below 0 names its killer. 255 means none is recorded yet, and
  // an attacker of -1 leaves it that way.
  if (thing.thing_class == kThingCreature && thing.health < 0 && attacking_player != -1)
    if (Person* person = person_of(thing); person && person->killing_player == 255)
      person->killing_player = static_cast<uint8_t>(attacking_player);
}

// Returns the damage left over: 0 once it has been dealt, or the argument itself when it was not
// positive. The change is marked even if the target lost nothing, as with an unconscious creature.
int32_t creature_take_damage(Thing& thing, int32_t damage, int attacking_player) {
  if (damage <= 0) return damage;
  creature_apply_damage(thing, damage, attacking_player);
  mark_health_changed(thing);
  return 0;
}

// Goes round armour, the damage flag and the record of the killer. The result is the health after
// the loss and may be negative.
int32_t creature_reduce_health(Thing& creature, int32_t amount) {
  if (creature.health >= 0 && amount > 0) {
    creature.health = clamp_health(creature.health - amount);
    mark_health_changed(creature);
  }
  return creature.health;
}

void creature_heal(Thing& creature, int32_t amount) {
  const Person* person = person_of(creature);
  if (person == nullptr) return;
  const int32_t max = person->max_health;
  if (creature.health == max || amount <= 0) return;
  // Stops at the maximum: 290 + 25 with a maximum of 300 gives 300. The sum is made in 64 bits so
  // that a huge amount cannot overflow.
  creature.health = clamp_health(std::min<int64_t>(int64_t{creature.health} + amount, max));
  mark_health_changed(creature);
}

namespace {

// The neutral player has no dungeon: its creatures never earn the flag.
bool level_up_allowed(const Thing& creature, const Person& person) {
  const Dungeon* d = has_dungeon(creature.owner) ? dungeon_get(creature.owner) : nullptr;
  if (d == nullptr || creature.model >= kCreatureKinds) return false;
  // Levels count from 0, so with a limit of 5 a creature at 4 may still rise and one at 5 may not.
  // Growing up happens from level 9 and therefore needs a limit of at least 10.
  if (person.experience_level >= d->max_level_of_kind[creature.model]) return false;
  return person.experience_level < 9 || creature_stats_of(creature.model).grow_up_kind != 0;
}

}  // namespace

// Experience is held in 256ths of the unit used in the creature data, so a requirement of 20 means
// 5120. What is left over is kept: 5200 becomes 80. The cost is paid, and 1 returned, even when
// the level itself is not allowed. A call handles one level and just sets the flag;
// creature_process_level_up does the rest.
int creature_check_level_up(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return 0;
  const int level = std::min<int>(person->experience_level, 9);
  const uint64_t threshold = uint64_t{creature_stats_of(creature.model).experience_for_level[level]} * 256;
  if (person->experience < threshold) return 0;
  person->experience = static_cast<uint32_t>(person->experience - threshold);
  if (level_up_allowed(creature, *person)) person->creature_flags |= kCreatureLevelUp;
  return 1;
}

void creature_mark_level_up(Thing& creature) {
  Person* person = person_of(creature);
  if (person != nullptr && level_up_allowed(creature, *person)) person->creature_flags |= kCreatureLevelUp;
}

namespace {

// The grown-up creature takes the old one's place, its owner's view and its player's
// control.
int grow_up(Thing& old_creature, int grow_kind) {
  if (grow_kind < 1 || grow_kind >= kCreatureKinds) {
    report_error("CRTRDMG", __LINE__, "Invalid grow-up kind");
    return 0;
  }
  // Created before the old creature is touched, so if no new one can be made the old one lives on.
  Thing* grown = create_creature(old_creature.pos, grow_kind, old_creature.owner);
  if (grown == nullptr) {
    report_error("CRTRDMG", __LINE__, "COULD NOT CREATE CREATURE");
    return 0;
  }
  // The creature data counts levels from 1 and experience_level from 0, so a grow-up level of 4 is
  // stored as 3. A 0 gives -1, which is clamped to level 0.
  set_creature_level_stats(*grown, creature_stats_of(old_creature.model).grow_up_level - 1);
  if (const Person* p = person_of(*grown)) grown->health = clamp_health(p->max_health);
  if (Person* p = person_of(*grown)) p->state_timer = 50;
  external_set_creature_state(*grown, kStateCelebrate);
  if (creature_is_player_controlled(old_creature)) {
    // The old creature is released first, so the player never controls both at once.
    release_possession(old_creature.owner, old_creature);
    control_creature_directly(old_creature.owner, *grown);
  }
  if (Player* owner = player_get(old_creature.owner); owner && owner->controlled_thing == old_creature.index) {
    owner->controlled_thing = grown->index;
    owner->controlled_thing_turn = grown->creation_turn;
  }
  // Comes last because the position, owner and index of the old creature are read up to this
  // point. The -1 tells the caller that its creature is gone and must not be used again.
  kill_creature(old_creature, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  return -1;
}

}  // namespace

// Carries out a level-up flagged earlier. Returns 1 for a new level, -1 if a grown-up creature has
// replaced this one, and 0 otherwise.
int creature_process_level_up(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr || !(person->creature_flags & kCreatureLevelUp)) return 0;
  person->creature_flags &= static_cast<uint8_t>(~kCreatureLevelUp);
  // Takes out the old level's score while experience_level still holds it;
  // set_creature_level_stats then puts in the score of the new level.
  add_score(creature, person->experience_level, -1);
  if (person->experience_level < 9) {
    set_creature_level_stats(creature, person->experience_level + 1);
    return 1;
  }
  const int grow_kind = creature_stats_of(creature.model).grow_up_kind;
  if (grow_kind == 0) return 0;
  return grow_up(creature, grow_kind);
}

void set_creature_size(Thing& creature) {
  const Person* person = person_of(creature);
  if (person == nullptr) return;
  // Each level adds 300 / 20 = 15 to the size: 360 at level 4, 435 at level 9. A chicken is 300 at
  // any level, so the size has to be set again when that flag changes.
  creature.sprite_size = (person->creature_flags & kCreatureChicken)
                             ? 300
                             : static_cast<uint16_t>(300 + std::min<int>(person->experience_level, 9) * 300 / 20);
}

// Adds the new level's score without taking out an old one, so a creature already counted needs
// its former share removed first.
void set_creature_level_stats(Thing& creature, int level) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  level = std::clamp(level, 0, 9);
  person->experience_level = static_cast<uint8_t>(level);
  const int32_t old_max = person->max_health;
  const int32_t new_max = creature_max_health_at(creature.model, level);
  person->max_health = static_cast<uint16_t>(new_max);
  set_creature_size(creature);
  // Keeps the same fraction of health: 150 of 300 becomes 200 when the maximum rises to 400. A
  // creature with no maximum yet has nothing to scale by and keeps its health.
  if (old_max != 0) creature.health = clamp_health(int64_t{creature.health} * new_max / old_max);
  const CreatureStats& stats = creature_stats_of(creature.model);
  for (int slot = 0; slot < 10; ++slot) {
    const int instance = stats.learned_instances[slot];
    // Instance levels count from 1, so one listed for level 3 is known from experience_level 2.
    // Nothing is unlearned when the level drops.
    if (instance_number_valid(instance) && level + 1 >= stats.instance_levels[slot]) person->instances_known[instance] = 1;
  }
  add_score(creature, level, +1);
}

void set_creature_level(Thing& creature, int level) {
  set_creature_level_stats(creature, level);
  if (const Person* person = person_of(creature)) creature.health = clamp_health(person->max_health);
}

void toggle_dungeon_tendency(int player, int tendency) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  // A second call with the same tendency switches it back; numbers other than 1 and 2 change
  // nothing.
  if (tendency == 1) d->tendencies ^= 0x01;
  if (tendency == 2) d->tendencies ^= 0x02;
}

void slap_creature(int player, Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  const CreatureStats& stats = creature_stats_of(creature.model);
  add_creature_anger(creature, stats.anger_slapped, kAngerReasonSlap);
  if (stats.slap_damage_divisor != 0) {
    // A divisor of 10 costs a creature with 300 full health 30 points before armour. A divisor
    // above the maximum rounds to 0 and does no damage.
    const int32_t damage = person->max_health / stats.slap_damage_divisor;
    if (damage > 0) {
      creature_apply_damage(creature, damage, player);
      mark_health_changed(creature);
    }
  }
  // The haste turns must be set before the speed is worked out, because get_creature_speed doubles
  // on them. A creature already hasted has that doubling in its base speed, so a further slap just
  // restarts the turns.
  const bool was_hasted = person->slap_haste_turns != 0;
  person->slap_haste_turns = static_cast<uint16_t>(std::clamp<int32_t>(game_rules::slap_haste_turns(), 0, 0xFFFF));
  if (!was_hasted) person->base_speed = static_cast<uint16_t>(get_creature_speed(creature));
  // A second slap during the first must not save the slapped state as the one to return to. Both
  // state fields are saved before the change, which clears the pending one.
  if (creature.state != kStateSlapped) {
    clear_creature_instance(creature);
    person->saved_state = creature.state;
    person->saved_pending_state = creature.pending_state;
    if (creature.state == kStateSleep) add_creature_anger(creature, stats.anger_slapped_asleep, kAngerReasonSlap);
    external_set_creature_state(creature, kStateSlapped);
  }
  person->slap_turns = 6;
  person->slap_reaction_turns = 18;
  thing_play_creature_sound(creature, 1, 3, 0);
}

// The factors multiply in turn. A base of 32 becomes 64 when slapped, 128 with haste, 64 if slowed
// as well, then 80 and 100 with the two dungeon bonuses. Creatures without a dungeon stop before
// those bonuses.
int32_t get_creature_speed(const Thing& creature) {
  const Person* person = person_of(creature);
  int32_t speed = creature_stats_of(creature.model).base_speed;
  if (person == nullptr) return speed;
  if (person->slap_haste_turns != 0) speed *= 2;
  if (person->spell_flags & kSpellHasted) speed *= 2;
  if (person->spell_flags & kSpellSlowed) speed /= 2;
  const Dungeon* d = has_dungeon(creature.owner) ? dungeon_get(creature.owner) : nullptr;
  if (d == nullptr) return speed;
  if (creature.model < kCreatureKinds && d->tortured_of_kind[creature.model] != 0) speed = speed * 5 / 4;
  if (d->obey_start_turn != 0) speed = speed * 5 / 4;
  return speed;
}

void creature_eat_food(Thing& food, Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  const int sample = 112 + static_cast<int>(display_random(3));
  // With no instance running, the creature starts instance 36 and gains no health in this call.
  // Otherwise the meal is counted, health is added up to the maximum and hunger starts again from
  // 0.
  if (person->current_instance == 0) {
    set_creature_instance(creature, 36, 0, nullptr);
  } else {
    if (person->meals_wanted != 0)
      --person->meals_wanted;
    else if (person->unnamed_66 < 255)
      ++person->unnamed_66;
    const int32_t meal = game_rules::health_per_meal();
    if (creature.health != person->max_health && meal > 0) {
      creature.health = clamp_health(std::min<int32_t>(creature.health + meal, person->max_health));
      mark_health_changed(creature);
    }
    person->hunger_counter = 0;
  }
  thing_play_sample(creature, sample, 100, 0, 3, 0, 3, 256);
  add_creature_anger(creature, creature_stats_of(creature.model).anger_eating, kAngerReasonEat);
  if (Dungeon* d = has_dungeon(creature.owner) ? dungeon_get(creature.owner) : nullptr) add_dungeon_counter(*d, 4755, 1);
  // The food is deleted in both cases, so the caller must not use it after this call.
  delete_thing(food);
}

// The offset is translated to the dungeon's layout and not checked against its size. Copying bytes
// avoids relying on the counter being aligned. The sum is unsigned, so a negative n subtracts, and
// going below 0 wraps round.
void add_dungeon_counter(Dungeon& dungeon, std::size_t xp_offset, int32_t n) {
  uint8_t* p = reinterpret_cast<uint8_t*>(&dungeon) + dungeon_layout::at(xp_offset);
  uint32_t v;
  std::memcpy(&v, p, 4);
  v += static_cast<uint32_t>(n);
  std::memcpy(p, &v, 4);
}

// Takes the same offsets as add_dungeon_counter, so both must go through the same translation to
// meet at one counter.
uint32_t dungeon_counter(const Dungeon& dungeon, std::size_t xp_offset) {
  uint32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&dungeon) + dungeon_layout::at(xp_offset), 4);
  return v;
}
