// The prison's states and rules.
#include "rooms/prison.h"

#include "core/model_tables.h"

#include <vector>

#include "creatures/combat_choice.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/imp_predicates.h"
#include "creatures/instances.h"
#include "creatures/moodneed.h"
#include "creatures/possession_and_hand.h"
#include "creatures/reaction_states.h"
#include "creatures/spells.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/line_of_sight.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "PRISON";
constexpr int kTendInstance = 7;

uint32_t now() { return game.game_turn; }

// The skeleton is created first, while the prisoner's position, experience level and model can
// still be read, and the prisoner is killed afterwards even when creation failed. The -1 travels
// back through prison_rules, where any non-zero result tells prison_state to leave the prisoner
// alone for this turn.
int raise_skeleton(Thing& prisoner, const Room& prison) {
  if (player_is_local(prison.owner)) play_announcer_message(55, 0, 1);
  Thing* skeleton = create_creature(prisoner.pos, kSkeletonKind, prison.owner);
  if (skeleton == nullptr) {
    room_kind_report(kModule, __LINE__, "COULDN'T CREATE SKELETON IN PRISON");
  } else {
    const Person* p = person_of(prisoner);
    set_creature_level(*skeleton, p ? p->experience_level : 0);
    initialise_creature_state(*skeleton);
  }
  if (blood_shown_for(prisoner.model)) create_effects_in_thing_volume(prisoner, 10);
  // Without never_imprison the death could be turned into another capture. With no_remains the
  // skeleton takes the place of a corpse.
  kill_creature(prisoner, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  if (skeleton != nullptr) add_dungeon_statistic(prison.owner, kStatSkeletons, 1);
  return -1;
}

// The slab walk ends at the first slab that has a neighbour owned by the player, because the
// callback returns false from then on.
bool prison_touches_land_of(const Room& prison, int player) {
  bool touches = false;
  for_each_room_slab(prison, [&](uint32_t slab) {
    if (slab_has_owned_neighbour(player, slab_number_x(slab), slab_number_y(slab))) touches = true;
    return !touches;
  });
  return touches;
}

// A chicken on the cell; a possessed one counts only when `possessed_too`.
Thing* chicken_on_cell(int cx, int cy, bool possessed_too = false) {
  Thing* found = nullptr;
  for_each_thing_on_cell(cx, cy, [&](Thing& t) {
    if (t.thing_class == kThingObject && t.model == kModelFood && (possessed_too || !creature_is_player_controlled(t))) {
      found = &t;
      return false;
    }
    return true;
  });
  return found;
}

bool has_hold_spell(const Thing& t) {
  const Person* p = person_of(t);
  return p != nullptr && (p->hold_flags & kHoldFrozen);
}

// Picks whom a keeper should visit in its nearest occupied prison. A prisoner without the hold
// effect comes first, the last one met if there are several; otherwise the one whose effect runs
// out soonest. With 40, 15 and 0 turns left, the one with 15 is chosen, since 0 is passed over.
Thing* tend_target(Thing& creature) {
  if (creature.owner == game.player_numbers.neutral_player_number) return nullptr;
  Room* prison = find_nearest_room_with_used_capacity(creature, creature.owner, kRoomPrison, 0, 1);
  if (prison == nullptr) return nullptr;
  Thing* unheld = nullptr;
  Thing* least = nullptr;
  int least_left = 0;
  for_each_room_creature(*prison, [&](Thing& t) {
    if (!has_hold_spell(t)) unheld = &t;
    else {
      const int left = get_spell_duration_left(t, 3);
      if (left > 0 && (least == nullptr || left < least_left)) {
        least = &t;
        least_left = left;
      }
    }
    return true;
  });
  return unheld != nullptr ? unheld : least;
}

}  // namespace

// Returns 1 when the prisoner ate or has set out for a chicken, and 0 when nothing changed. Kinds
// with a hunger value of 0 don't eat. A chicken on the prisoner's own cell is taken on any call,
// while the search for a distant one is rationed further down.
int prison_feed(Thing& prisoner, Room& prison) {
  if (kind_hunger_value(prisoner.model) == 0) return 0;
  Person* p = person_of(prisoner);
  if (p == nullptr) return 0;
  if (Thing* chicken = chicken_on_cell(cell_x(prisoner), cell_y(prisoner))) {
    thing_play_sample(prisoner, 112 + int(game_random(3)), 100, 0, 3, 0, 2, 256);
    // A prisoner may reach the chicken while still walking, so it is put back in the prison state
    // before the eating instance starts.
    if (prisoner.state != kStateInPrison) internal_set_creature_state(prisoner, kStateInPrison);
    set_creature_instance(prisoner, kInstanceEat, 0, nullptr);
    delete_thing(*chicken);
    add_dungeon_statistic(prison.owner, kStatEaten, 1);
    return 1;
  }
  // Adding the index spreads the searches over 64 turns: prisoner 5 looks on turn 59, prisoner 6
  // on turn 58.
  if (((game.game_turn + prisoner.index) & 63) != 0) return 0;
  const Coord3d target = prisoner.pos;
  // A chicken already at the walk's end, possessed or not, is what the prisoner is after.
  if (chicken_on_cell(p->move_target.x >> 8, p->move_target.y >> 8, true) != nullptr) return 0;
  Thing* chicken = find_random_thing_spot_in_room(kThingObject, kModelFood, &prison);
  if (chicken == nullptr || creature_is_player_controlled(*chicken)) return 0;
  // A straight line that leaves the room is refused, so going for food can't lead the prisoner out
  // of its prison.
  if (!line_stays_in_room(target, chicken->pos, &prison)) return 0;
  if (!setup_person_move_to_cell(prisoner, cell_x(*chicken), cell_y(*chicken), 0)) return 0;
  // The walk replaces the current state, and the pending state brings the prisoner back here at
  // its end. The chicken is frozen last, so a refused walk leaves it as it was.
  prisoner.pending_state = kStateInPrison;
  freeze_food(*chicken);
  return 1;
}

// Returns 0 when the prisoner may carry on with its normal turn. Any other value means its state
// was changed, a meal began or it died, so the caller must not go on to give it sulking or walking
// orders.
int prison_rules(Thing& prisoner) {
  Person* p = person_of(prisoner);
  Room* prison = p ? room_get(p->work_room) : nullptr;
  if (p == nullptr || !is_used_record_with_id(prison, kRoomPrison)) {
    to_default_state(prisoner);
    return 1;
  }
  creature_need_timer_step(prisoner);
  if (prisoner.health < 0 && kind_skeleton(prisoner.model)) {
    // A chance of 1 or less raises the skeleton without a roll; a larger one needs a roll of 0.
    // After a failed roll the rules below still apply.
    const int32_t chance = game_rules::skeleton_chance();
    if (chance <= 1 || game_random(uint32_t(chance)) == 0) return raise_skeleton(prisoner, *prison);
  }
  if (p->current_instance == 0 && prison_feed(prisoner, *prison) == 1) return 1;
  // The escape test walks the room's slabs, so it runs once in 64 turns per prisoner. A creature
  // held in its own owner's prison is not released this way.
  if (((game.game_turn + prisoner.index) & 63) == 0 && prisoner.owner != prison->owner &&
      prison_touches_land_of(*prison, prisoner.owner)) {
    if (player_is_local(prison->owner)) play_announcer_message(57, 0, 1);
    to_default_state(prisoner);
    return 1;
  }
  return 0;
}

int prison_state_cleanup(Thing& prisoner) {
  set_held_flag(prisoner, false);
  return room_work_state_cleanup(prisoner);
}

// Being added to the room comes first, since the clocks, the held flag and the prison state belong
// to a registered prisoner. On failure the creature falls back to its default state, with the
// full-prison message if capacity was the reason.
int prison_enter_state(Thing& creature) {
  clear_target_room(creature);
  Person* p = person_of(creature);
  Room* prison = room_here_of_kind(creature, kRoomPrison);
  if (p != nullptr && prison != nullptr && add_creature_to_room(creature, *prison)) {
    kPrisonTurn.set(*p, now());
    kPrisonSoundTurn.set(*p, 0);
    set_held_flag(creature, true);
    internal_set_creature_state(creature, kStateInPrison);
    // The flags are copied before any removal, so ending the first effect can't disturb the test
    // for the second.
    const uint8_t flags = p->spell_flags;
    if (flags & kSpellHasted) remove_spell_effect_from_creature(creature, 11);
    if (flags & kSpellConcealed) remove_spell_effect_from_creature(creature, 9);
    if (creature.light != 0) {
      light_delete(creature.light);
      // Clearing the handle keeps the deleted light from being deleted a second time.
      creature.light = 0;
    }
    return 1;
  }
  if (prison != nullptr && prison->used_capacity >= prison->total_capacity) {
    if (player_is_local(prison->owner)) play_announcer_message(26, 0, 1);
    set_held_flag(creature, false);
  }
  return to_default_state(creature);
}

int prison_state(Thing& creature) {
  Person* p = person_of(creature);
  Room* prison = work_room_here(creature, kRoomPrison);
  if (p == nullptr || prison == nullptr) return to_default_state(creature);
  // The prisoner's own place is already counted here, so an exactly full prison is fine. With
  // capacity 9, a ninth prisoner stays, while prison_enter_state turns a newcomer away at 9.
  if (prison->used_capacity > prison->total_capacity) {
    if (player_is_local(prison->owner)) play_announcer_message(26, 0, 1);
    return to_default_state(creature);
  }
  if (prison_rules(creature) != 0) return 1;
  if (p->current_instance != 0) return 0;
  // The clock runs in rounds of 250 turns: walking between points up to 200, sulking from 201 to
  // 249, then a restart. Sounds must be 33 turns apart, so one sulk holds two at most, for example
  // at 201 and 234.
  const uint32_t d = now() - kPrisonTurn(*p);
  if (d > 200 && d < 250) {
    set_creature_instance(creature, kInstanceSulk, 0, nullptr);
    if (now() - kPrisonSoundTurn(*p) >= 33) {
      thing_play_creature_sound(creature, 4, 2, 0);
      kPrisonSoundTurn.set(*p, now());
    }
    return 0;
  }
  if (d >= 250) kPrisonTurn.set(*p, now());
  if (setup_move_to_room_work_point(creature, *prison)) {
    creature.pending_state = kStateInPrison;
    return 1;
  }
  return 0;
}

int prison_tend_state(Thing& creature) {
  const Person* p = person_of(creature);
  if (p == nullptr || p->current_instance != 0) return 0;
  // While the tending instance is recharging the keeper wanders to a neighbouring spot, and the
  // pending state returns it here afterwards.
  if (!creature_instance_has_reset(creature, kTendInstance)) {
    if (setup_random_adjacent_move(creature)) {
      creature.pending_state = kStateVisitPrisoners;
      return 1;
    }
    return 0;
  }
  Thing* target = tend_target(creature);
  if (target == nullptr) return to_default_state(creature);
  const int32_t distance = get_combat_distance(creature, *target);
  // Three bands decide the action: under 156 the keeper steps back, from 156 to 2048 with a clear
  // view it uses the instance on the target, and otherwise it walks closer and tries again on a
  // later turn.
  if (distance < 156) return combat_step_away(creature, *target, kStateVisitPrisoners, 0);
  if (distance <= 2048 && creature_can_see_within_range(creature, *target, distance)) {
    set_creature_instance(creature, kTendInstance, target->index, nullptr);
    return 1;
  }
  creature_move_to(creature, target->pos, get_creature_speed(creature), 0, 0);
  return 0;
}
