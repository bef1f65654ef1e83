#pragma once
// Hatchery food: food grows through three stages into chickens that walk, flee and
// cluck; hungry creatures walk to a hatchery and eat the nearest chicken.
#include "core/thing.h"
#include "core/records/room_record.h"

// Food object models.
inline constexpr int kFoodNew = 9;
inline constexpr int kFoodStage1 = 40;
inline constexpr int kFoodStage2 = 41;
inline constexpr int kFoodStage3 = 42;
// A food object's class data: timer (s16), walk counter (s8), pause counter (u8),
// heading (u16), kill flag (u8).
inline constexpr int kFoodTimerAt = 0;
inline constexpr int kFoodWalkAt = 2;
inline constexpr int kFoodPauseAt = 3;
inline constexpr int kFoodHeadingAt = 4;
inline constexpr int kFoodKillAt = 6;
// The food-freeze flag of a creature (hold_flags).
inline constexpr uint8_t kHoldFoodFrozen = 0x01;

void hatchery_grow_food(Room& room);
void count_hatchery_food(Room& room);
int food_growth_update(Thing& food);
int chicken_update(Thing& chicken);
int creature_is_hungry(const Thing& creature);
void freeze_food(Thing& food);
int hatchery_choose_food(Thing& creature, Room& room);
void start_eating_food(Thing& creature, Thing& food, Room* room);
int take_food_out_of_hatchery(Thing& food);
void food_thing_remove(Thing& food);
void kill_player_chickens(int player);

int hatchery_go_eat_state(Thing& creature);
int hatchery_look_for_food_state(Thing& creature);
int hatchery_reach_food_state(Thing& creature);
int hatchery_eating_state(Thing& creature);
int chicken_creature_wander_state(Thing& creature);
int chicken_creature_move_state(Thing& creature);
