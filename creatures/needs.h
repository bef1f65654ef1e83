#pragma once
// A creature's needs each turn: hunger, pay, sleep and healing, with the sleep states.
#include <cstdint>

#include "core/records/creature_stats.h"
#include "core/thing.h"

void update_creature_needs(Thing& creature);
int creature_need_timer_step(Thing& creature);
int creature_can_go_to_sleep(const Thing& creature);
int need_sleep_critical(Thing& creature, const CreatureStats& stats);
int need_pay(Thing& creature, const CreatureStats& stats);
int need_food(Thing& creature, const CreatureStats& stats);
int need_sleep_to_heal(Thing& creature, const CreatureStats& stats);

// State functions, entered only through the state table.
int go_to_lair_to_sleep_state(Thing& creature);
int sleep_state(Thing& creature);
int sleep_cleanup(Thing& creature);
int arrive_at_lair_to_sleep_state(Thing& creature);
// Fills this subsystem's rows of the state table.
void register_need_states();
