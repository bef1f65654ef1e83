#pragma once
// The class update function type and the number of thing classes. update_thing calls
// the entry of the thing's class in thing_update_table (kernel/thing_updates.h);
// ambient sounds (12) and power hazards (13) are called directly by the turn. An update
// gives 1, or 0 (or less) when the thing was deleted or must not be touched further.
#include "core/thing.h"

using ThingUpdateFunction = int (*)(Thing& thing);

inline constexpr int kThingClassCount = 14;
