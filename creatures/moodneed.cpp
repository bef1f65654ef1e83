// A Gaoler's creature each turn: hunger ages, and the first need that calls (sleep when
// badly hurt, pay, food, anger, sleep to heal) takes over; then the sleep states.
#include "creatures/moodneed.h"

#include <algorithm>

#include "creatures/Anger.h"
#include "creatures/angtool.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/fight_record.h"
#include "core/game_rules.h"
#include "creatures/Evil.h"
#include "creatures/life_helpers.h"
#include "core/records/person.h"
#include "creatures/turning_and_sight.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/training.h"
#include "sound/announcer.h"

namespace {

using creature_life::turn;
using creature_life::turns_since_above;

// Report tag for this file; the line number passed beside it tells the reports apart.
constexpr const char* kModule = "moodneed";
constexpr uint8_t kFlying = kPhysNoGravity;
constexpr int kSleepStatistic = 4747;

// The state the creature is in, or the one it moves on to while walking.
int state_or_pending(const Thing& c) {
  return creature_state_info(c.state).state_type == 6 ? c.pending_state : c.state;
}
// Matches the current or the pending state, so a creature still walking towards a need's goal
// counts as already serving it and is not sent off again.
bool in_states(const Thing& c, std::initializer_list<int> states) {
  for (int s : states)
    if (c.state == s || c.pending_state == s) return true;
  return false;
}

bool owner_is_local(const Thing& c) { return c.owner == local_player_number; }

// Adds 35 percent of the base for each level, in whole numbers: base 20 at level 3 gives 20 + 2100
// / 100 = 41. Small bases lose the fraction, so base 1 at level 2 stays 1.
int32_t scaled_by_level(int32_t base, int level) { return base + base * level * 35 / 100; }

// Sleep for a need, below the health threshold given in 256ths of the maximum.
int need_sleep_below(Thing& c, const CreatureStats& stats, int32_t fraction) {
  Person* p = person_of(c);
  if (p == nullptr || stats.heal_threshold == 0 || stats.lair_size == 0) return 0;
  // The product comes before the division to keep precision. With a maximum of 1000 and a fraction
  // of 32 the limit is 125: health 125 needs no sleep, 124 does.
  if (c.health >= creature_max_health(c) * fraction / 256) return 0;
  // Already on the way to sleep, looking for a lair or asleep. Answering 1 keeps the later needs
  // from pulling the creature out of it.
  if (in_states(c, {kStateGoToLairToSleep, kStateArriveAtLairToSleep, kStateLookForLair, kStateMakeLair,
                    kStateGoToLairTotem, kStateArriveAtNewLair, kStateChangeLair}) ||
      c.state == kStateSleep)
    return 1;
  if (!creature_can_go_to_sleep(c)) return 0;
  // lair_choose_room is asked only when the creature has no lair room yet.
  if (turns_since_above(life_stamp(*p, kStampSleep), 128) && (p->lair_room != 0 || lair_choose_room(c) != nullptr)) {
    if (external_set_creature_state(c, kStateGoToLairToSleep)) return 1;
    set_life_stamp(*p, kStampSleep, turn());
    return 0;
  }
  add_creature_anger(c, stats.anger_no_lair, 3);
  set_life_stamp(*p, kStampSleep, turn());
  return 0;
}

// For callers that have already cleaned up the old state and then failed to start a move: the
// creature must not stay in a state whose cleanup has run, so it gets a fresh one. The line is the
// caller's, so the report points at the failed step.
void back_to_default(Thing& c, int line, const char* message) {
  report_error(kModule, line, message);
  initialise_creature_state(c);
}

// A room of the owner's kind that holds the creature's lair and stands under it.
Room* lair_room_under(const Thing& c) {
  const Person* p = person_of(c);
  Room* room = room_at_thing_position(c);
  // The person test comes first because the lines below read its lair fields.
  if (p == nullptr || room == nullptr || room->kind != kRoomLair || room->owner != c.owner) return nullptr;
  // Another lair room of the same owner is not enough: it must be the recorded one, with its totem
  // still there. A slapped creature fails too, which makes both sleep states give up on their next
  // turn.
  if (room->index != p->lair_room || thing_get(p->lair_totem) == nullptr || p->slap_haste_turns != 0) return nullptr;
  return creature_in_own_lair(c) ? room : nullptr;
}

void sleep_gains_experience(Thing& c, const CreatureStats& stats, const Room& lair) {
  const Person* p = person_of(c);
  const Dungeon* d = dungeon_get(c.owner);
  // The model test guards the index into max_level_of_kind on the next line.
  if (stats.sleep_experience_slab == 0 || d == nullptr || c.model >= 32) return;
  if (p->experience_level >= d->max_level_of_kind[c.model]) return;
  // From level 9 on, experience is of use only to a kind that can grow up into another.
  if (p->experience_level >= 9 && stats.grow_up_kind == 0) return;
  if (!room_borders_slab_kind(lair, stats.sleep_experience_slab)) return;
  // The person needs no null test here, since sleep_state checks it before calling.
  person_of(c)->experience += stats.sleep_experience;
  creature_check_level_up(c);
}

}  // namespace

// Returns 1 while the creature is hungry, that is once the counter has passed the kind's hunger
// rate. A rate of 0 means the kind never hungers.
int creature_need_timer_step(Thing& c) {
  Person* p = person_of(c);
  const int32_t rate = creature_stats_of(c.model).hunger_rate;
  if (p == nullptr || rate == 0 || (p->hold_flags & kHoldHungerStopped)) return 0;
  // Counting in unsigned arithmetic avoids signed overflow if the counter ever reaches its
  // maximum.
  p->hunger_counter = int32_t(uint32_t(p->hunger_counter) + 1);
  if (p->hunger_counter <= rate) return 0;
  const int32_t interval = game_rules::hunger_health_interval();
  // Adding the thing index spreads the losses over different turns: with an interval of 10,
  // creature 3 loses health on turns 7, 17 and 27. The zero test protects the modulo.
  if (interval != 0 && (turn() + c.index) % uint32_t(interval) == 0)
    creature_reduce_health(c, game_rules::hunger_health_loss());
  return 1;
}

// A slapped creature, or one flagged kCreatureNoAnger, is refused before the state rules are
// asked. Having a lair is not tested here; need_sleep_below sees to that.
int creature_can_go_to_sleep(const Thing& c) {
  const Person* p = person_of(c);
  return p != nullptr && p->slap_haste_turns == 0 && !(p->creature_flags & kCreatureNoAnger) &&
         can_change_creature_state(c, c.state, kStateGoToLairToSleep);
}

// 32 of 256 is an eighth of maximum health. The same routine runs last in the need chain with the
// kind's own threshold, so milder wounds wait behind pay, food and anger.
int need_sleep_critical(Thing& c, const CreatureStats& stats) { return need_sleep_below(c, stats, 32); }
int need_sleep_to_heal(Thing& c, const CreatureStats& stats) { return need_sleep_below(c, stats, stats.heal_threshold); }

// Tries a treasury in three ways, each less demanding of the search than giving up: the pay state,
// a room job, then a plain walk into a treasury if the owner has gold. Returns 1 when the creature
// is on its way.
int need_pay(Thing& c, const CreatureStats& stats) {
  Person* p = person_of(c);
  if (p == nullptr || stats.pay == 0 || p->owed_pay == 0) return 0;
  if (c.state == kStateGoToTreasuryForPay || c.pending_state == kStateTakePay) return 1;
  if (!can_change_creature_state(c, c.state, kStateGoToTreasuryForPay)) return 0;
  if (find_nearest_room_with_used_capacity(c, c.owner, kRoomTreasure, 0, 1) != nullptr) {
    if (!external_set_creature_state(c, kStateGoToTreasuryForPay)) return 0;
    add_creature_anger(c, stats.anger_going_to_pay, 1);
    return 1;
  }
  if (Room* room = find_nearest_room_with_used_capacity(c, c.owner, kRoomTreasure, 1, 1)) {
    // The old state is cleaned up before the move is tried, so a failure cannot simply return and
    // goes through back_to_default.
    cleanup_creature_state(c);
    if (creature_goto_room_job(c, *room)) return 1;
    back_to_default(c, __LINE__, "Shit, could not get to treasure room door and I've cleaned up my old state");
    return 0;
  }
  const Dungeon* d = dungeon_get(c.owner);
  Room* any = find_nearest_room_of_kind(c, c.owner, kRoomTreasure, 0);
  if (d != nullptr && d->total_gold >= 1 && any != nullptr) {
    cleanup_creature_state(c);
    if (setup_move_into_room(c, *any, 0)) {
      c.pending_state = kStateTakePay;
      p->job_room = any->index;
      return 1;
    }
    back_to_default(c, __LINE__, "Shit, could not get to treasure room and I've cleaned up my old state");
    return 0;
  }
  // No treasury can serve the creature, so one owed pay is dropped in exchange for anger. The
  // early return on 0 keeps this from going below zero.
  --p->owed_pay;
  add_creature_anger(c, stats.anger_unpaid, 1);
  return 0;
}

int need_food(Thing& c, const CreatureStats& stats) {
  Person* p = person_of(c);
  // The same threshold as in creature_need_timer_step: a counter equal to the rate is not hungry
  // yet.
  if (p == nullptr || stats.hunger_rate == 0 || p->hunger_counter <= stats.hunger_rate) return 0;
  if (in_states(c, {kStateGoToGardenToEat, kStateEatInGarden}) || c.state == kStateEating) return 1;
  if (!creature_is_hungry(c)) return 0;
  // Meals already eaten in advance pay for a visit: with 5 in advance and 3 per visit, 2 remain
  // and no trip is made.
  if (meals_in_advance(*p) >= stats.meals_per_visit) {
    set_meals_in_advance(*p, uint8_t(meals_in_advance(*p) - stats.meals_per_visit));
    set_life_stamp(*p, kStampHunger, turn());
    return 0;
  }
  if (count_player_rooms_of_kind(c.owner, kRoomHatchery) == 0) {
    if (owner_is_local(c)) play_announcer_message(41, 500, 0);
  } else if (turns_since_above(life_stamp(*p, kStampHunger), 128)) {
    Room* room = find_nearest_room_with_used_capacity(c, c.owner, kRoomHatchery, 0, 1);
    if (room == nullptr) {
      // Stamping here delays the next search until more than 128 turns have passed, and with it
      // the announcer message. The creature still tries a random hatchery, if there is one.
      set_life_stamp(*p, kStampHunger, turn());
      room = find_random_room_of_kind(c, c.owner, kRoomHatchery, 0);
      if (owner_is_local(c)) play_announcer_message(room != nullptr ? 22 : 34, 500, 0);
    }
    if (room != nullptr && external_set_creature_state(c, kStateGoToGardenToEat)) {
      // Only the meals not yet eaten in advance are wanted: 3 per visit with 1 in advance gives 2.
      // The earlier test returned when the advance covered a whole visit, so the fallback to 1 is
      // just a guard.
      int meals = int(stats.meals_per_visit) - meals_in_advance(*p);
      if (meals <= 0) {
        report_error(kModule, __LINE__, "This shouldn't happen");
        meals = 1;
      }
      p->meals_wanted = uint8_t(meals);
      set_meals_in_advance(*p, 0);
      return 1;
    }
    create_event(0, 0, 23, c.owner, 0);
  }
  // Reached with no hatchery, during the wait between searches and after a failed trip alike, so
  // anger grows on each such turn.
  add_creature_anger(c, stats.anger_hungry, 2);
  return 0;
}

namespace {
using NeedCheck = int (*)(Thing&, const CreatureStats&);
// The order is the priority. A check that returns nonzero ends the turn's chain; one that returns
// 0 may still have added anger, and the next check runs.
constexpr NeedCheck kNeedChecks[] = {need_sleep_critical, need_pay, need_food, angry_creature_turn, need_sleep_to_heal};
}  // namespace

void update_creature_needs(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr || c.owner == game.player_numbers.hero_player_number ||
      c.owner == game.player_numbers.neutral_player_number || c.model == kImpKind)
    return;
  // Uses the pending state during a walk, so a creature on its way into one of the states below is
  // left alone too. The range test relies on the numeric order of the state constants.
  const int state = state_or_pending(c);
  if (state >= kStateArriveAtPrison && state <= kStateBeingTortured) return;
  const CreatureStats& stats = creature_stats_of(c.model);
  // Must run before the checks, because need_food compares the counter it advances.
  creature_need_timer_step(c);
  for (auto check : kNeedChecks)
    if (check(c, stats)) break;
  if (stats.anger_training_complaint != 0 && creature_can_train(c) && !in_states(c, {kStateTrain})) {
    // Counts only turns on which the creature could train but does not; training pauses the count
    // without clearing it. The clamp keeps a negative interval from turning into a huge unsigned
    // one.
    if (++p->need_counter >= uint32_t(std::max<int>(stats.training_complaint_interval, 0))) {
      add_creature_anger(c, stats.anger_training_complaint, 4);
      p->need_counter = 0;
    }
  }
  const Thing* seen = thing_get(p->creature_seen[0]);
  if (seen != nullptr && seen->owner != c.owner && stats.raises_alert && turns_since_above(p->last_alert_turn, 200) &&
      external_set_creature_state(c, kStateAlertEnemySeen)) {
    // Timer and stamp are set only after the state change succeeds, so a refused alert is tried
    // again next turn.
    p->state_timer = 50;
    p->last_alert_turn = turn();
  }
}

// ---- the sleep states ----

int go_to_lair_to_sleep_state(Thing& c) {
  if (setup_move_to_lair(c)) {
    c.pending_state = kStateArriveAtLairToSleep;
    return 1;
  }
  // The move to the lair could not be set up, so the creature continues through the totem state
  // instead.
  internal_set_creature_state(c, kStateGoToLairTotem);
  return 1;
}

int arrive_at_lair_to_sleep_state(Thing& c) {
  Person* p = person_of(c);
  if (p == nullptr) return 0;
  p->job_room = 0;
  Room* lair = lair_room_under(c);
  if (lair == nullptr) {
    initialise_creature_state(c);
    return 1;
  }
  const Thing* totem = thing_get(p->lair_totem);
  // Turns a step per call and falls asleep only once no angle is left. Until then the state
  // repeats, placing the totem each turn.
  if (creature_turn_to_angle(c, totem->heading) == 0) {
    internal_set_creature_state(c, kStateSleep);
    // Minimum sleep: sleep_state counts this down by one per turn, so even a healthy creature
    // sleeps 200 turns unless it is disturbed.
    set_sleep_turns_left(*p, 200);
    // Takes away the no-gravity flag so a flyer comes down to rest; sleep_cleanup gives it back.
    c.physics_flags &= uint8_t(~kFlying);
  }
  lair_place_totem(c, *lair);
  return 1;
}

int sleep_state(Thing& c) {
  Person* p = person_of(c);
  Room* lair = lair_room_under(c);
  if (p == nullptr || lair == nullptr) {
    initialise_creature_state(c);
    return 1;
  }
  const CreatureStats& stats = creature_stats_of(c.model);
  c.physics_flags &= uint8_t(~kFlying);
  const int32_t interval = game_rules::sleep_heal_interval();
  if (interval != 0 && (c.index + turn()) % uint32_t(interval) == 0)
    creature_heal(c, scaled_by_level(stats.sleep_recovery, p->experience_level));
  // Clears the anger that need_sleep_below adds for a missing lair, which uses the same number 3.
  set_creature_anger(c, 0, 3);
  add_creature_anger(c, stats.anger_sleeping, 4);
  if (sleep_turns_left(*p) > 0) set_sleep_turns_left(*p, sleep_turns_left(*p) - 1);
  // The random draw happens only on one turn in 64 for each creature, because the first test
  // short-circuits it.
  if ((turn() + c.index) % 64 == 0 && game_random(100) < 5) add_dungeon_statistic(c.owner, kSleepStatistic, 1);
  sleep_gains_experience(c, stats, *lair);
  // Sleep goes on until both conditions are met: enough health and no turns left. With a maximum
  // of 1000 and a wake threshold of 200, the creature must reach 781.
  if (c.health < creature_max_health(c) * stats.wake_threshold / 256 || sleep_turns_left(*p) != 0) {
    lair_place_totem(c, *lair);
    return 1;
  }
  initialise_creature_state(c);
  return 1;
}

// Tests the kind rather than a saved flag, so walkers never gain the no-gravity flag on waking.
int sleep_cleanup(Thing& c) {
  if (creature_stats_of(c.model).flies) c.physics_flags |= kFlying;
  return 1;
}

// Only the sleep state needs a cleanup, since it is the one that runs with a flyer's no-gravity
// flag removed.
void register_need_states() {
  register_creature_state(kStateGoToLairToSleep, go_to_lair_to_sleep_state, nullptr, nullptr, nullptr);
  register_creature_state(kStateSleep, sleep_state, sleep_cleanup, nullptr, nullptr);
  register_creature_state(kStateArriveAtLairToSleep, arrive_at_lair_to_sleep_state, nullptr, nullptr, nullptr);
}
