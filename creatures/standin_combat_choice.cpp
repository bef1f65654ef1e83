// STAND-INS until enemy and attack choice are built: nobody is an enemy, no attack is
// chosen, and fights do not move anyone.
#include "creatures/combat_choice.h"

#include "kernel/distance.h"

// Measures the gap between the edges, not the centres, and ignores height. Centres 500 apart with
// widths 200 and 100 give 500 - 150 = 350; at 100 apart the result is -50, so callers must expect
// negative values when the two overlap.
int32_t get_combat_distance(const Thing& creature, const Thing& other) {
  return chebyshev_distance_2d(creature.pos, other.pos) - (creature.solid_width + other.solid_width) / 2;
}
int creature_will_attack_creature(const Thing&, const Thing&) { return 0; }
int creature_may_go_on_attacking(const Thing&, const Thing&) { return 0; }
int creature_is_fighting_thing(const Thing&, const Thing&) { return 0; }
int thing_is_valid_enemy(const Thing&, const Thing&) { return 0; }
int creature_can_see_within_range(const Thing&, const Thing&, int32_t) { return 0; }
int creature_can_see_combat_enemy_cached(Thing&, const Thing&, int32_t) { return 0; }
int creature_can_attack_from_here(Thing&, const Thing&, int32_t, int, int) { return 0; }
int creature_choose_attack_check(Thing&, const Thing&) { return 0; }
int attack_type_still_suits(const Thing&, int) { return 0; }
int creature_fight_type_allowed(const Thing&, const Thing&, int) { return 0; }
int creature_should_stay_on_enemy(const Thing&, const Thing&) { return 0; }
// The same score for every pair, so no enemy ranks above another.
int32_t score_enemy(const Thing&, const Thing&, int, int32_t) { return 0; }
int find_best_enemy(Thing&, Thing*& enemy) {
  // The pointer is cleared as well as 0 being returned, so a caller that looks only at the pointer
  // does not go on with an old enemy.
  enemy = nullptr;
  return 0;
}
int combat_find_enemy(Thing&, Thing*& enemy, int32_t) {
  // Same rule as in find_best_enemy: the out pointer is written even when nothing is found.
  enemy = nullptr;
  return 0;
}
int creature_wants_to_flee(const Thing&, const Thing&) { return 0; }
int creature_should_flee(const Thing&, const Thing&) { return 0; }
int creature_has_ranged_weapon(const Thing&) { return 0; }
int creature_has_object_ranged_attack(const Thing&) { return 0; }
int choose_ranged_attack(Thing&, int32_t) { return 0; }
int choose_melee_attack(Thing&, int32_t) { return 0; }
int choose_medium_attack(Thing&, int32_t) { return 0; }
int choose_close_attack(Thing&, int32_t) { return 0; }
int choose_priority_ranged_attack(Thing&) { return 0; }
int choose_combat_self_spell(Thing&) { return 0; }
// The four move functions leave both fighters where they are, with no velocity or state changed.
void combat_ranged_move(Thing&, Thing&, int32_t, int) {}
void combat_melee_move(Thing&, Thing&, int32_t, int) {}
void combat_waiting_move(Thing&, Thing&, int32_t, int) {}
void combat_step_away(Thing&, Thing&, int, int) {}
int find_melee_position(Thing&, Thing&, int32_t, int) { return 0; }
int creature_can_fight(const Thing&) { return 0; }
int creature_should_look_for_enemy(const Thing&) { return 0; }
