/*
 * Runs creatures through fights with other creatures, with objects and with doors, and through
 * flight. creature_combat_check looks for a target; a creature target goes to
 * creature_engage_enemy, which takes a free melee or ranged slot in the enemy's record or leaves
 * the newcomer waiting. From then on the state handlers registered at the end check the target
 * each time they run, pick an attack, move and strike. A fight is kept on two sides, target, flag
 * and mode with the attacker and slot and count with the enemy, and both have to change together.
 * Engaging needs an attacker with no combat flags, so the old fight is left first.
 */
#include "creatures/combat_states.h"

#include "core/game_rules.h"
#include "core/model_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "creatures/battle.h"
#include "creatures/damage_and_death.h"
#include "creatures/combat_choice.h"
#include "creatures/creature_states.h"
#include "creatures/fight_record.h"
#include "creatures/GOOD.h"
#include "creatures/selection_and_discovery.h"
#include "core/STRUCTS.h"
#include "core/class_list_walk.h"
#include "core/distance.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "rooms/doors.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MOVE.h"

namespace {

constexpr const char* kModule = "COMBAT";
// Compared with the target's own state field: an object in state 3 or a door in state 1 ends the
// fight against it.
constexpr int kDestroyedObjectState = 3;
constexpr int kOpenDoorState = 1;

void report(int line, const char* text) { report_error(kModule, line, text); }

Person& person(Thing& creature) { return *person_of(creature); }

// Raised once per engagement in creature_engage_enemy, waiting fighters included, and lowered once
// on leaving by remove_attacker or remove_waiting_fighter. An owner without a dungeon is not
// counted on either side.
void raise_fight_count(const Thing& creature) {
  if (Dungeon* d = dungeon_get(creature.owner)) d->creatures_in_fights += 1;
}

void lower_fight_count(const Thing& creature) {
  Dungeon* d = dungeon_get(creature.owner);
  if (!d) return;
  if (d->creatures_in_fights > 0) d->creatures_in_fights -= 1;
  else report(__LINE__, "FIGHT COUNT INCORRECT");
}

// Index and creation turn are written as a pair, and clear_target zeroes both. Object and door
// fights set the same two fields through start_thing_fight.
void set_target(Person& p, const Thing& enemy, uint8_t flag) {
  p.combat_flags |= flag;
  set_fight_target(p, enemy.index);
  set_fight_target_turn(p, enemy.creation_turn);
}

// Drops only the given flag bit and leaves the others, but the target and the till-death mark go
// whatever flags remain.
void clear_target(Person& p, uint8_t flag) {
  p.combat_flags = uint8_t(p.combat_flags & ~flag);
  set_fight_target(p, 0);
  set_fight_till_death(p, 0);
  set_fight_target_turn(p, 0);
}

// The first free slot of four takes the creature; -1 when none is free.
int take_slot(uint16_t* slots, uint16_t index) {
  // Index 0 marks a free slot. Slots are not kept packed: with 7, 0, 9, 0 the next creature lands
  // in slot 1.
  for (int i = 0; i < kMaxAttackers; ++i) {
    if (slots[i] == 0) {
      slots[i] = index;
      return i;
    }
  }
  return -1;
}

// The count falls only when the creature is found, so a creature that holds no slot changes
// nothing. The caller checks that the count is above 0, since 0 minus 1 would wrap to 255.
bool free_slot_of(uint16_t* slots, uint8_t& count, uint16_t index) {
  for (int i = 0; i < kMaxAttackers; ++i) {
    if (slots[i] == index) {
      slots[i] = 0;
      count = uint8_t(count - 1);
      return true;
    }
  }
  return false;
}

void announce_engagement(const Thing& creature, const Thing& enemy) {
  const Person* e = person_of(enemy);
  // An enemy already trading blows was announced before or needs no message. A merely waiting
  // enemy does not silence it.
  if (e && (e->combat_flags & (kFightMelee | kFightRanged))) return;
  const bool mine = creature.owner == local_player_number;
  const bool theirs = enemy.owner == local_player_number;
  if (mine) play_announcer_message(theirs ? 20 : 14, 400, 1);
  else if (theirs) play_announcer_message(13, 400, 1);
}

// Takes no slot in the enemy's record, so the enemy's counts stay as they are, yet the creature
// joins the battle. Mode 1 sends it to combat_waiting_substate each turn.
void become_waiting_fighter(Thing& creature, Thing& enemy) {
  Person& p = person(creature);
  if (p.combat_flags != 0) report(__LINE__, "CREATURE IN COMBAT ALREADY - WAITING");
  set_target(p, enemy, kFightWaiting);
  add_creature_to_battle(creature, &enemy);
  set_fight_mode(p, 1);
}

// Slots from a save or a damaged record: an entry that is not a creature is freed, and a
// count that disagrees with its slots is rebuilt.
void mend_attacker_slots(Thing& creature) {
  Person* p = person_of(creature);
  if (!p) return;
  // No attacker and no count (most fighters): nothing to mend.
  uint64_t melee, ranged;
  // Four 16-bit slots fill exactly 64 bits, so one comparison covers all eight slots. The copy
  // avoids any demand on the alignment of the record.
  std::memcpy(&melee, p->melee_attackers, sizeof melee);
  std::memcpy(&ranged, p->ranged_attackers, sizeof ranged);
  if ((melee | ranged) == 0 && p->melee_attacker_count == 0 && p->ranged_attacker_count == 0) return;
  // Pass 0 mends the melee slots and pass 1 the ranged ones; this variable hides the 64-bit one
  // above. Slots are worked on in a local copy and written back even when nothing changed.
  for (int ranged = 0; ranged < 2; ++ranged) {
    uint16_t slots[kMaxAttackers];
    std::memcpy(slots, ranged ? p->ranged_attackers : p->melee_attackers, sizeof slots);
    uint8_t filled = 0;
    for (uint16_t& slot : slots) {
      const Thing* t = thing_get(slot);
      if (slot != 0 && (!t || !(t->flags & kThingInUse) || t->thing_class != kThingCreature)) slot = 0;
      filled = uint8_t(filled + (slot != 0));
    }
    std::memcpy(ranged ? p->ranged_attackers : p->melee_attackers, slots, sizeof slots);
    const uint8_t count = ranged ? p->ranged_attacker_count : p->melee_attacker_count;
    // Slots 5, 0, 9, 0 with a count of 3 give filled 2 when things 5 and 9 are creatures in use,
    // and the count becomes 2.
    if (count == filled) continue;
    report(__LINE__, "Attacker count does not match its slots");
    if (ranged) p->ranged_attacker_count = filled;
    else p->melee_attacker_count = filled;
  }
}

bool ranged_slot_free(const Thing& enemy) {
  const Person* e = person_of(enemy);
  return e && e->ranged_attacker_count < kMaxAttackers;
}

// Leaves a usable refuge in every case: when none is found it is the creature's own place, which
// flee_state then sees as already reached.
void store_flee_position(Thing& creature) {
  Coord3d pos{};
  Person& p = person(creature);
  if (get_flee_position(creature, pos)) {
    p.flee_position = pos;
  } else {
    report(__LINE__, "COULDN'T GET A FLEE POSITION");
    p.flee_position = creature.pos;
  }
}

int start_fleeing(Thing& creature) {
  // The state change comes first, so a refusal leaves the old refuge and the old flee clock
  // untouched.
  if (!external_set_creature_state(creature, kStateFlee)) return 0;
  store_flee_position(creature);
  person(creature).flee_turn = game.game_turn;
  return 1;
}

bool has_attackers(const Person& p) { return p.melee_attacker_count > 0 || p.ranged_attacker_count > 0; }

// The mode a creature would get with this enemy and type: 1 waiting, 2 ranged, 3 melee.
int prospective_mode(const Thing& creature, const Thing& enemy, int type) {
  const Person* e = person_of(enemy);
  // An enemy without a creature record has no slots to take, so the answer is to wait.
  if (!e) return 1;
  const bool ranged_free = e->ranged_attacker_count < kMaxAttackers;
  // A ranged type does not fall back to melee: with four ranged attackers on the enemy it waits,
  // even if melee slots are free.
  if (type == 2) return ranged_free ? 2 : 1;
  const bool shoots = creature_has_ranged_weapon(creature) != 0;
  // The order of choices matches creature_engage_enemy and must stay so, because
  // creature_choose_combat relies on this forecast before it gives up a current fight.
  if (combat_kind_values(creature.model).attack_preference == 2 && shoots && ranged_free) return 2;
  if (e->melee_attacker_count < kMaxAttackers) return 3;
  return (shoots && ranged_free) ? 2 : 1;
}

void remove_attacker(Thing& creature, Thing* enemy, bool ranged);

// Undoes the engagement by the flag it was made with and leaves the creature's state alone, so a
// caller can engage a new enemy at once. Object and door fights are not handled here; their
// cleanups clear them.
void leave_fight(Thing& creature) {
  Person& p = person(creature);
  Thing* target = thing_get(fight_target(p));
  if (p.combat_flags & kFightMelee) {
    remove_attacker(creature, target, false);
  } else if (p.combat_flags & kFightRanged) {
    remove_attacker(creature, target, true);
  } else if (p.combat_flags & kFightWaiting) {
    remove_waiting_fighter(creature);
  }
}

// A creature walking on behalf of a state sits in the move state, with the state it will return to
// held as pending. This gives the one that matters in both cases.
int state_of_interest(const Thing& creature) {
  return creature.state == kStateMoveToPosition ? creature.pending_state : creature.state;
}

// Sub-modes of state 49.
using FightProcess = int (*)(Thing& creature, Thing& enemy);

// Whether the creature stays on its enemy with the attack type it engaged with. The type
// is asked only of an enemy it stays on: asking it may fill the sight cache, whose turn
// stamp the next state reads as its own.
bool keeps_to_enemy(Thing& creature, Thing& enemy) {
  return creature_should_stay_on_enemy(creature, enemy) &&
         attack_type_still_suits(creature, creature_choose_attack_check(creature, enemy));
}

int fight_with_attack(Thing& creature, Thing& enemy, bool ranged) {
  Person& p = person(creature);
  // Asked every turn before any move, since the enemy may no longer be worth staying on or may now
  // call for another attack type.
  if (!keeps_to_enemy(creature, enemy)) {
    initialise_creature_state(creature);
    return 1;
  }
  const int32_t d = get_combat_distance(creature, enemy);
  const int instance = ranged ? choose_ranged_attack(creature, d) : choose_melee_attack(creature, d);
  // Zero means no attack at all and ends the fight. A negative instance keeps it going: the
  // creature still moves into place but starts no attack this turn.
  if (instance == 0) {
    initialise_creature_state(creature);
    return 1;
  }
  const int in_place = ranged ? combat_ranged_move(creature, enemy, d, kStateInCombat)
                              : combat_melee_move(creature, enemy, d, kStateInCombat);
  // The record is looked up again after the move, and the attack starts only if it is still the
  // one held since the top.
  if (in_place && instance > 0 && person_of(creature) == &p) start_combat_attack(creature, instance, enemy);
  return 1;
}

int combat_ranged_substate(Thing& creature, Thing& enemy) { return fight_with_attack(creature, enemy, true); }
int combat_melee_substate(Thing& creature, Thing& enemy) { return fight_with_attack(creature, enemy, false); }

int combat_waiting_substate(Thing& creature, Thing& enemy) {
  // Adding the index spreads the costly search over eight turns: creature 5 searches on turns 3,
  // 11, 19 and so on.
  if (((game.game_turn + creature.index) & 7) == 0) {
    // A 1 means the engagement changed or no enemy was found, so the rest of this turn is skipped.
    // Otherwise a waiting creature other than an imp may turn to a heart in sight.
    if (process_creature_fight(creature)) return 1;
    if (creature.model != kImpKind) {
      if (Thing* heart = enemy_heart_in_sight(creature); heart && start_object_combat(creature, *heart)) return 1;
    }
  }
  if (keeps_to_enemy(creature, enemy)) {
    // The result is ignored, as a waiting fighter only holds its place and does not strike.
    combat_waiting_move(creature, enemy, get_combat_distance(creature, enemy), kStateInCombat);
  } else {
    initialise_creature_state(creature);
  }
  return 1;
}

// Indexed by fight mode. Entry 0 is null, so creature_in_combat_state lets only modes 1 to 3
// through.
constexpr FightProcess kCreatureFight[4] = {nullptr, combat_waiting_substate, combat_ranged_substate,
                                            combat_melee_substate};

// Object and door fights: mode 1 melee, mode 2 ranged.
int fight_thing_in_mode(Thing& creature, Thing& target, int continue_state) {
  Person& p = person(creature);
  const int32_t d = get_combat_distance(creature, target);
  // Mode 1 is melee here but waiting in a creature fight, where melee is 3. The two sets of modes
  // must not be mixed.
  if (fight_mode(p) == 1) {
    const int instance = choose_close_attack(creature, d);
    if (instance == 0) {
      char text[64];
      std::snprintf(text, sizeof text, "CREATURE %d HAS NO MELEE INSTANCE IN FIGHT", creature.model);
      report(__LINE__, text);
      initialise_creature_state(creature);
      return 1;
    }
    if (combat_melee_move(creature, target, d, continue_state) && instance > 0)
      start_combat_attack(creature, instance, target);
    return 1;
  }
  if (fight_mode(p) == 2) {
    const int instance = choose_medium_attack(creature, d);
    // Having no ranged attack ready does not end the fight, unlike melee above: the creature goes
    // on moving and tries again next turn.
    if (combat_ranged_move(creature, target, d, continue_state) && instance > 0)
      start_combat_attack(creature, instance, target);
    return 1;
  }
  report(__LINE__, continue_state == kStateFightObject ? "Invalid fight object state" : "No valid fight door state");
  initialise_creature_state(creature);
  return 1;
}

// Sets only the creature's own side: no slot in the target, no dungeon fight count and no battle
// entry. That is why the object and door cleanups need to clear just the flag and the target.
int start_thing_fight(Thing& creature, Thing& target, int state, uint8_t flag) {
  if (!external_set_creature_state(creature, state)) return 0;
  Person& p = person(creature);
  set_fight_target(p, target.index);
  set_fight_target_turn(p, target.creation_turn);
  set_melee_settled(p, 0);
  p.combat_flags |= flag;
  // Ranged mode needs both the preference and a ranged attack that works on objects; any other
  // creature goes in close.
  const bool ranged = combat_kind_values(creature.model).attack_preference == 2 &&
                      creature_has_object_ranged_attack(creature);
  set_fight_mode(p, ranged ? 2 : 1);
  return 1;
}

}  // namespace

Thing* enemy_heart_in_sight(Thing& creature) { return find_visible_enemy_dungeon_heart(creature); }

// Gives 0 when it leaves the creature as it was, which lets creature_combat_check try a dungeon
// heart next. A 1 means the matter is settled for this turn, even if the new state was refused.
int creature_choose_combat(Thing& creature) {
  Person* pp = person_of(creature);
  if (!pp) return 0;
  Person& p = *pp;
  Thing* enemy = nullptr;
  const int type = find_best_enemy(creature, enemy);
  if (!enemy) {
    // No enemy can be chosen, yet something is attacking: the creature runs rather than stand and
    // be hit.
    if (!has_attackers(p)) return 0;
    return start_fleeing(creature);
  }
  // A creature already busy, for instance with a door, changes over only if it would get a real
  // slot and not just wait.
  if (p.combat_flags != 0 && prospective_mode(creature, *enemy, type) == 1) return 0;
  if (creature_should_flee(creature, *enemy)) {
    // A concealed creature whose conceal counter has run down to 0 or less stays put while nobody
    // attacks it.
    if ((p.spell_flags & kSpellConcealed) && conceal_counter(p) <= 0) {
      if (!has_attackers(p)) return 0;
    }
    return start_fleeing(creature);
  }
  // Object and door fights may be broken off for a creature enemy; any other flag means a creature
  // fight is already on. The flags must be clear before engaging, which fight_object_cleanup and
  // fight_door_cleanup see to.
  if (p.combat_flags & ~(kFightObject | kFightDoor)) {
    char text[64];
    std::snprintf(text, sizeof text, "CREATURE IN COMBAT ALREADY - STATE(%d)", state_of_interest(creature));
    report(__LINE__, text);
    return 1;
  }
  if (!external_set_creature_state(creature, kStateInCombat)) return 1;
  set_melee_settled(p, 0);
  set_fight_till_death(p, 0);
  creature_engage_enemy(creature, *enemy, type);
  store_flee_position(creature);
  return 1;
}

// Tries targets in order: an enemy creature, then a heart, then a recorded door. The heart is
// skipped for imps and for a creature that still has combat flags, such as a waiting one.
void creature_combat_check(Thing& creature) {
  Person* p = person_of(creature);
  if (!p) return;
  if (creature_should_look_for_enemy(creature) && creature_choose_combat(creature) == 0 && p->combat_flags == 0 &&
      creature.model != kImpKind) {
    if (Thing* heart = enemy_heart_in_sight(creature)) start_object_combat(creature, *heart);
  }
  // The record is read first (the records stay in place): most creatures have met no door.
  if (p->blocking_door_cell == 0 || !(creature.flags & kThingInUse) || person_of(creature) != p) return;
  // One number holds both slab coordinates: 0x2A15 gives 0x15 (21) for the first and 0x2A (42) for
  // the second.
  Thing* door = find_door_on_slab(p->blocking_door_cell & 0xFF, p->blocking_door_cell >> 8);
  if (!door || door->owner == creature.owner || (p->combat_flags & kFightDoor)) return;
  // Once the fight is on the record is spent: the mover records the next door met. An
  // own door stays recorded for the states' move checks (waiting at it).
  if (start_door_combat(creature, *door)) p->blocking_door_cell = 0;
}

// Needs a creature with no combat flags. A ranged type tries only the ranged slots. Other types go
// ranged if the creature prefers it and can shoot, then melee, then ranged as a last resort. With
// four melee and one ranged attacker on the enemy, a shooter asked for melee gets mode 2 and a
// creature without a ranged weapon waits.
void creature_engage_enemy(Thing& creature, Thing& enemy, int type) {
  Person& p = person(creature);
  // Counted before the outcome is known, because waiting counts as well and remove_waiting_fighter
  // lowers it again.
  raise_fight_count(creature);
  set_attack_type(p, uint8_t(type));
  announce_engagement(creature, enemy);
  int mode = 0;
  if (type == 2) {
    if (add_ranged_attacker(creature, enemy)) mode = 2;
  } else {
    const bool shoots = creature_has_ranged_weapon(creature) != 0;
    if (combat_kind_values(creature.model).attack_preference == 2 && shoots && ranged_slot_free(enemy) &&
        add_ranged_attacker(creature, enemy))
      mode = 2;
    else if (add_melee_attacker(creature, enemy))
      mode = 3;
    else if (shoots && add_ranged_attacker(creature, enemy))
      mode = 2;
  }
  if (mode == 0) {
    become_waiting_fighter(creature, enemy);
    return;
  }
  thing_play_creature_sound(creature, 11, 3, 0);
  set_fight_mode(p, uint8_t(mode));
}

// The enemy's slots are mended first, so that a count below four really means a free slot. Nothing
// is written to either record until a slot is found, so a 0 leaves no half-made engagement behind.
int add_melee_attacker(Thing& creature, Thing& enemy) {
  mend_attacker_slots(enemy);
  Person& p = person(creature);
  Person* e = person_of(enemy);
  if (p.combat_flags != 0) {
    report(__LINE__, "CREATURE IN COMBAT ALREADY - ADDING MELEE");
    return 0;
  }
  if (!e || e->melee_attacker_count >= kMaxAttackers) return 0;
  uint16_t slots[kMaxAttackers];
  std::memcpy(slots, e->melee_attackers, sizeof slots);
  if (take_slot(slots, creature.index) < 0) {
    report(__LINE__, "I Cannot Add A Melee Attacker - NOT POSSIBLE");
    return 0;
  }
  std::memcpy(e->melee_attackers, slots, sizeof slots);
  set_target(p, enemy, kFightMelee);
  e->melee_attacker_count = uint8_t(e->melee_attacker_count + 1);
  add_creature_to_battle(creature, &enemy);
  return 1;
}

// Works like add_melee_attacker on the ranged slots. The two sets are separate, so one enemy can
// face four of each kind.
int add_ranged_attacker(Thing& creature, Thing& enemy) {
  mend_attacker_slots(enemy);
  Person& p = person(creature);
  Person* e = person_of(enemy);
  if (p.combat_flags != 0) {
    report(__LINE__, "CREATURE IN COMBAT ALREADY - ADDING RANGED");
    return 0;
  }
  if (!e || e->ranged_attacker_count >= kMaxAttackers) return 0;
  uint16_t slots[kMaxAttackers];
  std::memcpy(slots, e->ranged_attackers, sizeof slots);
  if (take_slot(slots, creature.index) < 0) {
    report(__LINE__, "I Cannot Add A Ranged Attacker - NOT POSSIBLE");
    return 0;
  }
  std::memcpy(e->ranged_attackers, slots, sizeof slots);
  set_target(p, enemy, kFightRanged);
  e->ranged_attacker_count = uint8_t(e->ranged_attacker_count + 1);
  add_creature_to_battle(creature, &enemy);
  return 1;
}

namespace {
// A target index that names no thing leaves the fight record as it is, reported.
void remove_attacker(Thing& creature, Thing* enemy, bool ranged) {
  lower_fight_count(creature);
  if (!enemy) {
    report(__LINE__, ranged ? "TRYING TO REMOVE NULL RANGED ENEMY!" : "TRYING TO REMOVE NULL MELEE ENEMY!");
    return;
  }
  Person& p = person(creature);
  Person* e = person_of(*enemy);
  // An enemy that has no creature record has no slot to free, but the attacker's own side is still
  // cleared below.
  if (e) {
    uint8_t count = ranged ? e->ranged_attacker_count : e->melee_attacker_count;
    if (count > 0) {
      uint16_t slots[kMaxAttackers];
      std::memcpy(slots, ranged ? e->ranged_attackers : e->melee_attackers, sizeof slots);
      // Works on local copies of slots and count, which are then written back together so they
      // stay in step.
      free_slot_of(slots, count, creature.index);
      std::memcpy(ranged ? e->ranged_attackers : e->melee_attackers, slots, sizeof slots);
      if (ranged) e->ranged_attacker_count = count;
      else e->melee_attacker_count = count;
    } else {
      report(__LINE__, ranged ? "Thing has no ranged attackers to be removed!"
                              : "Thing has no melee attackers to be removed!");
    }
  }
  clear_target(p, ranged ? kFightRanged : kFightMelee);
  remove_creature_from_battle(creature);
}
}  // namespace

void remove_melee_attacker(Thing& creature, Thing& enemy) { remove_attacker(creature, &enemy, false); }
void remove_ranged_attacker(Thing& creature, Thing& enemy) { remove_attacker(creature, &enemy, true); }

// No slot was taken while waiting, so the enemy's record needs no change and the target is not
// even looked up.
void remove_waiting_fighter(Thing& creature) {
  lower_fight_count(creature);
  clear_target(person(creature), kFightWaiting);
  remove_creature_from_battle(creature);
}

// Ends the creature's own fight and the fights of all who attack it, sending each attacker back to
// choose a new state. It is the cleanup of the combat state, so leaving that state by any route
// frees both sides.
int creature_remove_all_attackers(Thing& creature) {
  Person* pp = person_of(creature);
  if (!pp) return 1;
  // The creature's own fight goes first. With two creatures fighting each other, neither then
  // still holds the other when the attackers are reset below.
  if (pp->combat_flags != 0 && fight_target(*pp) != 0) leave_fight(creature);
  for (int ranged = 1; ranged >= 0; --ranged) {
    for (int i = 0; i < kMaxAttackers; ++i) {
      Thing* attacker = thing_get(ranged ? pp->ranged_attackers[i] : pp->melee_attackers[i]);
      if (!attacker || !person_of(*attacker)) {
        if (ranged) pp->ranged_attackers[i] = 0;
        else pp->melee_attackers[i] = 0;
        continue;
      }
      // Removal comes before the reset: it clears the attacker's flags and target, so a cleanup
      // run by the reset finds nothing to leave and does not lower the fight count twice.
      if (ranged) remove_ranged_attacker(*attacker, creature);
      else remove_melee_attacker(*attacker, creature);
      initialise_creature_state(*attacker);
    }
  }
  // Entries dropped above without a removal did not lower the counts, so they are set to match the
  // now empty slots.
  pp->melee_attacker_count = 0;
  pp->ranged_attacker_count = 0;
  remove_creature_from_battle_quiet(creature);
  return 1;
}

// Used by flee_state for a creature met near its refuge. Like creature_choose_combat it changes
// state before engaging, but it stores no new refuge, so the old one stays.
int creature_add_till_death_fight(Thing& creature, Thing& enemy, int type) {
  Person* p = person_of(creature);
  if (!p) return 0;
  if (p->combat_flags != 0) {
    report(__LINE__, "CREATURE IN COMBAT ALREADY - ADDING TILL DEATH");
    return 0;
  }
  if (!external_set_creature_state(creature, kStateInCombat)) return 1;
  creature_engage_enemy(creature, enemy, type);
  set_melee_settled(*p, 0);
  set_fight_till_death(*p, 1);
  return 1;
}

// Owners numbered below the hero player go to their lair, else to their dungeon heart. Heroes go
// to a hero gate. Heroes without a gate, and owners numbered above, keep the position stored
// earlier. On 0 the output is not written.
int get_flee_position(const Thing& creature, Coord3d& pos) {
  const Person* p = person_of(creature);
  if (!p) return 0;
  const int owner = creature.owner;
  if (owner < game.player_numbers.hero_player_number) {
    if (const Thing* lair = thing_get(p->lair_totem)) {
      pos = lair->pos;
      return 1;
    }
    if (const Dungeon* d = dungeon_get(owner); d && thing_get(d->heart_thing)) {
      pos = thing_get(d->heart_thing)->pos;
      return 1;
    }
    const Player* player = player_get(owner);
    // With neither lair nor heart, an active player meeting these conditions gets a report and 0;
    // for any other owner in this branch the creature's own place serves as refuge.
    if (player && (player->flags & kPlayerInUse) && player->kind == 1 && player->victory_state != 2) {
      report(__LINE__, "CREATURE HAS NO DUNGEON HEART OR LAIR TO FLEE TO - POSSIBLE DESIGN ERROR");
      return 0;
    }
    pos = creature.pos;
    return 1;
  }
  if (owner == game.player_numbers.hero_player_number) {
    if (const Thing* gate = find_hero_gate(const_cast<Thing&>(creature))) {
      pos = gate->pos;
      return 1;
    }
  }
  const Coord3d stored = p->flee_position;
  // Both coordinates at zero mean that nothing was stored; x 0 with y 512 is still accepted.
  if (stored.x == 0 && stored.y == 0) return 0;
  pos = stored;
  return 1;
}

void set_creature_flee_position(Thing& creature) {
  if (person_of(creature)) store_flee_position(creature);
}

int start_object_combat(Thing& creature, Thing& object) {
  return start_thing_fight(creature, object, kStateFightObject, kFightObject);
}

int start_door_combat(Thing& creature, Thing& door) {
  return start_thing_fight(creature, door, kStateFightDoor, kFightDoor);
}

int end_door_fight_when_hit(Thing& creature) {
  if (creature.thing_class != kThingCreature) {
    report(__LINE__, "Thing is not a creature");
    return 0;
  }
  const Person* p = person_of(creature);
  // A creature already fleeing, or walking with flight pending, is left to it. The result is 1
  // whether or not a fight was ended.
  if (p && (p->combat_flags & kFightDoor) && state_of_interest(creature) != kStateFlee)
    initialise_creature_state(creature);
  return 1;
}

// Looks again at whom and how to fight. It gives 1 when the creature was engaged anew or no enemy
// was found, and 0 when the caller should carry on.
int process_creature_fight(Thing& creature) {
  Person& p = person(creature);
  Thing* enemy = nullptr;
  const int type = find_best_enemy(creature, enemy);
  if (!enemy) return 1;
  Thing* current = thing_get(fight_target(p));
  // Leaving must come before engaging, as the add functions refuse a creature whose combat flags
  // are set.
  if (enemy != current) {
    leave_fight(creature);
    creature_engage_enemy(creature, *enemy, type);
    return 1;
  }
  if (!attack_type_still_suits(creature, type)) {
    leave_fight(creature);
    creature_engage_enemy(creature, *enemy, type);
    return 1;
  }
  // Only a waiting creature goes further; one that holds a slot keeps it.
  if (fight_mode(p) != 1) return 0;
  if (creature_fight_type_allowed(creature, *enemy, type)) {
    remove_waiting_fighter(creature);
    creature_engage_enemy(creature, *enemy, type);
    return 1;
  }
  displace_weakest_attacker(creature, *enemy, type);
  return 0;
}

// Lets a waiting creature take the place of the attacker worth least against this enemy, if that
// one scores below the newcomer. With 900 for the newcomer and attackers at 1000 and 1300, the
// second wanting to flee, 1300 - 512 = 788 is lowest and that one goes.
void displace_weakest_attacker(Thing& creature, Thing& enemy, int type) {
  const Person* e = person_of(enemy);
  if (!e) return;
  const int32_t own = score_enemy(creature, enemy, type, get_combat_distance(creature, enemy));
  uint16_t slots[kMaxAttackers];
  std::memcpy(slots, type == 2 ? e->ranged_attackers : e->melee_attackers, sizeof slots);
  Thing* weakest = nullptr;
  int32_t lowest = own;
  bool any = false;
  for (uint16_t index : slots) {
    Thing* attacker = thing_get(index);
    const Person* ap = attacker ? person_of(*attacker) : nullptr;
    if (!ap) continue;
    any = true;
    int32_t score = score_enemy(*attacker, enemy, attack_type(*ap), get_combat_distance(*attacker, enemy));
    if (creature_wants_to_flee(*attacker, enemy)) score -= 512;
    // Strictly lower, so an attacker that equals the newcomer keeps its slot, and of two equally
    // weak ones the first goes.
    if (score < lowest) {
      lowest = score;
      weakest = attacker;
    }
  }
  if (!any) report(__LINE__, type == 2 ? "NO RANGED ATTACKERS - SERIOUS" : "NO MELEE ATTACKERS - SERIOUS");
  if (!weakest) return;
  // The weakest is reset first because its slot has to be free by the time the newcomer asks for
  // one.
  initialise_creature_state(*weakest);
  remove_waiting_fighter(creature);
  creature_engage_enemy(creature, enemy, type);
}

int creature_in_combat_state(Thing& creature) {
  Person& p = person(creature);
  // Done before the flee check and the fighting, so that a stale slot does not count as an
  // attacker.
  mend_attacker_slots(creature);
  Thing* enemy = thing_get(fight_target(p));
  if (!enemy || !thing_is_valid_enemy(creature, *enemy)) {
    initialise_creature_state(creature);
    return 1;
  }
  if (creature_should_flee(creature, *enemy)) {
    // Unlike start_fleeing this looks up no new refuge: the position already stored is used, and
    // only the clock starts afresh.
    if (external_set_creature_state(creature, kStateFlee)) person(creature).flee_turn = game.game_turn;
    else report(__LINE__, "CANNOT GET IN FLEE");
    return 1;
  }
  const int mode = fight_mode(p);
  if (mode < 1 || mode > 3) {
    report(__LINE__, "NO VALID FIGHT STATE");
    initialise_creature_state(creature);
    return 1;
  }
  return kCreatureFight[mode](creature, *enemy);
}

int creature_in_combat_cleanup(Thing& creature) { return creature_remove_all_attackers(creature); }

int fight_object_state(Thing& creature) {
  Person& p = person(creature);
  if (!(p.combat_flags & kFightObject)) {
    report(__LINE__, "NOT IN OBJECT COMBAT BUT SHOULD BE");
    initialise_creature_state(creature);
    return 1;
  }
  Thing* object = thing_get(fight_target(p));
  // The fight ends when the object is gone, no longer a valid enemy or destroyed. The reset leaves
  // the creature free to choose again.
  if (!object || !thing_is_valid_enemy(creature, *object) || object->state == kDestroyedObjectState) {
    initialise_creature_state(creature);
    return 1;
  }
  return fight_thing_in_mode(creature, *object, kStateFightObject);
}

int fight_object_cleanup(Thing& creature) {
  Person& p = person(creature);
  p.combat_flags = uint8_t(p.combat_flags & ~kFightObject);
  set_fight_target(p, 0);
  return 1;
}

int fight_door_state(Thing& creature) {
  Person& p = person(creature);
  if (!(p.combat_flags & kFightDoor)) {
    report(__LINE__, "NOT IN DOOR COMBAT BUT SHOULD BE");
    initialise_creature_state(creature);
    return 1;
  }
  Thing* door = thing_get(fight_target(p));
  if (!door || !thing_is_valid_enemy(creature, *door) || door->state == kOpenDoorState) {
    // Reveals the area around the creature before it is reset. The shift drops the low 8 bits of
    // the position: 5400 becomes 21.
    reveal_area_at_slab(creature, creature.pos.x >> 8, creature.pos.y >> 8);
    initialise_creature_state(creature);
    return 1;
  }
  return fight_thing_in_mode(creature, *door, kStateFightDoor);
}

int fight_door_cleanup(Thing& creature) {
  Person& p = person(creature);
  p.combat_flags = uint8_t(p.combat_flags & ~kFightDoor);
  set_fight_target(p, 0);
  return 1;
}

namespace {
void move_toward_refuge(Thing& creature, bool renew) {
  Person& p = person(creature);
  const Coord3d refuge = p.flee_position;
  // On -1 the creature's own place becomes the refuge, so the next turn takes the near branch of
  // flee_state and does not ask for the same path again.
  if (creature_move_to(creature, refuge, get_creature_speed(creature), 0, 0) == -1) p.flee_position = creature.pos;
  if (renew) p.flee_turn = game.game_turn;
}

void wander_near_refuge(Thing& creature) {
  // The pending state brings the creature back to fleeing after its step. If no step could be set
  // up, it is simply still in that state.
  if (setup_random_adjacent_move(creature)) creature.pending_state = kStateFlee;
}

bool needs_to_run(const Thing& creature, const Person& p) {
  if (has_attackers(p)) return true;
  // The fraction is in 256ths of full health: 128 with a maximum of 1000 gives 500, so a creature
  // at 499 keeps running and one at 500 does not.
  const int32_t recovery = combat_kind_values(creature.model).recovery_fraction * creature_max_health(creature) / 256;
  return creature.health < recovery;
}
}  // namespace

// Works in two zones around the refuge. Far off, a creature that is attacked or badly hurt runs
// and restarts its clock each time, so it cannot time out there. Near the refuge it wanders until
// the time is up or an enemy comes close.
int flee_state(Thing& creature) {
  Person& p = person(creature);
  // Signed 64-bit arithmetic keeps the difference negative, not huge, should the stored turn lie
  // ahead of the game turn.
  const int64_t elapsed = int64_t(game.game_turn) - int64_t(p.flee_turn);
  const int32_t d = chebyshev_distance_2d(creature.pos, p.flee_position);
  const int32_t duration = game_rules::flee_duration() & 0xFFFF;
  if (d < 1536) {
    // For the first eight turns after the clock was last set the creature ignores enemies. Later
    // one within 2304 makes it turn and fight to the death, as it has nowhere further to run.
    if (elapsed > 8) {
      Thing* enemy = nullptr;
      const int type = combat_find_enemy(creature, enemy, 2304);
      if (enemy) {
        creature_add_till_death_fight(creature, *enemy, type);
        return 1;
      }
    }
    if (elapsed > duration) initialise_creature_state(creature);
    else wander_near_refuge(creature);
    return 1;
  }
  if (needs_to_run(creature, p)) {
    move_toward_refuge(creature, true);
  } else if (elapsed > duration) {
    initialise_creature_state(creature);
  } else if (elapsed > std::max<int32_t>(duration / 4, 50)) {
    wander_near_refuge(creature);
  } else {
    move_toward_refuge(creature, false);
  }
  return 1;
}

// Must run before any creature enters these states. Flight has no cleanup because it takes no
// slot, flag or target.
void register_combat_states() {
  register_creature_state(kStateInCombat, creature_in_combat_state, creature_in_combat_cleanup, nullptr, nullptr);
  register_creature_state(kStateFightObject, fight_object_state, fight_object_cleanup, nullptr, nullptr);
  register_creature_state(kStateFightDoor, fight_door_state, fight_door_cleanup, nullptr, nullptr);
  register_creature_state(kStateFlee, flee_state, nullptr, nullptr, nullptr);
}
