/*
 * Decides for one creature whom it may fight, which enemy is worth most, which attack to use and
 * how to move meanwhile. A candidate must pass the permission tests, then gets an attack type (0
 * none, 1 melee, 2 ranged) and then a score; creatures already attacking the searcher are weighed
 * first, and others are searched for only when none of those can be attacked. The attack choosers
 * return a positive instance that can start now, a negative one that is owned but cannot start
 * yet, or 0. The fight moves return 1 when the creature may strike and 0 when the turn went on
 * moving, turning or attacking. Fight target, sight cache and settled mark live in the person
 * record and carry over between calls.
 */
#include "core/local_player.h"
#include "creatures/combat_choice.h"
#include "creatures/damage_and_death.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "computer/comptool.h"
#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/combat_states.h"
#include "creatures/creature_states.h"
#include "creatures/fight_record.h"
#include "creatures/instance_info.h"
#include "creatures/instances.h"
#include "creatures/turning_and_sight.h"
#include "core/STRUCTS.h"
#include "core/class_list_walk.h"
#include "core/angles.h"
#include "core/distance.h"
#include "core/random.h"
#include "core/report_error.h"
#include "rooms/ROOM.h"
#include "rooms/room_utilities.h"
#include "rooms/room_workers.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/ROUTES.h"
#include "world/collide.h"
#include "world/creature_places.h"

namespace {

constexpr const char* kModule = "COMBAT";
// Stands for no upper limit, both as a search bound and in the attack tables, where
// creature_has_object_ranged_attack also uses it to tell ranged rows from close ones.
constexpr int32_t kUnlimited = 2147483647;
// 21 map cells of 256. Beyond this, distance no longer lowers a score, and a route this long or
// longer does not count as melee reach.
constexpr int32_t kScoreRange = 5376;
constexpr uint16_t kGuardPostJob = 512;
constexpr int kGuardPostRoom = 16;

// Both ends of the range are inclusive. The order of rows in a table is the order of preference,
// because choose_from_table takes the first that fits.
struct AttackRow {
  int instance;
  int32_t min;
  int32_t max;
};

// At distance 200 the rows that start at 768 are passed over, and the close rows near the end get
// their chance only when no earlier row is ready and in range.
constexpr AttackRow kRangedAttacks[] = {
    {7, 156, kUnlimited}, {6, 768, kUnlimited}, {9, 768, kUnlimited}, {27, 156, kUnlimited},
    {12, 156, kUnlimited}, {17, 156, kUnlimited}, {16, 156, kUnlimited}, {20, 156, kUnlimited},
    {19, 156, kUnlimited}, {5, 156, kUnlimited}, {4, 156, kUnlimited}, {28, 0, 284},
    {29, 0, 284}, {21, 156, 284}, {1, 0, 284}, {2, 0, 284}};
// The close rows end at 284, the same distance beyond which combat_melee_move starts walking
// nearer.
constexpr AttackRow kMeleeAttacks[] = {{27, 156, kUnlimited}, {7, 156, kUnlimited}, {28, 0, 284}, {29, 0, 284},
                                       {21, 156, 284}, {1, 0, 284}, {2, 0, 284}};
constexpr AttackRow kObjectRangedAttacks[] = {
    {6, 768, kUnlimited}, {9, 768, kUnlimited}, {27, 156, kUnlimited}, {17, 156, kUnlimited},
    {20, 156, kUnlimited}, {19, 156, kUnlimited}, {5, 156, kUnlimited}, {4, 156, kUnlimited},
    {28, 0, 284}, {21, 156, 284}, {1, 0, 284}, {2, 0, 284}};
constexpr AttackRow kCloseAttacks[] = {{27, 156, kUnlimited}, {28, 0, 284}, {21, 156, 284}, {1, 0, 284}, {2, 0, 284}};
// Owning one of these is what counts as having a ranged weapon; see creature_has_ranged_weapon.
constexpr int kRangedInstances[] = {4, 5, 6, 9, 12, 17, 19, 20, 27};
constexpr int kPriorityRanged[] = {5, 4, 19, 20, 9, 27, 26, 12};


// One side's alliance is not enough: both players must list each other. A player that cannot be
// found is allied with nobody. The shifts need player numbers from 0 to 31.
bool allied_both_ways(int a, int b) {
  const Player* pa = player_get(a);
  const Player* pb = player_get(b);
  return pa && pb && (pa->alliances & (1u << b)) && (pb->alliances & (1u << a));
}

// The order of the arguments matters: just the second owner is tested for being neutral, so
// swapping them can change the answer.
bool are_friends(int a, int b) { return is_neutral(b) || a == b || allied_both_ways(a, b); }

bool prefers_ranged(const Thing& creature) { return combat_kind_values(creature.model).attack_preference == 2; }

// Spreads costly work over eight turns by creature index: creature 13 has its turn at game turn 3,
// since 16 & 7 is 0, and again at turn 11.
bool is_on_turn_of_eight(const Thing& creature) { return ((game.game_turn + creature.index) & 7) == 0; }

int melee_count(const Person& p) { return p.melee_attacker_count; }
int ranged_count(const Person& p) { return p.ranged_attacker_count; }

// The spell flag alone does not hide a creature: while its conceal counter is above zero it can be
// seen.
bool is_concealed(const Person& p) { return (p.spell_flags & kSpellConcealed) && conceal_counter(p) <= 0; }

// Inlined where it is asked: the enemy search asks it of every creature near the searcher,
// and as a call it cost more than its tests.
[[gnu::always_inline]] inline bool may_attack(const Thing& a, const Thing& b, bool till_death_friends) {
  if (a.index == b.index) return false;
  const Person* pa = person_of(a);
  const Person* pb = person_of(b);
  if (!pa || !pb || b.thing_class != kThingCreature) return false;
  // A friend may still be attacked when either of the two is mad, when a already has b as its
  // fight target, or, if the caller allows it, when a fights to the death.
  if (are_friends(a.owner, b.owner)) {
    const bool mad = (pa->possession_flags & kBehaviourMad) || (pb->possession_flags & kBehaviourMad);
    const bool fighting_it = creature_is_fighting_thing(b, a);
    const bool to_death = till_death_friends && fight_till_death(*pa);
    if (!mad && !fighting_it && !to_death) return false;
  }
  if (!(pb->person_state_flags & kStatusLive) || (pb->person_state_flags & kStatusOutOfAction)) return false;
  if ((b.flags & kThingInLimbo) || (b.move_flags & kMoveCarriedOff)) return false;
  // Concealment protects b unless a's kind sees the concealed or a has the spell for it.
  if (is_concealed(*pb) && !combat_kind_values(a.model).sees_concealed && !(pa->spell_flags & kSpellSeesConcealed))
    return false;
  return true;
}

// may_attack(searcher, b, false) && !creature_is_fighting_thing(searcher, b), with what
// depends on the searcher alone worked out once for a search: the enemy search asks it
// of every creature near the searcher, most of them its friends. Those fighting the
// searcher were weighed already, as its attackers.
struct NearTest {
  int32_t index = 0;
  // Kept as 32 bits so that -1 matches no thing's index in the comparison in keeps.
  int32_t target = -1;  // its fight target, -1 when not fighting
  int owner = 0;
  uint32_t friends = 0;  // owners 0..31 that are friends
  bool mad = false;
  bool sees_concealed = false;

  // The fight target is read only when combat flags are set; without a fight the stored value
  // means nothing.
  NearTest(const Thing& a, const Person& pa) : index(a.index), owner(a.owner) {
    if (pa.combat_flags != 0) target = fight_target(pa);
    mad = (pa.possession_flags & kBehaviourMad) != 0;
    sees_concealed = creature_stats_of(a.model).sees_concealed || (pa.spell_flags & kSpellSeesConcealed);
    // are_friends for the owners a mask can hold: the neutral player, its own, allies.
    for (int b = 0; b < kPlayerCount; ++b)
      if (allied_both_ways(owner, b)) friends |= 1u << b;
    // A neutral number outside 0 to 31 cannot go into the mask, and friend_of then falls back on
    // are_friends for it.
    const int neutral = game.player_numbers.neutral_player_number;
    if (neutral >= 0 && neutral < 32) friends |= 1u << neutral;
    if (owner >= 0 && owner < 32) friends |= 1u << owner;
  }
  bool friend_of(int b) const { return (b >= 0 && b < 32) ? (friends >> b) & 1u : are_friends(owner, b); }

  // Repeats the rules of may_attack in a faster form, so a rule changed there has to be changed
  // here too, or attackers and other creatures would be judged differently.
  [[gnu::always_inline]] bool keeps(const Thing& b) const {
    if (b.index == index) return false;
    const Person* pb = person_of(b);
    if (!pb || b.thing_class != kThingCreature) return false;
    // The searcher's own target stays in even when it is a friend, just as may_attack lets a fight
    // already begun go on.
    if (!mad && !(pb->possession_flags & kBehaviourMad) && b.index != target && friend_of(b.owner)) return false;
    if (pb->combat_flags != 0 && fight_target(*pb) == index) return false;
    if (!(pb->person_state_flags & kStatusLive) || (pb->person_state_flags & kStatusOutOfAction)) return false;
    if ((b.flags & kThingInLimbo) || (b.move_flags & kMoveCarriedOff)) return false;
    return !(is_concealed(*pb) && !sees_concealed);
  }
};

// The score of each attacker in the slots, by their attack type from here.
struct Best {
  // A null enemy means nothing was found. The score starts at the lowest value, so the first
  // candidate with a usable attack is taken whatever it scores.
  Thing* enemy = nullptr;
  int type = 0;
  int32_t score = INT32_MIN;
};

// Works on a copy of the slots. The bound is exclusive, and the strict comparison of scores leaves
// a tie with the earlier slot.
void consider_slots(Thing& creature, const uint16_t* slots, Best& best, int32_t bound) {
  for (int i = 0; i < kMaxAttackers; ++i) {
    Thing* attacker = thing_get(slots[i]);
    if (!attacker || !(attacker->flags & kThingInUse)) continue;
    const int32_t d = get_combat_distance(creature, *attacker);
    if (d >= bound) continue;
    // Asks for a real route, which is affordable for the few attackers in the slots; the wide
    // search in find_enemy_within uses the cheaper count of slab steps.
    const int type = creature_can_attack_from_here(creature, *attacker, d, 1, 0);
    if (type <= 0) continue;
    const int32_t score = score_enemy(creature, *attacker, type, d);
    if (score > best.score) best = Best{attacker, type, score};
  }
}

// Only attackers nearer than the bound are weighed.
Best find_best_attacker_enemy(Thing& creature, int32_t bound = kUnlimited) {
  Best best;
  Person* p = person_of(creature);
  if (!p) return best;
  uint16_t slots[kMaxAttackers];
  // Melee attackers take precedence over ranged ones whatever the scores: the ranged slots are
  // looked at only if no melee attacker can be attacked from here.
  if (p->melee_attacker_count > 0) {
    // The person record is packed, so its slots are copied into an aligned array before a pointer
    // to them is passed on.
    std::memcpy(slots, p->melee_attackers, sizeof slots);
    consider_slots(creature, slots, best, bound);
    if (best.enemy) return best;
  }
  if (p->ranged_attacker_count > 0) {
    std::memcpy(slots, p->ranged_attackers, sizeof slots);
    consider_slots(creature, slots, best, bound);
  }
  return best;
}

// Beyond both its melee reach and its sight no creature can be attacked from here: the
// bound lets the search over every creature skip the far ones before the costly tests.
int32_t attack_reach(const Thing& creature) {
  // Follows the two range tests in creature_can_attack_from_here. Melee reach is compared in whole
  // cells, so a reach of 2 holds up to 767, because 767 / 256 is 2 and 768 / 256 is 3. The sight
  // limit is inclusive.
  const CreatureStats& kind = creature_stats_of(creature.model);
  return std::max<int32_t>((kind.melee_reach + 1) * 256 - 1, kind.sight_range * 256);
}

// Returns the attack type and sets the enemy, or returns 0 with a null enemy. An attacker that can
// be fought back ends the search at once, even if a better enemy stands nearby.
int find_enemy_within(Thing& creature, Thing*& enemy, int32_t bound) {
  enemy = nullptr;
  const Best attacker = find_best_attacker_enemy(creature, bound);
  if (attacker.enemy) {
    enemy = attacker.enemy;
    return attacker.type;
  }
  // Only the creatures near enough on both axes can be attacked: they are gathered, in
  // list order, from the blocks round the searcher, with those it may not attack left
  // out, before the costly tests. Every test here only reads (no place, list or record
  // changes), so gathering them out of order and testing these in list order sees what
  // a walk of the list saw.
  const int64_t limit = std::min<int64_t>(int64_t{bound} - 1, attack_reach(creature));
  // No two places are further apart than 65,535 on an axis.
  if (limit < -65536) return 0;
  // Narrowing is harmless here: the limit cannot exceed attack_reach, and values below -65536 have
  // just been turned away. It may be negative, as combat distance is when two bodies overlap.
  const int32_t near_limit = int32_t(limit), cx = creature.pos.x, cy = creature.pos.y;
  const int32_t cw = creature.solid_width;
  // Combat distance leaves out half of both widths, so they are added back to get centre
  // distances. With a limit of 767 and widths 100 and 200, centres may be 917 apart. The widest
  // creature sizes the box, and the filter then uses the real width. The cap of 131072 exceeds any
  // 16-bit coordinate and keeps the sums from overflowing.
  const int32_t box = int32_t(std::min<int64_t>(near_limit + int64_t{(cw + creature_places().widest) >> 1}, 1 << 17));
  const Person* pa = person_of(creature);
  if (!pa) return 0;
  const NearTest test(creature, *pa);
  // Has a place for each thing slot, so the gathered creatures fit however crowded the map is.
  uint16_t near[kThingSlots];
  const int near_count = creatures_in_box(cx - box, cy - box, cx + box, cy + box, [&](const Thing& t) {
    // Far on either axis is a combat distance above the limit.
    const int32_t reach = near_limit + ((cw + t.solid_width) >> 1);
    return std::abs(int32_t(t.pos.x) - cx) <= reach && std::abs(int32_t(t.pos.y) - cy) <= reach &&
           test.keeps(t);
  }, near);
  Best best;
  for (int i = 0; i < near_count; ++i) {
    Thing& t = game.things[near[i]];
    const int32_t d = get_combat_distance(creature, t);
    // Store is 0 here: weighing candidates must not overwrite the sight cache that belongs to the
    // current enemy.
    const int type = creature_can_attack_from_here(creature, t, d, 0, 0);
    if (type <= 0) continue;
    const int32_t score = score_enemy(creature, t, type, d);
    // On equal scores the creature earlier in list order stays, so the order of gathering decides
    // ties.
    if (score > best.score) best = Best{&t, type, score};
  }
  enemy = best.enemy;
  return best.type;
}

// With the melee table at distance 200, a creature whose 27 is recharging and whose 28 is ready
// gets 28; if both recharge and it has no 7, it gets -27.
int choose_from_table(Thing& creature, const AttackRow* rows, int count, int32_t distance) {
  int remembered = 0;
  for (int i = 0; i < count; ++i) {
    const int instance = rows[i].instance;
    if (!creature_instance_is_available(creature, instance)) continue;
    if (creature_instance_has_reset(creature, instance) && distance >= rows[i].min && distance <= rows[i].max)
      return instance;
    // Keeps the first owned attack that cannot be used now, whether it is recharging or the
    // distance is out of its range, so callers must test for a result above zero before starting
    // it.
    if (remembered == 0) remembered = -instance;
  }
  return remembered;
}

bool ready(const Thing& creature, int instance) {
  return creature_instance_is_available(creature, instance) && creature_instance_has_reset(creature, instance);
}

// The limit is the kind's own attack arc and is exclusive.
bool faces(const Thing& creature, const Thing& enemy) {
  const int32_t angle = get_angle_xy(creature.pos, enemy.pos);
  return get_angle_difference(creature.heading, angle) < combat_kind_values(creature.model).attack_arc;
}

// When no way exists the creature's state is initialised afresh, so after a false result a caller
// should not go on as if the fight continued.
bool walk_toward(Thing& creature, const Thing& enemy) {
  if (creature_move_to(creature, enemy.pos, get_creature_speed(creature), 0, 0) == -1) {
    initialise_creature_state(creature);
    return false;
  }
  return true;
}

bool holds_object_or_door_fight(const Person& p) { return (p.combat_flags & (kFightObject | kFightDoor)) != 0; }

// 1 when the possessed or guard-post rules took the turn.
bool possessed_or_guarding(Thing& creature, const Thing& enemy, int continue_state) {
  // A possessed creature is just turned to the enemy; returning true keeps the fight moves from
  // walking it about or choosing attacks for it.
  if (creature.flags & kThingControlled) {
    creature_turn_to_pos(creature, enemy.pos);
    return true;
  }
  const Person* p = person_of(creature);
  // Takes the turn only if a walk to the post was really set up; otherwise the normal fight move
  // goes on.
  return p && (p->room_job_flags & kGuardPostJob) && setup_move_to_guard_post(creature, continue_state);
}

// Whether another creature within 768 on both axes has settled in the same fight.
bool is_settled_melee_neighbour(const Thing& creature) {
  // The caller must have made sure that the creature has a person record. The same fight is judged
  // by equal combat flags, not by a common target.
  const Person* p = person_of(creature);
  const int32_t x = creature.pos.x, y = creature.pos.y;
  return visit_creatures_in_box(x - 768, y - 768, x + 768, y + 768, [&](const Thing& t) {
    if (t.index == creature.index || chebyshev_distance_2d(t.pos, creature.pos) > 768) return false;
    const Person* q = person_of(t);
    return q && melee_settled(*q) && q->combat_flags == p->combat_flags;
  });
}

// One step for each sixteenth of a full turn of 2048 units. A bearing of 300 falls in sector 2,
// whose entry (1, 1) moves the point by 128 on both axes.
constexpr int8_t kSectorSteps[16][2] = {{1, 0},  {1, 1},   {1, 1},   {0, 1},   {0, 1},  {-1, 1},
                                        {-1, 1}, {-1, 0},  {-1, 0},  {-1, -1}, {-1, -1}, {0, -1},
                                        {0, -1}, {1, -1},  {1, -1},  {1, 0}};

// Walks the point around the enemy until its bearing has turned by 128; at most 32
// steps, after which the try fails.
bool walk_around(const Thing& creature, const Thing& enemy, Coord3d& point, int32_t half) {
  const int32_t b0 = get_angle_xy(enemy.pos, point);
  for (int step = 0; step < 32; ++step) {
    const int32_t bearing = get_angle_xy(enemy.pos, point);
    const int sector = (bearing & 2047) / 128;
    int32_t x = int32_t(point.x) + 128 * kSectorSteps[sector][0];
    int32_t y = int32_t(point.y) + 128 * kSectorSteps[sector][1];
    // Holds the point inside a square of the given half width round the enemy, and on the map, so
    // the 16-bit casts below cannot wrap.
    x = std::clamp<int32_t>(x, std::max<int32_t>(0, enemy.pos.x - half), std::min<int32_t>(65535, enemy.pos.x + half));
    y = std::clamp<int32_t>(y, std::max<int32_t>(0, enemy.pos.y - half), std::min<int32_t>(65535, enemy.pos.y + half));
    point.x = uint16_t(x);
    point.y = uint16_t(y);
    point.z = uint16_t(get_floor_height_under_thing_at(creature, point));
    // Measured from the bearing at the start, not from the last step, so small steps add up until
    // a sixteenth of a turn is reached.
    if (get_angle_difference(get_angle_xy(enemy.pos, point), b0) >= 128) return true;
  }
  return false;
}

}  // namespace

// The gap between the bodies rather than the centres: 1000 apart with widths 100 and 200 gives
// 850. It is negative when they overlap, and callers have to cope with that.
int32_t get_combat_distance(const Thing& creature, const Thing& other) {
  return chebyshev_distance_2d(creature.pos, other.pos) - (creature.solid_width + other.solid_width) / 2;
}

int creature_will_attack_creature(const Thing& creature, const Thing& other) {
  return may_attack(creature, other, false) ? 1 : 0;
}

// Differs from creature_will_attack_creature in one point: a creature that fights to the death may
// go on against a friend.
int creature_may_go_on_attacking(const Thing& creature, const Thing& other) {
  return may_attack(creature, other, true) ? 1 : 0;
}

// Mind the order: it asks whether the second argument is fighting the first. The stored target
// counts only while combat flags are set.
int creature_is_fighting_thing(const Thing& thing, const Thing& creature) {
  const Person* p = person_of(creature);
  return (p && p->combat_flags != 0 && fight_target(*p) == thing.index) ? 1 : 0;
}

int thing_is_valid_enemy(const Thing& creature, const Thing& thing) {
  const Person* p = person_of(creature);
  // A slot can be used again for a new thing, so the creation turn is compared with the one
  // remembered for the target; a newcomer with another turn is refused.
  if (!p || !(thing.flags & kThingInUse) || thing.creation_turn != fight_target_turn(*p)) return 0;
  if (person_of(thing) || thing.thing_class == kThingObject || thing.thing_class == kThingDoor) return 1;
  char text[96];
  std::snprintf(text, sizeof text, "NO CONTROL STRUCTURE - C%d M%d GT%u CA%u", thing.thing_class, thing.model,
                unsigned(game.game_turn), unsigned(creature.creation_turn));
  report_error(kModule, __LINE__, text);
  return 0;
}

// A target exactly at the sight limit still counts. The result is passed on unchanged, since
// creature_can_attack_from_here tells 1 from 2.
int creature_can_see_within_range(const Thing& creature, const Thing& other, int32_t distance) {
  if (distance > combat_kind_values(creature.model).sight_range * 256) return 0;
  return creature_can_see(creature, other);
}

int creature_can_see_combat_enemy_cached(Thing& creature, const Thing& enemy, int32_t distance) {
  Person* p = person_of(creature);
  if (!p) return 0;
  // The cache holds one target for one game turn. Distance is not part of the key, so a second
  // question about the same enemy in the same turn gets the first answer.
  if (sight_cache_turn(*p) == game.game_turn && sight_cache_target(*p) == enemy.index) return sight_cache_result(*p);
  set_sight_cache_turn(*p, game.game_turn);
  set_sight_cache_target(*p, enemy.index);
  const int result = creature_can_see_within_range(creature, enemy, distance);
  set_sight_cache_result(*p, uint8_t(result));
  return result;
}

int creature_can_attack_from_here(Thing& creature, const Thing& target, int32_t distance, int route_option,
                                  int store_option) {
  const CombatKindValues kind = combat_kind_values(creature.model);
  int type = 0;
  int seen = 0;
  if (distance / 256 <= kind.melee_reach) {
    if (route_option) {
      // A negative length means no route; one of 5376 or more is treated the same, although the
      // enemy is close in a straight line.
      const int32_t length = get_creature_route_length(creature, target.pos, 0);
      if (length >= 0 && length < kScoreRange) type = 1;
    } else if (count_slab_steps_to_target(creature, target.pos, 8) > 0) {
      type = 1;
    }
    // Near enough but with no way to walk there, for instance across a gap, the enemy can still be
    // fought from here by a creature with a ranged weapon and a view of it.
    if (type == 0 && creature_has_ranged_weapon(creature)) {
      seen = creature_can_see_within_range(creature, target, distance);
      if (seen) type = 2;
    }
  } else {
    // Beyond melee reach sight alone decides: a result of 1 allows melee, while 2 is of use just
    // to a creature with a ranged weapon.
    seen = creature_can_see_within_range(creature, target, distance);
    if (seen == 1) type = 1;
    else if (seen == 2 && creature_has_ranged_weapon(creature)) type = 2;
  }
  // Saves the look just taken, so that the cached check asked later in the same turn need not
  // repeat it.
  if (type == 2 && store_option) {
    if (Person* p = person_of(creature)) {
      set_sight_cache_result(*p, uint8_t(seen));
      set_sight_cache_target(*p, target.index);
      set_sight_cache_turn(*p, game.game_turn);
    }
  }
  return type;
}

// Permission is checked at each call, but the attack type is worked out afresh just once in eight
// turns; in between the stored type is returned.
int creature_choose_attack_check(Thing& creature, const Thing& enemy) {
  if (!creature_may_go_on_attacking(creature, enemy)) return 0;
  const Person* p = person_of(creature);
  if (!is_on_turn_of_eight(creature)) return p ? attack_type(*p) : 0;
  return creature_can_attack_from_here(creature, enemy, get_combat_distance(creature, enemy), 1, 1);
}

// A wish for ranged needs ranged as the current type. A wish for melee suits a creature already in
// melee, and a ranged fighter only if its kind prefers ranged and it has the weapon for it.
int attack_type_still_suits(const Thing& creature, int type) {
  const Person* p = person_of(creature);
  if (!p || type == 0) return 0;
  const int current = attack_type(*p);
  if (type == 2) return current == 2;
  if (current != 2) return 1;
  return (prefers_ranged(creature) && creature_has_ranged_weapon(creature)) ? 1 : 0;
}

// Tests for a free slot among the enemy's attackers. A creature that prefers ranged and has a
// weapon is content with a free slot of either sort, even when the type asked for is melee.
int creature_fight_type_allowed(const Thing& creature, const Thing& enemy, int type) {
  const Person* e = person_of(enemy);
  if (!e) return 0;
  if (type == 2) return ranged_count(*e) < kMaxAttackers;
  if (prefers_ranged(creature) && creature_has_ranged_weapon(creature))
    return ranged_count(*e) < kMaxAttackers || melee_count(*e) < kMaxAttackers;
  return melee_count(*e) < kMaxAttackers;
}

int creature_should_stay_on_enemy(const Thing& creature, const Thing& enemy) {
  const Person* p = person_of(creature);
  const Person* e = person_of(enemy);
  if (!p) return 0;
  // This asks whether the enemy is fighting back. If it is, the creature stays when that enemy is
  // among its melee attackers or when it has no melee attackers at all.
  if (e && creature_is_fighting_thing(creature, enemy)) {
    bool enemy_in_melee = false;
    // By index: the record is packed, so its slots are read by value, never bound by reference.
    for (size_t i = 0; i < sizeof p->melee_attackers / sizeof(uint16_t); ++i) enemy_in_melee |= p->melee_attackers[i] == enemy.index;
    if (enemy_in_melee || p->melee_attacker_count == 0) return 1;
  }
  Thing& self = const_cast<Thing&>(creature);
  // The margin of 258 is the worth of one attacker slot in score_enemy and stops creatures from
  // switching back and forth. With a present score of 1000 a rival needs at least 1259.
  const int32_t s = score_enemy(creature, enemy, attack_type(*p), get_combat_distance(creature, enemy)) + 258;
  const Best best = find_best_attacker_enemy(self);
  return (best.enemy && best.score > s) ? 0 : 1;
}

// One attacker fewer on the enemy is worth 258 and nearness at most 256 for bodies that do not
// overlap, so crowding outweighs distance. In melee, a free enemy at the far limit scores 5 * 258
// + 128 = 1418, and an adjacent one with one attacker 4 * 258 + 128 + 256 = 1416.
int32_t score_enemy(const Thing& creature, const Thing& enemy, int type, int32_t distance) {
  const Person* e = person_of(enemy);
  const int mc = e ? melee_count(*e) : 0;
  const int rc = e ? ranged_count(*e) : 0;
  // Runs from 256 at distance 0 through 128 at 2688 down to 0 at 5376 and beyond.
  const int32_t d = 256 * (kScoreRange - std::min(distance, kScoreRange)) / kScoreRange;
  if (prefers_ranged(creature)) {
    if (type == 2 || creature_has_ranged_weapon(creature)) return 258 * (5 - rc) + d;
    return 258 * (4 - mc) + 129 + d;
  }
  // For kinds that do not prefer ranged, a ranged attack starts one slot lower than melee, so with
  // equal attacker counts and distances melee wins.
  if (type == 2) return 258 * (4 - rc) + 1 + d;
  return 258 * (5 - mc) + 128 + d;
}

int find_best_enemy(Thing& creature, Thing*& enemy) { return find_enemy_within(creature, enemy, kUnlimited); }

// The maximum is exclusive: an enemy exactly that far away is not returned.
int combat_find_enemy(Thing& creature, Thing*& enemy, int32_t max_distance) {
  return find_enemy_within(creature, enemy, max_distance);
}

int creature_wants_to_flee(const Thing& creature, const Thing& enemy) {
  const CombatKindValues kind = combat_kind_values(creature.model);
  // The fraction is in 256ths of full health, and 255 selects the other rule below. With 64 and a
  // full health of 400 the threshold is 100: at 101 the creature stands, at 100 the further tests
  // decide.
  if (kind.flee_fraction != 255) {
    if (kind.flee_fraction * creature_max_health(creature) / 256 < creature.health) return 0;
    if (is_neutral(creature.owner)) return 0;
    const Dungeon* d = dungeon_get(creature.owner);
    // Low health is not enough: the owner must also have this tendency bit set. Neutral creatures
    // were turned away just before.
    return (d && (d->tendencies & 0x02)) ? 1 : 0;
  }
  // Kinds with 255 ignore health and flee from another model. Facing their own model, they still
  // flee if an attacker in their slots is of a different one.
  if (enemy.model != creature.model) return 1;
  const Person* p = person_of(creature);
  if (!p) return 0;
  for (int i = 0; i < kMaxAttackers; ++i) {
    const Thing* a = thing_get(p->melee_attackers[i]);
    const Thing* r = thing_get(p->ranged_attackers[i]);
    if ((a && a->model != creature.model) || (r && r->model != creature.model)) return 1;
  }
  return 0;
}

int creature_should_flee(const Thing& creature, const Thing& enemy) {
  const Person* p = person_of(creature);
  if (!p) return 0;
  if (fight_till_death(*p)) return 0;
  if (!creature_wants_to_flee(creature, enemy)) return 0;
  const Coord3d flee = p->flee_position;
  // Six cells of 256. A creature already nearer than that to its flee position stays and fights,
  // as running there would gain it little.
  return chebyshev_distance_2d(creature.pos, flee) >= 1536 ? 1 : 0;
}

// Asks whether the attack is owned, not whether it has recharged, so the answer does not flicker
// between shots.
int creature_has_ranged_weapon(const Thing& creature) {
  for (int instance : kRangedInstances)
    if (creature_instance_is_available(creature, instance)) return 1;
  return 0;
}

int creature_has_object_ranged_attack(const Thing& creature) {
  for (const AttackRow& row : kObjectRangedAttacks)
    if (row.max == kUnlimited && creature_instance_is_available(creature, row.instance)) return 1;
  return 0;
}

int choose_ranged_attack(Thing& creature, int32_t distance) {
  // Spells on itself go before attacks, so the instance returned need not be one that hurts the
  // enemy.
  if (int self = choose_combat_self_spell(creature)) return self;
  return choose_from_table(creature, kRangedAttacks, int(std::size(kRangedAttacks)), distance);
}

int choose_melee_attack(Thing& creature, int32_t distance) {
  if (int self = choose_combat_self_spell(creature)) return self;
  return choose_from_table(creature, kMeleeAttacks, int(std::size(kMeleeAttacks)), distance);
}

// Unlike the two choosers above, this one and choose_close_attack try no spell on the creature
// itself.
int choose_medium_attack(Thing& creature, int32_t distance) {
  return choose_from_table(creature, kObjectRangedAttacks, int(std::size(kObjectRangedAttacks)), distance);
}

int choose_close_attack(Thing& creature, int32_t distance) {
  return choose_from_table(creature, kCloseAttacks, int(std::size(kCloseAttacks)), distance);
}

// Two passes, so a ready attack low on the list beats an earlier one still recharging: with 5
// recharging and 19 ready the result is 19. Distance plays no part.
int choose_priority_ranged_attack(Thing& creature) {
  for (int instance : kPriorityRanged)
    if (ready(creature, instance)) return instance;
  for (int instance : kPriorityRanged)
    if (creature_instance_is_available(creature, instance)) return -instance;
  return 0;
}

int choose_combat_self_spell(Thing& creature) {
  const Person* p = person_of(creature);
  if (!p) return 0;
  const uint8_t spells = p->spell_flags;
  // A third of full health, rounded down: with 300 the spell for low health is wanted at 99 but
  // not at 100.
  const int32_t third = int32_t(uint16_t(creature_max_health(creature)) / 3);
  const struct {
    int instance;
    bool wanted;
  } choices[] = {{22, (p->possession_flags & kBehaviourMaySelfSpell) != 0},
                 {13, !(spells & kSpellConcealed)},
                 {11, creature.health < third},
                 {8, !(spells & kSpellArmoured)},
                 {15, !(spells & kSpellHasted)},
                 {10, !(spells & kSpellRebound)},
                 {24, !(spells & kSpellFlying)}};
  // The first wanted spell that is ready wins. Most of the wishes end while their effect is
  // active, so the same spell is not cast again over itself, and 0 leaves the turn to a real
  // attack.
  for (const auto& c : choices)
    if (c.wanted && ready(creature, c.instance)) return c.instance;
  return 0;
}

// Tries to keep the enemy between 768 and 2048 away, three to eight cells. Stepping back or
// closing in does not stop the creature from striking in the same turn if it faces the enemy;
// losing sight of it does.
int combat_ranged_move(Thing& creature, Thing& enemy, int32_t distance, int continue_state) {
  if (possessed_or_guarding(creature, enemy, continue_state)) return 0;
  if (creature_can_see_combat_enemy_cached(creature, enemy, distance)) {
    if (distance < 768) combat_step_away(creature, enemy, continue_state, 1);
    if (distance > 2048) creature_move_to(creature, enemy.pos, get_creature_speed(creature), 0, 0);
    return faces(creature, enemy) ? 1 : 0;
  }
  walk_toward(creature, enemy);
  return 0;
}

void start_combat_attack(Thing& creature, int instance, const Thing& target) {
  const Person* p = person_of(creature);
  if (!p || !instance_number_valid(instance)) return;
  const int running = p->current_instance;
  // A running instance is not interrupted. The exception is asking again for the same instance
  // when that one is marked as held, which renews it.
  if (running != 0 && !(running == instance && instance_info[instance].hold)) return;
  set_creature_instance(creature, instance, target.index, nullptr);
}

int combat_melee_move(Thing& creature, Thing& enemy, int32_t distance, int continue_state) {
  if (possessed_or_guarding(creature, enemy, continue_state)) return 0;
  Person* p = person_of(creature);
  // Between 156 and 284 is the melee band. Nearer the creature backs off, further out it shoots or
  // closes in. Outside the band the settled mark is cleared, so that neighbours do not take it for
  // one standing in its place.
  if (distance < 156) {
    combat_step_away(creature, enemy, continue_state, 0);
    set_melee_settled(*p, 0);
    return faces(creature, enemy) ? 1 : 0;
  }
  if (distance > 284) {
    set_melee_settled(*p, 0);
    // The cheap tests stand before the look at the enemy, and fights with objects or doors are
    // kept out of ranged attacks here.
    if (faces(creature, enemy) && creature_has_ranged_weapon(creature) && !holds_object_or_door_fight(*p) &&
        creature_can_see_combat_enemy_cached(creature, enemy, distance)) {
      const int instance = choose_ranged_attack(creature, distance);
      // A negative choice is an attack that cannot start yet; the creature then walks closer
      // rather than waiting for it.
      if (instance > 0) {
        start_combat_attack(creature, instance, enemy);
        return 0;
      }
    }
    walk_toward(creature, enemy);
    return 0;
  }
  // A nonzero result means a walk to another place was set up, so there is no strike this turn.
  if (find_melee_position(creature, enemy, 284, continue_state)) return 0;
  return faces(creature, enemy) ? 1 : 0;
}

int combat_waiting_move(Thing& creature, Thing& enemy, int32_t distance, int continue_state) {
  if (possessed_or_guarding(creature, enemy, continue_state)) return 0;
  if (distance < 768) {
    combat_step_away(creature, enemy, continue_state, 1);
    return 0;
  }
  if (distance > 2048) {
    creature_move_to(creature, enemy.pos, get_creature_speed(creature), 0, 0);
    return 0;
  }
  // Attacks and hops wait until the turn towards the enemy gives less than 85, about 15 degrees in
  // a circle of 2048.
  if (creature_turn_to_pos(creature, enemy.pos) >= 85) return 0;
  if (creature_has_ranged_weapon(creature)) {
    if (creature_can_see_combat_enemy_cached(creature, enemy, distance)) {
      const int instance = choose_ranged_attack(creature, distance);
      if (instance > 0) {
        start_combat_attack(creature, instance, enemy);
        return 0;
      }
    } else {
      creature_move_to(creature, enemy.pos, get_creature_speed(creature), 0, 0);
    }
  }
  // Now and then a waiting creature hops. The floor test keeps pushes from piling up in the air,
  // and the pending flag marks the velocity change as waiting to be applied.
  if (thing_on_floor(creature) && game_random(6) == 0) {
    creature.velocity_change.z = int16_t(creature.velocity_change.z + 40 + int32_t(game_random(80)));
    creature.move_flags |= kMoveVelocityPending;
  }
  return 1;
}

// Tries up to three ways of making room: the point mirrored away from the enemy, one cell straight
// back, then three cells to a random side. It returns 1 even when none of them works, so the
// result does not show that the creature moved.
int combat_step_away(Thing& creature, Thing& enemy, int continue_state, int mirror) {
  Person* p = person_of(creature);
  if (!p) return 1;
  const int32_t dx = int32_t(enemy.pos.x) - creature.pos.x;
  const int32_t dy = int32_t(enemy.pos.y) - creature.pos.y;
  if (mirror && !holds_object_or_door_fight(*p)) {
    Coord3d away = creature.pos;
    // With the creature at 5000 and the enemy at 5300, dx is 300 and the goal is 4700. Clamping
    // before the cast keeps a goal past the map's edge on the edge instead of wrapping to the far
    // side.
    away.x = uint16_t(std::clamp<int32_t>(creature.pos.x - dx, 0, 65535));
    away.y = uint16_t(std::clamp<int32_t>(creature.pos.y - dy, 0, 65535));
    away.z = uint16_t(get_floor_height(away));
    if (creature_move_to(creature, away, get_creature_speed(creature), 0, 1) != -1) return 1;
  }
  // The retreat follows the axis on which the two are further apart; on a tie it is y. The
  // sidestep later uses the other axis.
  const bool along_x = std::abs(dy) < std::abs(dx);
  Coord3d back = creature.pos;
  if (along_x) back.x = uint16_t(std::clamp<int32_t>(creature.pos.x + (dx > 0 ? -256 : 256), 0, 65535));
  else back.y = uint16_t(std::clamp<int32_t>(creature.pos.y + (dy > 0 ? -256 : 256), 0, 65535));
  if (setup_person_move_backwards_to_coord(creature, back, 0)) {
    // The walk is a state of its own, so the fight state is stored as pending to bring the
    // creature back to it afterwards.
    creature.pending_state = uint8_t(continue_state);
    return 1;
  }
  const int32_t side = (game_random(0) & 1) ? -768 : 768;
  Coord3d aside = creature.pos;
  if (along_x) aside.y = uint16_t(std::clamp<int32_t>(creature.pos.y + side, 0, 65535));
  else aside.x = uint16_t(std::clamp<int32_t>(creature.pos.x + side, 0, 65535));
  if (setup_person_move_to_coord(creature, aside, 0)) creature.pending_state = uint8_t(continue_state);
  return 1;
}

// Returns 1 only when a walk was started. A missing, lost or unreachable post also takes away the
// guard job, so the next turns do not try again.
int setup_move_to_guard_post(Thing& creature, int continue_state) {
  Person* p = person_of(creature);
  if (!p) return 0;
  const Room* here = room_at_thing_position(creature);
  if (here && here->kind == kGuardPostRoom && here->index == p->guard_post) return 0;
  if (p->guard_post == 0) {
    report_error(kModule, __LINE__, "NO ROOM FOR STATE");
    report_error(kModule, __LINE__, "HMMM CANNOT GET TO GUARD POST!");
    p->room_job_flags = uint16_t(p->room_job_flags & ~kGuardPostJob);
    return 0;
  }
  Room* room = room_get(p->guard_post);
  // The post may have been sold, captured or replaced since it was given, so the room's flag,
  // owner and kind are checked anew.
  if (!room || !(room->flags & 1) || room->owner != creature.owner || room->kind != kGuardPostRoom) {
    p->room_job_flags = uint16_t(p->room_job_flags & ~kGuardPostJob);
    return 0;
  }
  // 27 cells of 256. A guard may fight this far from its post before it is called back.
  if (distance_to_room(creature.pos, *room) <= 6912) return 0;
  if (setup_move_into_room(creature, *room, 0)) {
    creature.pending_state = static_cast<uint8_t>(continue_state);
    return 1;
  }
  p->room_job_flags = uint16_t(p->room_job_flags & ~kGuardPostJob);
  return 0;
}

int find_melee_position(Thing& creature, Thing& enemy, int32_t reach, int continue_state) {
  Person* p = person_of(creature);
  if (!p) return 0;
  // A fight with a door needs no place of its own: the creature turns to it and stays where it is.
  if (p->combat_flags & kFightDoor) {
    creature_turn_to_pos(creature, enemy.pos);
    return 0;
  }
  // With no settled neighbour nearby the creature claims this place by marking itself settled; a
  // creature that asks later finds the mark and goes round to another.
  if (!is_settled_melee_neighbour(creature)) {
    set_melee_settled(*p, 1);
    creature_turn_to_pos(creature, enemy.pos);
    return 0;
  }
  set_melee_settled(*p, 0);
  // Turns the reach between bodies back into a distance between centres: 284 with widths 100 and
  // 200 gives 434.
  const int32_t half = reach + (enemy.solid_width + creature.solid_width) / 2;
  const bool avoids_hazard = combat_kind_values(creature.model).avoids_hazards != 0;
  Coord3d point = creature.pos;
  // The point is carried over from try to try, so each search goes on from where the last one
  // ended. A successful try turns it by at least 128, so 16 of them go once round the enemy's 2048
  // and the other two overlap.
  for (int tries = 0; tries < 18; ++tries) {
    if (!walk_around(creature, enemy, point, half)) continue;
    if (thing_collides_with_map_at(creature, point)) continue;
    if (avoids_hazard && position_has_hazard_floor(point)) continue;
    // A good place without a way to it ends the search; the 0 lets the creature strike from where
    // it stands.
    if (!setup_person_move_to_coord(creature, point, 0)) return 0;
    creature.pending_state = uint8_t(continue_state);
    return 1;
  }
  char text[64];
  std::snprintf(text, sizeof text, "THING STUCK FINDING A MELEE POS - COUNT =%d", 18);
  report_error(kModule, __LINE__, text);
  return 0;
}

int creature_can_fight(const Thing& creature) {
  const Person* p = person_of(creature);
  if (!p || (p->possession_flags & kBehaviourMayNotFight) || is_neutral(creature.owner)) return 0;
  if (p->person_state_flags & kStatusOutOfAction) return 0;
  // The state table has the last word: a creature whose present state cannot give way to combat
  // counts as unable to fight.
  return can_change_creature_state(creature, creature.state, kStateInCombat) ? 1 : 0;
}

int creature_should_look_for_enemy(const Thing& creature) {
  if (!is_on_turn_of_eight(creature)) return 0;
  // A walking creature is judged by the state it is walking towards, so one on its way to flee is
  // not drawn back into a fight.
  const int state = creature.state == kStateMoveToPosition ? creature.pending_state : creature.state;
  if (state == kStateFlee) return 0;
  return creature_can_fight(creature);
}

