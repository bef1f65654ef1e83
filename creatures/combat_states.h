#pragma once
// Fights: entering combat, the melee and ranged attacker slots of a creature's
// enemy, fights to the death, fleeing, and fights with doors and objects.
#include <cstdint>

#include "core/thing.h"

int creature_choose_combat(Thing& creature);
// The combat step of a creature's turn: on its turn of eight it looks for an enemy and,
// finding no fight, for an enemy heart in sight; a door of another player recorded in
// its way is attacked.
void creature_combat_check(Thing& creature);
// The heart a creature without a fight, or waiting for one, turns on:
// find_visible_enemy_dungeon_heart.
Thing* enemy_heart_in_sight(Thing& creature);
void creature_engage_enemy(Thing& creature, Thing& enemy, int attack_type);
// Attacker slots of the enemy: 1 when a slot was taken.
int add_melee_attacker(Thing& creature, Thing& enemy);
int add_ranged_attacker(Thing& creature, Thing& enemy);
void remove_melee_attacker(Thing& creature, Thing& enemy);
void remove_ranged_attacker(Thing& creature, Thing& enemy);
void remove_waiting_fighter(Thing& creature);
int creature_remove_all_attackers(Thing& creature);
int creature_add_till_death_fight(Thing& creature, Thing& enemy, int attack_type);
void set_creature_flee_position(Thing& creature);
int get_flee_position(const Thing& creature, Coord3d& pos);
int start_object_combat(Thing& creature, Thing& object);
int start_door_combat(Thing& creature, Thing& door);
int end_door_fight_when_hit(Thing& creature);
// 1 when the waiting fighter acted or found no enemy.
int process_creature_fight(Thing& creature);
void displace_weakest_attacker(Thing& creature, Thing& enemy, int attack_type);

// State functions, entered only through the state table.
int creature_in_combat_state(Thing& creature);
int creature_in_combat_cleanup(Thing& creature);
int fight_object_state(Thing& creature);
int fight_object_cleanup(Thing& creature);
int fight_door_state(Thing& creature);
int fight_door_cleanup(Thing& creature);
int flee_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_combat_states();
