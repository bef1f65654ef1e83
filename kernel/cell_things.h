#pragma once
// Walks the things listed in one map cell, in list order. The next index is read before
// the visitor runs, so the visitor may free the thing it is given. The visitor gives
// true to stop. Cells off the 256 × 256 map are skipped.
#include <cstdint>

#include "kernel/STRUCTS.h"
#include "kernel/thing.h"
#include "world/MAPWHO.h"

template <typename Visit>
Thing* walk_cell_things(int32_t x, int32_t y, Visit visit) {
  if (x < 0 || y < 0 || x > 255 || y > 255) return nullptr;
  uint32_t index = map_first_thing(map_element_at(uint32_t(x), uint32_t(y)));
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* thing = thing_get(index);
    if (thing == nullptr) break;
    index = thing->mapwho_next;
    if (visit(*thing)) return thing;
  }
  return nullptr;
}
