#pragma once
// The scavenger room: scavengers gather points for their own kind, which lure a creature
// of that kind away from another player or draw one from the level's pool.
#include <cstdint>

#include "core/thing.h"

// The scavenge value of a kind at a level: v + v × level × 35 / 100.
int64_t scavenge_value(int kind, int level);
int scavenge_step(Thing& scavenger);
int scavenge_creature(Thing& victim, Thing& scavenger);
int scavenge_from_pool(Thing& scavenger);
// Whether a creature may be targeted by a scavenger of the player.
bool creature_may_be_scavenged(const Thing& creature, int player, int kind);

int scavenge_start_state(Thing& creature);
int scavenge_state(Thing& creature);
int scavenge_lured_state(Thing& creature);
int scavenged_transport_state(Thing& creature);
int scavenged_arrival_state(Thing& creature);
