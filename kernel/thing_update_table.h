#pragma once
// The class update function per ThingClass. update_thing calls the entry of the
// thing's class; ambient sounds (12) and power hazards (13) are called directly by the
// turn. An update gives 1, or 0 (or less) when the thing was deleted or must not be
// touched further.
#include "core/thing.h"

using ThingUpdateFunction = int (*)(Thing& thing);

inline constexpr int kThingClassCount = 14;
extern ThingUpdateFunction thing_update_table[kThingClassCount];

int update_object(Thing& object);
int update_shot(Thing& shot);
int update_effect_element(Thing& element);
int update_dead_creature(Thing& body);
int update_creature(Thing& creature);
int update_trap(Thing& trap);
int update_ambient_sound(Thing& thing);
int update_power_hazard(Thing& thing);

// The thing other than the shot, within 20 map cells, passing the target filter
// (1 creatures or hearts, 2 creatures, 3 enemy creatures or hearts, 4 enemy creatures,
// 5 own creatures or hearts, 6 own creatures, 8 anything) that the shot's heading
// points at most directly (within 38) and that it sees; 0 when none.
uint16_t shot_hit_target(Thing& shot, int filter);
void change_effect_element_kind(Thing& element, int kind);

// The creature steps of update_creature.
void process_creature_disease(Thing& creature);
void count_creature_statistics(Thing& creature);
void leave_creature_footprints(Thing& creature);
void creature_steps_on_corpse(Thing& creature);
