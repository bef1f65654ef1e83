#pragma once
// Choosing enemies and attacks, sight within range, and moving in a fight.
// (Other subsystems' combat_move_to_melee_position is combat_step_away, and their
// choose_self_spell is choose_priority_ranged_attack.)
#include <cstdint>

#include "core/thing.h"

int32_t get_combat_distance(const Thing& creature, const Thing& other);
int creature_will_attack_creature(const Thing& creature, const Thing& other);
int creature_may_go_on_attacking(const Thing& creature, const Thing& other);
int creature_is_fighting_thing(const Thing& thing, const Thing& creature);
int thing_is_valid_enemy(const Thing& creature, const Thing& thing);
int creature_can_see_within_range(const Thing& creature, const Thing& other, int32_t distance);
int creature_can_see_combat_enemy_cached(Thing& creature, const Thing& enemy, int32_t distance);
// 0 none, 1 melee, 2 ranged.
int creature_can_attack_from_here(Thing& creature, const Thing& target, int32_t distance, int route_option,
                                  int store_option);
int creature_choose_attack_check(Thing& creature, const Thing& enemy);
int attack_type_still_suits(const Thing& creature, int type);
int creature_fight_type_allowed(const Thing& creature, const Thing& enemy, int type);
int creature_should_stay_on_enemy(const Thing& creature, const Thing& enemy);
int32_t score_enemy(const Thing& creature, const Thing& enemy, int type, int32_t distance);
int find_best_enemy(Thing& creature, Thing*& enemy);
int combat_find_enemy(Thing& creature, Thing*& enemy, int32_t max_distance);
int creature_wants_to_flee(const Thing& creature, const Thing& enemy);
int creature_should_flee(const Thing& creature, const Thing& enemy);
int creature_has_ranged_weapon(const Thing& creature);
int creature_has_object_ranged_attack(const Thing& creature);
int choose_ranged_attack(Thing& creature, int32_t distance);
int choose_melee_attack(Thing& creature, int32_t distance);
int choose_medium_attack(Thing& creature, int32_t distance);
int choose_close_attack(Thing& creature, int32_t distance);
int choose_priority_ranged_attack(Thing& creature);
int choose_combat_self_spell(Thing& creature);
// Starts the chosen attack at the target unless another instance runs, or the same one
// without a hold (asked again every turn of a fight, it would start over and never land).
void start_combat_attack(Thing& creature, int instance, const Thing& target);
// The moves give 1 when the creature stands in place and faces its enemy.
int combat_ranged_move(Thing& creature, Thing& enemy, int32_t distance, int continue_state);
int combat_melee_move(Thing& creature, Thing& enemy, int32_t distance, int continue_state);
int combat_waiting_move(Thing& creature, Thing& enemy, int32_t distance, int continue_state);
int combat_step_away(Thing& creature, Thing& enemy, int continue_state, int mirror);
// 1 when the creature was sent back into its guard post.
int setup_move_to_guard_post(Thing& creature, int continue_state);
int find_melee_position(Thing& creature, Thing& enemy, int32_t reach, int continue_state);
int creature_can_fight(const Thing& creature);
int creature_should_look_for_enemy(const Thing& creature);
