#pragma once
// Walks the things listed in one map cell, in list order. The next index is read before
// the visitor runs, so the visitor may free the thing it is given. The visitor gives
// true to stop. Cells off the 256 × 256 map are skipped.
#include <algorithm>
#include <cstdint>

#include "core/STRUCTS.h"
#include "core/thing.h"
#include "world/MAPWHO.h"

// The things of a map cell in list order until the visitor stops on one, which is given,
// or null; for a caller that has read the cell already.
template <typename Visit>
Thing* walk_things_of_cell(const MapElement& cell, Visit visit) {
  uint32_t index = map_first_thing(cell);
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* thing = thing_get(index);
    if (thing == nullptr) break;
    index = thing->mapwho_next;
    if (visit(*thing)) return thing;
  }
  return nullptr;
}

template <typename Visit>
Thing* walk_cell_things(int32_t x, int32_t y, Visit visit) {
  if (x < 0 || y < 0 || x > 255 || y > 255) return nullptr;
  return walk_things_of_cell(map_element_at(uint32_t(x), uint32_t(y)), visit);
}

// walk_cell_things over every cell of the rectangle (x0, y0)-(x1, y1), clamped to the map,
// row by row: the same visits in the same order as one call per cell, without testing
// each cell against the map's edges. Gives the thing the visitor stopped on, or null.
template <typename Visit>
Thing* walk_things_in_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, 255);
  y1 = std::min(y1, 255);
  for (int32_t y = y0; y <= y1; ++y) {
    const MapElement* cell = &map_element_at(uint32_t(x0), uint32_t(y));
    for (int32_t x = x0; x <= x1; ++x, ++cell) {
      uint32_t index = map_first_thing(*cell);
      for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
        Thing& thing = game.things[index];
        index = thing.mapwho_next;
        if (visit(thing)) return &thing;
        if (index >= uint32_t(kThingSlots)) break;
      }
    }
  }
  return nullptr;
}
