#pragma once
// The class update function per ThingClass. update_thing calls the entry of the
// thing's class; ambient sounds (12) and power hazards (13) are called directly by the
// turn. An update gives 1, or 0 (or less) when the thing was deleted or must not be
// touched further.
#include "kernel/thing.h"

using ThingUpdateFunction = int (*)(Thing& thing);

inline constexpr int kThingClassCount = 14;
extern ThingUpdateFunction thing_update_table[kThingClassCount];

int update_ambient_sound(Thing& thing);
int update_power_hazard(Thing& thing);
