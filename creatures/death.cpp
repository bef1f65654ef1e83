// Death: the accounting of a kill, knocking out instead of killing, resurrection at
// the lair, and the remains (a corpse, effect columns, spilt gold) or none. The dead
// list is a 64-entry ring per dungeon.
#include "creatures/death.h"

#include <algorithm>
#include <cstring>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "core/local_player.h"
#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "creatures/damage_and_death.h"
#include "creatures/effects.h"
#include "core/game_rules.h"
#include "creatures/group.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/possession_and_hand.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/EVENTS.h"
#include "rooms/generation.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MOVE.h"

namespace {

// The values below select bits, kinds and reasons that the shared headers leave as plain numbers;
// kSummoned marks a creature whose summoned_things links have to be deleted when it dies.
constexpr uint8_t kSummoned = 0x01;
constexpr int kKindSpider = 26;
constexpr int kKindFly = 19;
constexpr int kAngerReasonKill = 4;

// Also serves as the bounds check for game.dungeons: -1, numbers from kPlayerCount up and the
// neutral player all fail, so a caller may index after it.
bool has_dungeon(int owner) { return owner >= 0 && owner < kPlayerCount && owner != neutral_player(); }

// Packs kind and level into one comparable number, kind in the low byte: kind 26 at level 3 gives
// 0x031A. Adding and removing must build the same key, or a removal finds nothing.
uint16_t dead_entry(int kind, int level) { return static_cast<uint16_t>((kind & 0xFF) | ((level & 0xFF) << 8)); }

// A saved count above 64 or ring position above 63 is taken as the largest it may be.
void check_dead_list(Dungeon& d) {
  if (d.dead_count < 0 || d.dead_count > kDeadListSize) {
    report_error("CRTRDMG", __LINE__, "Dead list count out of range");
    d.dead_count = std::clamp(int32_t{d.dead_count}, 0, kDeadListSize);
  }
  if (d.dead_first < 0 || d.dead_first >= kDeadListSize) {
    report_error("CRTRDMG", __LINE__, "Dead list position out of range");
    d.dead_first = std::clamp(int32_t{d.dead_first}, 0, kDeadListSize - 1);
  }
}

// Each pair of kind and level is held once, so a second death of the same pair changes nothing.
// While there is room the entries fill the slots upwards, and dead_first is not moved until the
// list is full.
void add_to_dead_list(Dungeon& d, int kind, int level) {
  check_dead_list(d);
  const uint16_t entry = dead_entry(kind, level);
  for (int i = 0; i < d.dead_count; ++i)
    if (d.dead_creatures[i] == entry) return;
  if (d.dead_count < kDeadListSize) {
    d.dead_creatures[d.dead_count++] = entry;
    return;
  }
  // When full, the entry at dead_first gives way and the position moves on and wraps: with
  // dead_first 63, slot 63 is overwritten and slot 0 goes next.
  d.dead_creatures[d.dead_first] = entry;
  d.dead_first = (d.dead_first + 1) % kDeadListSize;
}

void free_linked_things(uint16_t (&things)[3]) {
  for (uint16_t& index : things) {
    if (Thing* t = thing_get(index)) delete_thing(*t);
    index = 0;
  }
}

// Deletes the things that accompany the armour spell and the summons. Each flag is cleared
// together with its links, so a second call finds nothing to do and no index is left that a later
// thing could take over.
void clear_spell_companions(Person& person) {
  if (person.spell_flags & kSpellArmoured) {
    person.spell_flags &= static_cast<uint8_t>(~kSpellArmoured);
    uint16_t things[3] = {person.protection_things[0], person.protection_things[1], person.protection_things[2]};
    free_linked_things(things);
    std::memset(&person.protection_things[0], 0, sizeof person.protection_things);
  }
  if (person.creature_flags & kSummoned) {
    person.creature_flags &= static_cast<uint8_t>(~kSummoned);
    uint16_t things[3] = {person.summoned_things[0], person.summoned_things[1], person.summoned_things[2]};
    free_linked_things(things);
    std::memset(&person.summoned_things[0], 0, sizeof person.summoned_things);
  }
}

// Who is credited with the kill: the killer's owner, the killing player, or the
// player who last wounded the victim. -1: nobody.
int credited_player(const Thing* killer, int killer_player, int credited, const Person& victim) {
  // A killer that is present outranks a bare player number, and both need a credited kill. The
  // wound record is the fallback even for an uncredited one; 255 in it means nobody.
  if (credited && killer != nullptr) return killer->owner;
  if (credited && killer_player != -1 && !is_neutral_number(killer_player)) return killer_player;
  if (victim.killing_player != 255 && !is_neutral_number(victim.killing_player)) return victim.killing_player;
  return -1;
}

void count_kill(const Thing& victim, int credited_to) {
  Dungeon* d = has_dungeon(credited_to) ? dungeon_get(credited_to) : nullptr;
  if (d == nullptr) return;
  if (victim.owner != credited_to)
    ++d->script_counters[2];
  else
    add_dungeon_counter(*d, 4775, 1);
}

// Gives 1 when the victim was knocked out instead of killed.
int killer_takes_credit(Thing& victim, Thing& killer, int credited, int no_remains, int never_imprison) {
  Dungeon* victim_dungeon = dungeon_get(victim.owner);
  Dungeon* killer_dungeon = dungeon_get(killer.owner);
  Person* killer_person = person_of(killer);
  if (killer.model == kKindSpider && victim.model == kKindFly && victim.owner == killer.owner && killer_dungeon)
    add_dungeon_counter(*killer_dungeon, 4711, 1);
  if (killer_person) killer_person->kills = static_cast<uint16_t>(killer_person->kills + 1);
  if (victim.owner == local_player_number)
    play_announcer_message(11, 40, 0);
  else if (killer.owner == local_player_number)
    play_announcer_message(12, 40, 0);
  const bool imprisons = killer_dungeon != nullptr && (killer_dungeon->tendencies & 0x01);
  if (killer.owner == game.player_numbers.hero_player_number && imprisons)
    report_error("CRTRDMG", __LINE__, "HOW CAN HERO HAVE TEND TO IMPRISON");
  add_creature_anger(killer, creature_stats_of(killer.model).anger_killer, kAngerReasonKill);
  // Counts up the low byte alone and keeps the upper bits: 0x12FF becomes 0x1200, not 0x1300.
  if (credited && killer_person) killer_person->state_sound_turn = (killer_person->state_sound_turn & ~0xFFu) | ((killer_person->state_sound_turn + 1) & 0xFFu);
  if (victim_dungeon && killer.owner >= 0 && killer.owner < kPlayerCount)
    victim_dungeon->hate[killer.owner] = static_cast<int16_t>(victim_dungeon->hate[killer.owner] + game_rules::kill_value());
  // Knocking out needs all of these: a caller that allows prisoners and wants a body, a killer
  // with a dungeon, a room of kind 4 there and the imprison tendency bit. The kill count, anger
  // and hate above change either way.
  if (never_imprison || no_remains || killer_dungeon == nullptr) return 0;
  if (killer_dungeon->first_room_of_kind[4] == 0 || !imprisons) return 0;
  Person* person = person_of(victim);
  // The victim stays in the game as a captive with one health point, so the caller must not make
  // remains for it.
  clear_creature_instance(victim);
  victim.state = kStateUnconscious;
  person->person_state_flags |= kPersonUnconscious | kPersonCaptive;
  person->unconscious_turns = 2000;
  victim.health = 1;
  return 1;
}

}  // namespace

// Detaches the victim from its state, attackers and group, does the accounting while its person
// data still exists, and makes the remains last. Afterwards the victim may be deleted, replaced by
// a corpse, knocked out or resurrected, so a caller must not go on using the reference.
int kill_creature(Thing& victim, Thing* killer, int killer_player, KillFlags how) {
  const int no_remains = has_flag(how, KillFlags::no_remains);
  int credited = has_flag(how, KillFlags::credited);
  const int never_imprison = has_flag(how, KillFlags::never_imprison);
  Person* person = person_of(victim);
  if (person == nullptr) return 1;
  cleanup_creature_state(victim);
  creature_remove_all_attackers(victim);
  if (person->group_next != 0 || person->group_prev != 0 || group_leader_index(*person) != 0)
    remove_creature_from_group(victim);
  if ((killer != nullptr && is_neutral_number(killer->owner)) || is_neutral_number(killer_player)) credited = 0;
  kill_events_targeting_thing(victim.index);
  if (has_dungeon(victim.owner)) {
    Dungeon& d = game.dungeons[victim.owner];
    add_to_dead_list(d, victim.model, person->experience_level);
    if (credited) ++d.script_counters[1];
  }
  clear_spell_companions(*person);
  count_kill(victim, credited_player(killer, killer_player, credited, *person));
  // A killer given as a player number alone, without a Thing, skips this step, so such a kill can
  // never end in a capture.
  if (killer != nullptr && has_dungeon(killer->owner) && !is_neutral_number(killer_player) && has_dungeon(victim.owner))
    if (killer_takes_credit(victim, *killer, credited, no_remains, never_imprison)) return 1;
  // Possession is released here for a kill without a body; otherwise creature_to_corpse hands
  // control over to the corpse.
  if (no_remains && (victim.flags & kThingControlled)) release_possession_on_death(victim);
  make_creature_remains(victim, no_remains);
  return 1;
}

namespace {

// Scatters the gold in pots of at most 400: 1000 becomes 400, 400 and 200. If a pot cannot be made
// the loop ends and the rest is lost, since the victim's gold is set to 0 in any case.
void spill_gold(Thing& victim) {
  int32_t gold = thing_gold(victim);
  while (gold > 0) {
    Thing* pot = create_object(victim.pos, kModelGoldSmall, static_cast<uint16_t>(neutral_player()), -1);
    if (pot == nullptr) break;
    // A random direction in a circle of 2048 steps, a sideways push below 128 and an upward one of
    // 96 to 159.
    const int32_t angle = static_cast<int32_t>(game_random(2048));
    const int32_t strength = static_cast<int32_t>(game_random(128));
    const int32_t lift = static_cast<int32_t>(game_random(64));
    pot->velocity_change.x = static_cast<int16_t>(pot->velocity_change.x + ((angle_sin(angle) * strength) >> 16));
    pot->velocity_change.y = static_cast<int16_t>(pot->velocity_change.y + ((-((angle_cos(angle) * strength) >> 8)) >> 8));
    pot->velocity_change.z = static_cast<int16_t>(pot->velocity_change.z + 96 + lift);
    pot->move_flags |= kMoveVelocityPending;
    const int32_t held = std::min(gold, 400);
    set_thing_gold(*pot, held);
    gold -= held;
  }
  set_thing_gold(victim, 0);
}

// Shots in flight outlive their shooter, so each becomes its own parent; otherwise the index would
// name a freed slot or whatever thing takes it next. The guard ends the walk if the list forms a
// loop.
void orphan_shots(const Thing& victim) {
  const ThingList* list = thing_list_get(kListShots);
  int32_t next = list ? list->head : 0;
  for (int guard = 0; next != 0 && guard < kThingSlots; ++guard) {
    Thing* shot = thing_get(static_cast<uint32_t>(next));
    if (shot == nullptr) break;
    next = shot->class_next;
    if (shot->parent == victim.index) shot->parent = shot->index;
  }
}

void return_to_pool(int kind) {
  if (game.header.flags18 & kDeadReturnToPool) add_to_creature_pool(kind, 1, 1);
}

// Compares a level counted from 0 with a threshold counted from 1: a resurrection_level of 8 needs
// an experience_level of at least 7. Without a lair totem there is no return.
bool resurrects(Thing& victim, const Person& person) {
  const int level = creature_stats_of(victim.model).resurrection_level;
  Thing* totem = thing_get(person.lair_totem);
  if (level == 0 || totem == nullptr || person.experience_level < level - 1) return false;
  // Coming back costs one level, lowered first so that the health is then filled from the reduced
  // creature's maximum. At level 0 nothing is lost.
  if (person.experience_level > 0) set_creature_level_stats(victim, person.experience_level - 1);
  victim.health = static_cast<int16_t>(std::min<int32_t>(person_of(victim)->max_health, 32767));
  create_effect(victim.pos, 17, static_cast<uint16_t>(victim.owner));
  move_thing_in_map(victim, totem->pos);
  create_effect(victim.pos, 17, static_cast<uint16_t>(victim.owner));
  return true;
}

bool plain_remains(const Thing& victim) {
  if (creature_stats_of(victim.model).plain_remains == 0) return false;
  return hero_gore_censored() || victim.model < 1 || victim.model > 13;
}

// One effect per 64 units, starting at the feet: a solid_height of 200 gives four, at 0, 64, 128
// and 192.
void effect_column(const Thing& victim, int kind) {
  Coord3d at = victim.pos;
  const int32_t top = int32_t{victim.pos.z} + victim.solid_height;
  for (int32_t z = victim.pos.z; z <= top; z += 64) {
    at.z = static_cast<uint16_t>(z);
    create_effect(at, static_cast<uint16_t>(kind), static_cast<uint16_t>(victim.owner));
  }
}

// The burst of the remains is no attack: it hurts no one (hit type 8), where an effect
// with no hit type at all would be reported on every turn of its life.
void effect_at_half_height(const Thing& victim, int kind) {
  Coord3d at = victim.pos;
  at.z = static_cast<uint16_t>(victim.pos.z + victim.solid_height / 2);
  if (Thing* burst = create_effect(at, static_cast<uint16_t>(kind), static_cast<uint16_t>(victim.owner)))
    set_effect_hit_type(*burst, 8);
}

// The victim turned into a corpse of the given kind that keeps its heading and velocity.
Thing* corpse_keeping_motion(Thing& victim, int kind) {
  // Copied out first because creature_to_corpse deletes the victim; from then on the returned
  // corpse is the thing to work on.
  const uint16_t heading = victim.heading;
  const Velocity3 velocity = victim.velocity;
  Thing* corpse = creature_to_corpse(victim, kind);
  if (corpse == nullptr) {
    report_error("CRTRDMG", __LINE__, "Cannot create dead thing");
    return nullptr;
  }
  corpse->heading = heading;
  corpse->velocity = velocity;
  return corpse;
}

void lying_corpse(Thing& victim) {
  if (Thing* corpse = corpse_keeping_motion(victim, 2)) thing_play_sample(*corpse, 47, 100, 0, 3, 0, 3, 256);
}

// Effects of kind 9 from the feet to the top, then a lying corpse.
void death_effect_column(Thing& victim) {
  effect_column(victim, 9);
  lying_corpse(victim);
}

// The same column, a burst of kind 13 at half height, then a lying corpse.
void death_column_and_burst(Thing& victim) {
  effect_column(victim, 9);
  effect_at_half_height(victim, 13);
  lying_corpse(victim);
}

// A burst of kind 16 at half height, then a lying corpse.
void death_burst(Thing& victim) {
  effect_at_half_height(victim, 16);
  lying_corpse(victim);
}

// Frost from the feet to the top (kind 24), then a lying corpse.
void death_frozen_column(Thing& victim) {
  effect_column(victim, 24);
  lying_corpse(victim);
}

// A corpse that falls with the dying animation, keeping the creature's heading and velocity.
void falling_corpse(Thing& victim) { corpse_keeping_motion(victim, 1); }

void remains_by_death_kind(Thing& victim) {
  switch (creature_model_info(victim.model).death_kind) {
    case 2: death_effect_column(victim); break;
    case 3: death_column_and_burst(victim); break;
    case 4: death_burst(victim); break;
    case 5: death_frozen_column(victim); break;
    default: falling_corpse(victim); break;
  }
}

}  // namespace

// The order matters. Gold is spilt and shots are cut loose before any branch, so a resurrected
// creature loses its gold too. Resurrection is tried when a body is wanted, and the kind goes back
// to the pool only if the creature really goes.
void make_creature_remains(Thing& victim, int no_remains) {
  Person* person = person_of(victim);
  if (person == nullptr) return;
  set_creature_anger_all(victim, 0);
  spill_gold(victim);
  orphan_shots(victim);
  const int kind = victim.model;
  if (no_remains) {
    return_to_pool(kind);
    delete_thing(victim);
    return;
  }
  if (resurrects(victim, *person)) return;
  return_to_pool(kind);
  // The first match decides: plain remains, then frozen, then the effect of the shot, then the
  // kind's own death. process_lightning_effect sets shot_effect to 24 so that its victims get the
  // column.
  if (plain_remains(victim)) {
    remains_by_death_kind(victim);
  } else if (person->hold_flags & kHoldFrozen) {
    death_frozen_column(victim);
  } else if (person->shot_effect == 2 || person->shot_effect == 24) {
    death_effect_column(victim);
  } else {
    remains_by_death_kind(victim);
  }
}

// What is needed later is read before delete_thing, and the creature's reference is dead after it,
// even when the corpse cannot be made and null comes back.
Thing* creature_to_corpse(Thing& creature, int corpse_mode) {
  const Person* person = person_of(creature);
  const Coord3d pos = creature.pos;
  const int kind = creature.model, owner = creature.owner;
  const int level = person ? std::min<int>(person->experience_level, 9) : 0;
  const uint8_t controlled = creature.flags & kThingControlled;
  const uint16_t old_index = creature.index;
  if (has_dungeon(owner) && kind < kCreatureKinds)
    game.dungeons[owner].score -= game.level_values.creature_scores[kind][level];
  delete_thing(creature);
  Thing* corpse = create_dead_creature(pos, kind, corpse_mode, owner, level);
  if (corpse == nullptr) {
    report_error("CRTRDMG", __LINE__, "Could not create dead thing.");
    return nullptr;
  }
  corpse->flags |= controlled;
  if (Player* player = player_get(owner); player && player->controlled_thing == old_index) {
    player->controlled_thing = corpse->index;
    player->controlled_thing_turn = corpse->creation_turn;
  }
  return corpse;
}

void dungeon_dead_list_remove(int dungeon, int kind, int level) {
  Dungeon* d = has_dungeon(dungeon) ? dungeon_get(dungeon) : nullptr;
  if (d == nullptr) return;
  check_dead_list(*d);
  const uint16_t entry = dead_entry(kind, level);
  int found = -1;
  for (int i = 0; i < d->dead_count && found < 0; ++i)
    if (d->dead_creatures[i] == entry) found = i;
  if (found < 0) return;
  // Slot 0 moves into the gap and the array then shifts down by one, so no hole remains. With A B
  // C D and C removed it becomes A B A D, then B A D. The order changes, and dead_first returns to
  // 0 because a list with room fills from the slot at dead_count.
  d->dead_creatures[found] = d->dead_creatures[0];
  std::memmove(&d->dead_creatures[0], &d->dead_creatures[1], 2 * (kDeadListSize - 1));
  d->dead_creatures[kDeadListSize - 1] = 0;
  d->dead_first = 0;
  --d->dead_count;
}
