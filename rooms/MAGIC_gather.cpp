// The powers that gather a Gaoler's creatures: call to arms, obey, hold audience and
// armageddon.
#include "rooms/MAGIC_gather.h"

#include "core/game_rules.h"
#include "core/model_tables.h"

#include <algorithm>
#include <cstring>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "core/local_player.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "core/records/creature_stats.h"
#include "core/STRUCTS.h"
#include "core/distance.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

// Runs four powers that act on many creatures at once. Call to arms keeps its start turn, level
// and cell in the dungeon record and its banner's index in the player record; casting sets them,
// process_call_to_arms charges for the call and draws creatures in as turns pass, and turning it
// off lets them go. Obey and hold audience likewise use a start turn in the dungeon, where 0 means
// off, while armageddon keeps one for the whole game. Who is taking part is told from a creature's
// current state and its answers-call flag.
constexpr const char* kModule = "MAGIC";
constexpr int kGatherState = 39;
constexpr int kGatherMoveState = 116;
constexpr int kLeavingState = 67;
constexpr int kAtHeartState = 52;
constexpr int kUnhappyState = 26;
constexpr int kNoRestartState = 139;
constexpr int kBannerRaise = 1, kBannerLower = 3, kBannerLowerToMove = 4;

bool on_map(const Thing& t) { return (t.flags & kThingInUse) && !(t.flags & kThingInLimbo); }

bool creature_answers_call(const Thing& creature) {
  const Person* p = person_of(creature);
  return p && (p->control_flags & kControlAnswersCall);
}

void set_creature_answers_call(Thing& creature, bool on) {
  if (Person* p = person_of(creature))
    p->control_flags = uint8_t(on ? p->control_flags | kControlAnswersCall : p->control_flags & ~kControlAnswersCall);
}

// Whether the creature can walk to the banner's map cell through its owner's doors.
bool route_to_banner_exists(Thing& creature, int x, int y) {
  return creature_has_path_to(creature, Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}, 0) != 0;
}

void set_banner_state(Thing* banner, int state) {
  if (banner == nullptr) return;
  banner->state = static_cast<uint8_t>(state);
  if (state == kBannerRaise) thing_play_sample(*banner, 83, 100, 0, 3, 0, 3, 256);
}

// The creatures of the dungeon's creature list; the next link is read first, so fn may
// take the creature off the list.
template <typename Fn>
void for_each_creature_of(const Dungeon& d, Fn fn) {
  Thing* t = thing_get(d.creature_list);
  // The step count is bounded by the number of thing slots, so a list that loops back on itself
  // still ends. A thing without a person record has no next link and is the last one visited.
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    const Person* person = person_of(*t);
    Thing* next = person ? thing_get(person->owner_list_next) : nullptr;
    fn(*t);
    t = next;
  }
}

// The pending state is written after the move is set up, so that gathering is what follows the
// walk. The flag marks the creature as answering, which later lets it be redirected and exempts it
// from the range test.
void send_to_banner(Thing& creature, int x, int y) {
  setup_person_move_to_cell(creature, x, y, 0);
  creature.pending_state = kGatherState;
  set_creature_answers_call(creature, true);
}

// Sends an answering creature to the banner's new place, or restarts it.
void redirect_creature(Thing& creature, int x, int y) {
  const int state = creature_current_state(creature);
  // The two gather states come from the call itself, so a creature in them must follow the banner
  // even if they count as uninterruptible.
  if (!creature_state_interruptible(state) && state != kGatherState && state != kGatherMoveState) return;
  if (!route_to_banner_exists(creature, x, y)) {
    set_creature_answers_call(creature, false);
    initialise_creature_state(creature);
    return;
  }
  if (state == kGatherState || state == kGatherMoveState || external_set_creature_state(creature, kGatherState)) {
    send_to_banner(creature, x, y);
  } else {
    initialise_creature_state(creature);
  }
}

void effect_in_owner_colour(const Thing& creature) {
  if (creature.owner >= 0 && creature.owner < 4)
    create_effect(creature.pos, static_cast<uint16_t>(kOwnerColourEffect[creature.owner]), static_cast<uint16_t>(creature.owner));
}

}  // namespace

int cast_call_to_arms(int player, int x, int y, int level, int forced) {
  Dungeon* d = dungeon_get(player);
  Player* p = player_get(player);
  if (d == nullptr || p == nullptr || !can_cast_power_at(player, kPowerCallToArms, x, y, forced)) {
    if (is_local(player)) play_non_3d_sample(119);
    return 0;
  }
  Thing* banner = thing_get(p->banner_thing);
  const bool already_on = d->call_to_arms_start_turn != 0;
  // A new banner is made when the call is off and no banner thing is left. A banner still standing
  // from a call just turned off is reused through the other branch, as is the one of a running
  // call.
  if (!already_on && banner == nullptr) {
    Coord3d pos{static_cast<uint16_t>(x * 256 + 128), static_cast<uint16_t>(y * 256 + 128), 0};
    pos.z = static_cast<uint16_t>(get_floor_height(pos));
    banner = create_object(pos, kModelBanner, static_cast<uint16_t>(player), -1);
    if (banner == nullptr) {
      report_error(kModule, __LINE__, "CANNOT CREATE CALL TO ARMS");
      return 0;
    }
    // It stands where a thing of its own footprint is put down, as it does when moved.
    pos.z = static_cast<uint16_t>(get_thing_height_at(*banner, pos));
    move_thing_in_map(*banner, pos);
    p->banner_thing = banner->index;
    set_banner_state(banner, kBannerRaise);
  } else {
    set_banner_state(banner, kBannerLowerToMove);
    for_each_creature_of(*d, [&](Thing& c) {
      if (on_map(c) && creature_current_state(c) != kLeavingState && creature_answers_call(c)) redirect_creature(c, x, y);
    });
  }
  // Moving the call also restarts its clock, so both the payment period and the 16-turn sweep
  // count from this turn again.
  d->call_to_arms_start_turn = static_cast<int32_t>(game.game_turn);
  // Moved, the call keeps the level it was cast at: it is paid and reaches by that level.
  if (!already_on) d->call_to_arms_level = static_cast<uint8_t>(std::clamp(level, 0, kPowerMaxLevel));
  d->call_to_arms_x = static_cast<uint8_t>(x);
  d->call_to_arms_y = static_cast<uint8_t>(y);
  return 1;
}

void process_call_to_arms(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->call_to_arms_start_turn == 0) return;
  const int64_t elapsed = static_cast<int64_t>(game.game_turn) - d->call_to_arms_start_turn;
  const int x = d->call_to_arms_x, y = d->call_to_arms_y;
  // Elapsed turns 0, one period, two periods and so on are charged, unless the player owns the
  // slab under the banner. The money test stands last because it takes the money as it asks: moved
  // forward, it would charge on turns when nothing is due.
  if (elapsed % power_period_turns(kPowerCallToArms) == 0 && slab_owner(slab_at_cell(uint32_t(x), uint32_t(y))) != player &&
      take_money_from_dungeon(player, power_level_cost(kPowerCallToArms, d->call_to_arms_level), 1) < 0) {
    if (is_local(player)) play_announcer_message(kCannotPayMessage, 0, 0);
    turn_off_call_to_arms(player);
    return;
  }
  if (elapsed % 16 != 0) return;
  // Strength is in map cells and distances in 256ths of a cell: a strength of 10 reaches 2560
  // units.
  const int64_t range = int64_t{power_strength(kPowerCallToArms, d->call_to_arms_level)} * 256;
  for_each_creature_of(*d, [&](Thing& c) {
    if (!on_map(c) || creature_current_state(c) == kLeavingState) return;
    const bool answering = creature_answers_call(c);
    if (!creature_state_interruptible(creature_current_state(c))) return;
    // Range decides who joins, not who stays: a creature that already answers is kept even when
    // the banner has moved far from it.
    if (!answering && approx_distance_ints(c.pos.x, c.pos.y, x * 256 + 128, y * 256 + 128) > range) return;
    // Tested before the state is changed below, since the gather state would hide that the
    // creature was unhappy. The anger is added even when no route is found afterwards.
    if (creature_current_state(c) == kUnhappyState)
      add_creature_anger(c, creature_stats_of(c.model).anger_call_to_arms, kAngerReasonGeneral);
    if (route_to_banner_exists(c, x, y) && external_set_creature_state(c, kGatherState)) send_to_banner(c, x, y);
  });
}

void turn_off_call_to_arms(int player) {
  Dungeon* d = dungeon_get(player);
  Player* p = player_get(player);
  if (d == nullptr || p == nullptr || d->call_to_arms_start_turn == 0) return;
  // The banner's index stays in the player record here, so a cast made while the thing still
  // exists takes the move branch of cast_call_to_arms.
  set_banner_state(thing_get(p->banner_thing), kBannerLower);
  d->call_to_arms_start_turn = 0;
  for_each_creature_of(*d, [&](Thing& c) {
    // Cleared also for creatures off the map or no longer gathering, so that a later call applies
    // the range test to them afresh.
    set_creature_answers_call(c, false);
    const int state = creature_current_state(c);
    if (on_map(c) && state != kLeavingState && (state == kGatherState || state == kGatherMoveState) && state != kNoRestartState)
      initialise_creature_state(c);
  });
}

void toggle_obey(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  if (d->obey_start_turn != 0) {
    d->obey_start_turn = 0;
  } else {
    d->obey_start_turn = static_cast<int32_t>(game.game_turn);
    play_non_3d_sample(58);
  }
  // The speed routes and moves go by is the stored one: it follows obey now.
  auto store_speed = [](Thing& c) {
    if (Person* person = person_of(c)) person->base_speed = static_cast<uint16_t>(get_creature_speed(c));
  };
  // Runs after the switch in both directions, so the stored speeds are worked out anew when obey
  // ends as well as when it starts. Imps stand in a list of their own and need the second walk.
  for_each_creature_of(*d, store_speed);
  Thing* imp = thing_get(d->imp_list);
  for (int n = 0; imp != nullptr && n < kThingSlots; ++n) {
    store_speed(*imp);
    const Person* person = person_of(*imp);
    imp = person ? thing_get(person->owner_list_next) : nullptr;
  }
}

void cast_hold_audience(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->hold_audience_start_turn != 0) return;
  if (take_money_from_dungeon(player, power_level_cost(kPowerHoldAudience, 0), 1) < 0) {
    if (is_local(player)) play_announcer_message(kCannotPayMessage, 0, 0);
    return;
  }
  d->hold_audience_start_turn = static_cast<int32_t>(game.game_turn);
  const Coord3d heart = player_heart_position(player);
  for_each_creature_of(*d, [&](Thing& c) {
    const int state = creature_current_state(c);
    if (!on_map(c) || (state >= 40 && state <= 43) || state == kLeavingState) return;
    // Made before the move, so the effect appears where the creature stood and not at the heart.
    effect_in_owner_colour(c);
    move_thing_in_map(c, heart);
    cleanup_and_set_creature_state(c, kAtHeartState);
    // Its walk at the heart starts by picking a point there, never from a move left over.
    if (Person* p = person_of(c)) set_audience_phase(*p, -1);
  });
  play_non_3d_sample(58);
}

void update_player_power_timeout(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->hold_audience_start_turn == 0) return;
  // The audience lasts through the full count and ends on the turn after: with a limit of 100 and
  // a start at turn 500, turn 600 still holds and 601 ends it.
  if (static_cast<int64_t>(game.game_turn) - d->hold_audience_start_turn <= game_rules::hold_audience_turns()) return;
  d->hold_audience_start_turn = 0;
  for_each_creature_of(*d, [](Thing& c) {
    if (creature_current_state(c) == kAtHeartState) initialise_creature_state(c);
  });
}

void cast_armageddon(int player) {
  ProgramValues& values = game.program_values;
  // The start turn is shared by the whole game, so a second armageddon is refused, before payment,
  // while one is set.
  if (dungeon_get(player) == nullptr || values.armageddon_start_turn != 0) return;
  if (take_money_from_dungeon(player, power_level_cost(kPowerArmageddon, 0), 1) < 0) {
    if (is_local(player)) play_announcer_message(kCannotPayMessage, 0, 0);
    return;
  }
  values.armageddon_start_turn = static_cast<int32_t>(game.game_turn);
  values.armageddon_caster = static_cast<int8_t>(player);
  const Coord3d heart = player_heart_position(player);
  game.armageddon.x = heart.x;
  game.armageddon.y = heart.y;
  game.armageddon.z = heart.z;
  const int64_t start = static_cast<int64_t>(game.game_turn) + game.armageddon.delay;
  int64_t own = start, others = start;
  Thing* caster_heart = thing_get(game.dungeons[player].heart_thing);
  ThingList* creatures = thing_list_get(thing_class_list(kThingCreature));
  Thing* t = creatures ? thing_get(static_cast<uint32_t>(creatures->head)) : nullptr;
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    Thing* next = thing_get(t->class_next);
    Person* person = person_of(*t);
    // A creature turned into a chicken is killed at once, with the credit going to the caster, and
    // takes up no spacing in the counters.
    if (person != nullptr && (person->creature_flags & kCreatureChicken)) {
      kill_creature(*t, caster_heart, player, KillFlags::credited | KillFlags::never_imprison);
    } else {
      if (person != nullptr) person->armageddon_arrival_turn = static_cast<uint32_t>(own);
      if (t->owner == player) own += game_rules::armageddon_own_spacing();
      else others += game_rules::armageddon_other_spacing();
    }
    t = next;
  }
  // Each counter has moved one spacing per creature counted. With a start at 1000, three own
  // creatures 10 turns apart give 1030 and four others 5 apart give 1020, so the end is 1030 plus
  // the duration.
  values.armageddon_end_turn = static_cast<int32_t>(std::max(own, others) + game.armageddon.duration);
  play_non_3d_sample(180);
}

// Reports the local player's progress on a scale where 256 is one full span, or -1 when there is
// nothing to show: 50 turns into a span of 100 give 128.
int32_t get_power_progress(int kind) {
  const Dungeon* d = dungeon_get(local_player_number);
  if (d == nullptr) return -1;
  if (kind == kPowerSight) {
    const Thing* sight = thing_get(d->sight_thing);
    if (sight == nullptr) return -1;
    const int64_t span = int64_t{power_strength(kPowerSight, d->sight_level)} + 8;
    return static_cast<int32_t>((static_cast<int64_t>(game.game_turn) - sight->creation_turn) * 256 / std::max<int64_t>(1, span));
  }
  if (kind == kPowerCallToArms && d->call_to_arms_start_turn != 0)
    return static_cast<int32_t>((static_cast<int64_t>(game.game_turn) - d->call_to_arms_start_turn) * 256 /
                                power_period_turns(kPowerCallToArms));
  return -1;
}
