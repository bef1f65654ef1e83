// The scavenger room's points, targets, victims and fee.
#include "rooms/scavenger.h"

#include <cstdint>

#include "creatures/Anger.h"
#include "creatures/creature_states.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/possession_and_hand.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/doors.h"
#include "core/records/dungeon_record.h"
#include "rooms/generation.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_utilities.h"
#include "rooms/room_walk.h"
#include "rooms/room_workers.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MOVE.h"

namespace {

// Lets creatures working in a scavenger room win over creatures of their own kind from other
// players, or draw them from the pool. scavenge_state runs one scavenge_step at a time, which adds
// points to the dungeon's progress for that kind and spends them when they exceed a price.
// Progress, target and counts sit in the Dungeon, indexed by kind, so scavengers of one kind work
// together. A victim passes from the lured state to the transport state, which changes its owner,
// and then to the arrival state.
constexpr const char* kModule = "SCAVENGER";
constexpr int kLureSample = 156;

uint32_t now() { return game.game_turn; }
bool neutral(int player) { return player == game.player_numbers.neutral_player_number; }

// Progress and price are both in 1/256 units. With a value of 100 and two of the kind already
// gained, the price is 100 × 3 × 256 = 76800, so each gain makes the next one dearer.
int64_t price_of(const Dungeon& d, int kind, int level) {
  return scavenge_value(kind, level) * (int64_t(d.scavenged_of_kind[kind]) + 1) * 256;
}

// Sums are made in 64 bits and held at the int32_t limits, so a large progress stops at the top
// instead of turning negative.
int32_t saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// A creature on the move is judged by the state it is heading for, so one walking to a prison
// already counts. The range test relies on the prison and torture states being consecutive in the
// enum.
bool imprisoned_or_tortured(const Thing& c) {
  const int state = c.state == kStateMoveToPosition ? c.pending_state : c.state;
  return state >= kStateArriveAtPrison && state <= kStateBeingTortured;
}

bool controlled_by_its_player(const Thing& c) {
  const Player* pl = player_get(c.owner);
  return pl != nullptr && pl->controlled_thing == c.index;
}

// Picks the creature with the lowest scavenge value; on a tie the one earlier in the list stays.
// The limit on n ends the walk if the list loops.
Thing* choose_target(int player, int kind) {
  Thing* best = nullptr;
  int64_t best_value = 0;
  uint32_t index = uint32_t(game.thing_lists[kListCreatures].head);
  for (int n = 0; index != 0 && index < kThingSlots && n < kThingSlots; ++n) {
    Thing& t = game.things[index];
    // The link is read before the test, so that skipping a creature still moves the walk on.
    index = t.class_next;
    if (!creature_may_be_scavenged(t, player, kind)) continue;
    const Person* p = person_of(t);
    const int64_t value = scavenge_value(kind, p ? p->experience_level : 0);
    if (best == nullptr || value < best_value) {
      best = &t;
      best_value = value;
    }
  }
  return best;
}

// Asked again at each step, since the target may have died, changed owner or begun to pray since
// the last one. The null and in-use tests must come first.
bool target_still_holds(const Thing* t, int player, int kind) {
  return t != nullptr && (t->flags & kThingInUse) && t->owner != player && !players_are_mutual_allies(t->owner, player) &&
         creature_may_be_scavenged(*t, player, kind);
}

// A creature that has already gone on to another state is left alone, so its new activity is not
// cut short.
void release_lured(Thing* previous) {
  if (previous != nullptr && previous->state == kStateLuredByScavenger) initialise_creature_state(*previous);
}

void act_on_target(Thing& s, Dungeon& d, Thing& target, int64_t points) {
  const int k = s.model & 31;
  const int q = target.owner;
  // Holds the number that acted before this one in the same turn. The stored count stops at 255,
  // as one more would wrap it to 0.
  const uint8_t acted = d.scavengers_acted_of_kind[k];
  if (acted < 255) d.scavengers_acted_of_kind[k] = uint8_t(acted + 1);
  const Dungeon* dq = dungeon_get(q);
  const int praying = dq ? dq->praying_of_kind[k] : 0;
  // Each praying creature of the kind holds off two scavengers a turn. With three praying, those
  // finding a count of 0 to 5 achieve nothing and the seventh gets through. Neutral creatures have
  // no such protection.
  if (!neutral(q) && acted < 2 * praying) return;
  if (d.scavenge_target[k] == target.index) {
    d.scavenge_progress[k] = saturate(int64_t(d.scavenge_progress[k]) + points);
  } else {
    // A new target starts from this step's points alone, so what was gathered on the old one is
    // lost. The old target must be released before its index is overwritten.
    d.scavenge_progress[k] = saturate(points);
    release_lured(thing_get(d.scavenge_target[k]));
    d.scavenge_target[k] = target.index;
    if (player_is_local(q)) play_announcer_message(61, 500, 1);
    create_event(target.pos.x, target.pos.y, 10, q, target.index);
  }
  if (!neutral(q) && target.state != kStateLuredByScavenger) external_set_creature_state(target, kStateLuredByScavenger);
  const Person* tp = person_of(target);
  // The price must be fixed before scavenge_creature runs, because that raises scavenged_of_kind
  // and with it the next price.
  const int64_t price = price_of(d, k, tp ? tp->experience_level : 0);
  // Progress must exceed the price, not just equal it. If the transfer fails nothing is taken off
  // and the next step can try again; if it succeeds the surplus carries over.
  if (d.scavenge_progress[k] > price && scavenge_creature(target, s))
    d.scavenge_progress[k] = saturate(int64_t(d.scavenge_progress[k]) - price);
}

// False when there is nothing to draw: the pool holds none of the kind or the dungeon is
// at its creature limit. That step ends before its fee.
bool draw_from_pool(Thing& s, Dungeon& d, int64_t points) {
  const int k = s.model & 31;
  if (game.creature_pool.count[k] == 0 || d.creature_count >= d.max_creatures) {
    if (kind_scavenge_counts_miss(k)) d.scavenge_misses_this_turn += 1;
    return false;
  }
  // The pool shares the progress value used for targets, so points gathered here count on until a
  // new target resets them.
  d.scavenge_progress[k] = saturate(int64_t(d.scavenge_progress[k]) + points);
  const Person* sp = person_of(s);
  // A pool creature has no level to go by, so the scavenger's own level sets the price.
  const int64_t price = price_of(d, k, sp ? sp->experience_level : 0);
  if (d.scavenge_progress[k] > price && scavenge_from_pool(s))
    d.scavenge_progress[k] = saturate(int64_t(d.scavenge_progress[k]) - price);
  return true;
}

Room* own_scavenger_room_here(const Thing& s) { return own_room_here(s, kRoomScavenger); }

}  // namespace

// Each level adds 35 percent of the base value. A value of 200 at level 2 gives 200 + 140 = 340.
// Multiplying before dividing keeps small values from losing the bonus early.
int64_t scavenge_value(int kind, int level) {
  const int64_t v = kind_scavenge_value(kind);
  return v + v * level * 35 / 100;
}

bool creature_may_be_scavenged(const Thing& c, int player, int kind) {
  const Person* p = person_of(c);
  if (p == nullptr || c.thing_class != kThingCreature || c.model != kind || c.owner == player) return false;
  if ((c.flags & kThingInLimbo) || (c.move_flags & kMoveCarriedOff) || creature_is_player_controlled(c)) return false;
  if ((neutral(c.owner) || c.owner == game.player_numbers.hero_player_number) && controlled_by_its_player(c)) return false;
  if (imprisoned_or_tortured(c)) return false;
  // Prayer protects for the full span: with a timer of 900 and a protection of 100, the creature
  // is still out of reach on turn 1000 and open from turn 1001.
  return now() - p->temple_timer > uint32_t(game_rules::prayer_protection());
}

// Returns 0 when a step ran, whether or not it reached the fee. In the other cases the scavenger
// is sent to its default state and that call's result is passed on.
int scavenge_step(Thing& s) {
  Person* sp = person_of(s);
  Room* room = sp ? room_get(sp->work_room) : nullptr;
  Dungeon* d = dungeon_get(s.owner);
  if (sp == nullptr || d == nullptr || !is_used_record_with_id(room, kRoomScavenger)) return to_default_state(s);
  if (!dungeon_can_pay_scavenging(s)) {
    if (player_is_local(s.owner)) play_announcer_message(88, 500, 1);
    return to_default_state(s);
  }
  // The first scavenger of a turn clears the counts for all kinds. Without this the prayer test
  // would go on counting scavengers from earlier turns.
  if (uint32_t(d->scavenger_stamp_turn) != now()) {
    for (uint8_t& acted : d->scavengers_acted_of_kind) acted = 0;
    d->scavenger_stamp_turn = int32_t(now());
  }
  const int k = s.model & 31;
  // Level 1 with a skill of 2 gives 2 × 2 × 256 = 1024 before scaling. The efficiency is a
  // fraction of 256, so 128 halves the result.
  const int64_t points =
      int64_t(scale_creature_value(s, (sp->experience_level + 1) * kind_scavenge_skill(k) * 256)) * room->efficiency / 256;
  Thing* target = thing_get(d->scavenge_target[k]);
  if (!target_still_holds(target, s.owner, k)) target = choose_target(s.owner, k);
  if (target != nullptr) act_on_target(s, *d, *target, points);
  else if (!draw_from_pool(s, *d, points)) return 0;
  uint32_t counter = kFeeCounter(*sp);
  pay_room_fee(s, counter, game_rules::scavenge_fee_interval(), kind_scavenge_fee(k));
  kFeeCounter.set(*sp, counter);
  return 0;
}

int scavenge_creature(Thing& victim, Thing& scavenger) {
  Room* room = own_scavenger_room_here(scavenger);
  if (room == nullptr) {
    room_kind_report(kModule, __LINE__, "SCAVENEGER NOT ON SCAVENGER ROOM");
    return 0;
  }
  Coord3d point{};
  // The point is looked for before any count changes, so a room without a free cell costs nothing.
  if (!find_random_point_in_room_for_creature(victim, room, &point)) {
    room_kind_report(kModule, __LINE__, "COULD NOT FIND VALID POSITION FOR THING");
    return 0;
  }
  Dungeon* d = dungeon_get(scavenger.owner);
  if (d != nullptr) {
    ++d->creatures_scavenged_gained;
    ++d->scavenged_of_kind[victim.model & 31];
  }
  if (!neutral(victim.owner))
    if (Dungeon* dv = dungeon_get(victim.owner)) ++dv->creatures_scavenged_lost;
  if (!external_set_creature_state(victim, kStateBeingScavenged)) return 0;
  if (Person* vp = person_of(victim)) {
    // scavenged_transport_state shows its effect at 8 and moves the victim on its eighth call.
    // Only the cell of the point is kept, as the exact place is looked for again at the end.
    kTransportCountdown.set(*vp, 8);
    kTransportNewOwner.set(*vp, uint32_t(scavenger.owner));
    kTransportCellX.set(*vp, point.x >> 8);
    kTransportCellY.set(*vp, point.y >> 8);
  }
  return 1;
}

int scavenge_from_pool(Thing& scavenger) {
  Room* room = own_scavenger_room_here(scavenger);
  const int k = scavenger.model;
  if (room == nullptr) {
    room_kind_report(kModule, __LINE__, "SCAVENEGER NOT ON SCAVENGER ROOM");
    return 0;
  }
  if (game.creature_pool.count[k & 31] == 0) {
    room_kind_report(kModule, __LINE__, "CREATURE NOT IN POOL");
    return 0;
  }
  Coord3d point{};
  if (!find_random_point_in_room_for_creature(scavenger, room, &point)) {
    room_kind_report(kModule, __LINE__, "COULD NOT FIND VALID POSITION");
    return 0;
  }
  // The creature is made before the pool is reduced, so a failed creation leaves the pool whole.
  // If the pool then cannot give one up, the new creature is deleted to keep the two in step.
  Thing* made = create_creature(point, k, scavenger.owner);
  if (made == nullptr) {
    room_kind_report(kModule, __LINE__, "COULD NOT CREATE CREATURE");
    return 0;
  }
  if (!remove_creature_from_pool(k)) {
    room_kind_report(kModule, __LINE__, "COULD REMOVE CREATURE FROM POOL");
    delete_thing(*made);
    return 0;
  }
  if (Dungeon* d = dungeon_get(scavenger.owner)) ++d->creatures_scavenged_gained;
  if (Person* mp = person_of(*made)) kTransportOldOwner.set(*mp, uint32_t(scavenger.owner));
  internal_set_creature_state(*made, kStateScavengeConverted);
  // scavenged_arrival_state chooses its effect by this field. A pool creature had no owner before,
  // so the scavenger's is used.
  if (Person* mp = person_of(*made)) kTransportOldOwner.set(*mp, uint32_t(scavenger.owner));
  return 1;
}

// ---- states ----

int scavenge_start_state(Thing& creature) {
  Person* p = person_of(creature);
  Room* room = own_scavenger_room_here(creature);
  if (p != nullptr && room != nullptr) {
    // Payment is tested before the creature joins the room, so one that cannot be paid for never
    // takes up a place.
    if (!dungeon_can_pay_scavenging(creature)) {
      if (player_is_local(creature.owner)) play_announcer_message(88, 500, 1);
    } else if (add_creature_to_room(creature, *room)) {
      internal_set_creature_state(creature, kStateScavenge);
      kFeeCounter.set(*p, 0);
      return 1;
    }
  }
  return to_default_state(creature);
}

int scavenge_state(Thing& creature) {
  Room* room = own_work_room_here(creature, kRoomScavenger);
  if (room == nullptr) {
    // The creature may have left the room or the room may be gone, so its place in the list is
    // given up before it turns to something else.
    remove_creature_from_room(creature);
    return to_default_state(creature);
  }
  if (scavenge_step(creature) != 0) return 1;
  // The state is tested again because the step may have changed it. The pending state brings the
  // creature back to scavenging after its short walk.
  if (creature.state == kStateScavenge && setup_move_to_room_work_point(creature, *room)) {
    creature.pending_state = kStateScavenge;
    return 1;
  }
  return 0;
}

int scavenge_lured_state(Thing& creature) {
  const Dungeon* d = dungeon_get(creature.owner);
  if (d == nullptr || d->creature_count == 0) return 0;
  // r runs from 0 to creature_count - 1 and is the number of links to follow, so 0 picks the head.
  // A list shorter than the count ends in null and no walk is set.
  const uint32_t r = game_random(d->creature_count);
  Thing* t = thing_get(d->creature_list);
  for (uint32_t i = 0; t != nullptr && i < r && i < uint32_t(kMaxCreatureWalk); ++i) {
    const Person* p = person_of(*t);
    t = p ? thing_get(p->owner_list_next) : nullptr;
  }
  if (t == nullptr) return 0;
  const int walking = setup_person_move_to_coord(creature, t->pos, 0);
  if (walking) creature.pending_state = kStateLuredByScavenger;
  // The lure is heard whether or not a walk could be set.
  if (!thing_sample_playing(creature, kLureSample)) thing_play_sample(creature, kLureSample, 100, 0, 3, 0, 2, 256);
  return walking ? 1 : 0;
}

int scavenged_transport_state(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr) return 0;
  const uint32_t countdown = kTransportCountdown(*p);
  const int new_owner = int(kTransportNewOwner(*p));
  if (countdown == 8) create_effect(creature.pos, uint16_t(owner_change_effect(new_owner)), uint16_t(new_owner));
  if (countdown > 0) kTransportCountdown.set(*p, countdown - 1);
  // Countdowns 8 to 2 end here; the call that finds 1, or 0, goes on to the move.
  if (countdown > 1) return 0;
  const int cx = int(kTransportCellX(*p)), cy = int(kTransportCellY(*p));
  Room* room = room_at_cell(cx, cy);
  Coord3d point{};
  // The room may have been sold, lost or rebuilt during the countdown, so it is looked up afresh
  // from the cell. If it no longer serves, the victim dies and -1 is returned.
  if (room == nullptr || room->kind != kRoomScavenger || !find_random_point_in_room_for_creature(creature, room, &point)) {
    room_kind_report(kModule, __LINE__, "Scavenged room disappeared or no valid position???");
    kill_creature(creature, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
    return -1;
  }
  // Must be read before change_creature_owner, since the message below and the arrival effect both
  // concern the player who lost the creature.
  const int old_owner = creature.owner;
  move_thing_in_map(creature, point);
  set_creature_anger_all(creature, 0);
  if (Dungeon* d = dungeon_get(new_owner)) ++d->creatures_scavenged_gained;
  if (player_is_local(old_owner)) play_announcer_message(62, 0, 1);
  change_creature_owner(creature, new_owner);
  internal_set_creature_state(creature, kStateScavengeConverted);
  if (Person* np = person_of(creature)) kTransportOldOwner.set(*np, uint32_t(old_owner));
  return 1;
}

int scavenged_arrival_state(Thing& creature) {
  const Person* p = person_of(creature);
  // Without a person record the present owner stands in, so the effect still has a player to go
  // by.
  const int old_owner = p ? int(kTransportOldOwner(*p)) : creature.owner;
  create_effect(creature.pos, uint16_t(owner_change_effect(old_owner)), uint16_t(old_owner));
  return to_default_state(creature);
}
