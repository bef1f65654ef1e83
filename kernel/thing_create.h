#pragma once
// Thing creation by class: each creator takes a slot from the thing pool, fills the
// thing from its class's static table, links it into its class list and map cell, and
// gives the thing or none. Random values come from game_seed only.
#include <cstdint>

#include "core/thing.h"

inline constexpr int32_t kNoParent = -1;

Thing* create_thing(const Coord3d& pos, int thing_class, int model, int owner, int32_t parent);
Thing* create_object(const Coord3d& pos, uint16_t model, uint16_t owner, int32_t parent);
Thing* create_shot(const Coord3d& pos, int kind, int owner);
Thing* create_effect_element(const Coord3d& pos, int kind, int owner);
Thing* create_dead_creature(const Coord3d& pos, int kind, int mode, int owner, int level);
Thing* create_creature(const Coord3d& pos, int kind, int owner);
Thing* create_effect_generator(const Coord3d& pos, uint16_t kind, uint16_t range, uint16_t owner,
                               int32_t parent);
Thing* create_trap(const Coord3d& pos, int kind, int owner);
Thing* create_door(const Coord3d& pos, int kind, int orientation, int owner, int locked);
Thing* create_class13_thing(const Coord3d& pos, int power_level, int owner);

// Object model rows read by the map code.
int object_model_slab_change_rule(uint32_t model);
bool object_model_is_liquid_sensitive(uint32_t model);
// Restarts an object's animation from its model's row (the model may have changed).
void restart_object_animation(Thing& object);
