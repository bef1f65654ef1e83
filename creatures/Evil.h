#pragma once
// A Gaoler's creatures at work and at leisure: job choice, room jobs, pay, idle
// self-spells, and the wander lists of random points in each dungeon.
#include <cstdint>

#include "core/thing.h"

struct Player;
struct Room;

int creature_model_has_job(const Thing& creature, uint32_t job_flag);
int creature_choose_job(Thing& creature, uint32_t job_flag);
int creature_goto_room_job(Thing& creature, Room& room);
int creature_go_damage_room_at(Thing& creature, int cell_x, int cell_y);
int choose_idle_self_spell(Thing& creature);
// Called in the creature's turn, which holds its control record.
struct Person;
int creature_cast_idle_self_spell(Thing& creature, const Person& person);

// Wander lists: list 0 or 1 of a player.
void build_wander_list(int player, int list);
void refresh_wander_list(Player& player, int list);
int get_random_wander_point(int player, int list, int32_t& x, int32_t& y);
int wander_slab_qualifies(int player, int list, uint32_t cell);

// State functions, entered only through the state table.
int creature_idle_state(Thing& creature);
int called_to_arms_state(Thing& creature);
int hold_audience_state(Thing& creature);
int hold_audience_cleanup(Thing& creature);
int go_to_treasury_for_pay_state(Thing& creature);
int take_pay_state(Thing& creature);
int take_pay_move_check(Thing& creature);
int gather_at_point_state(Thing& creature);
int wait_at_door_state(Thing& creature);
int angry_wander_state(Thing& creature);
int stalk_enemy_state(Thing& creature);
int stalk_enemy_cleanup(Thing& creature);
int at_call_to_arms_state(Thing& creature);
int wander_state(Thing& creature);
int damage_rooms_state(Thing& creature);
int damage_rooms_move_check(Thing& creature);
int wander_dungeon_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_gaoler_job_states();
