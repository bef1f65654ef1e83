#pragma once
// The per-class updates that update_thing runs around its generic steps, and the
// ambient sound and power hazard updates that the turn calls directly. The creature
// update is in kernel/creature_update.cpp, the object functions in kernel/objects.cpp.
#include "core/thing.h"
#include "kernel/thing_update_table.h"

extern ThingUpdateFunction thing_update_table[kThingClassCount];

int update_object(Thing& object);
int update_shot(Thing& shot);
int update_effect_element(Thing& element);
int update_dead_creature(Thing& body);

int update_trap(Thing& trap);
int update_ambient_sound(Thing& thing);
int update_power_hazard(Thing& thing);

// The thing other than the shot, within 20 map cells, passing the target filter
// (1 creatures or hearts, 2 creatures, 3 enemy creatures or hearts, 4 enemy creatures,
// 5 own creatures or hearts, 6 own creatures, 8 anything) that the shot's heading
// points at most directly (within 38) and that it sees; 0 when none.
uint16_t shot_hit_target(Thing& shot, int filter);
void change_effect_element_kind(Thing& element, int kind);
