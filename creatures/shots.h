#pragma once
// Shots: firing, the target filters a moving shot uses, and what a shot does when it
// hits a thing or the map.
#include <cstdint>

#include "creatures/shot_model.h"
#include "core/thing.h"

int creature_fire_shot(Thing& creature, Thing* target, int shot_kind, int hit_type);
int shot_hit_thing(Thing& shot, Thing& target, const Coord3d& pos);
int shot_hit_object(Thing& shot, Thing& object, const Coord3d& pos);
int shot_hit_map(Thing& shot, const Coord3d& pos);
int shot_hit_map_simple(Thing& shot, const Coord3d& pos);
int boulder_move(Thing& shot);

// Target filters (hit types 1..4, and 7: another owner's hearts).
bool thing_can_be_shot(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool creature_can_be_shot(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool shot_target_is_enemy(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool shot_target_is_enemy_creature(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);
bool shot_target_is_enemy_heart(const Thing& candidate, const Thing* parent, int32_t a, int32_t b);

// Columns of the shot kind's row that the mover reads.
bool shot_kind_passes_through_things(const Thing& shot);
bool shot_kind_hits_map(const Thing& shot);
