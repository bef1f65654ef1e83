#pragma once
// What the 3D engine learnt about the pointer while drawing the previous frame: where
// the pointer lay relative to the view (negative: outside) and the map places it
// picked on the floor and on wall tops (cell × 256 + fraction). Local to this machine.
#include <cstdint>

struct PickResult {
  int32_t floor_x;
  int32_t floor_y;
  int32_t top_x;
  int32_t top_y;
  int32_t floor_element;  // the floor cell's map index
};

struct EnginePointer {
  int32_t x = -1;  // pixels from the view's left edge
  int32_t y = -1;
  PickResult pick{};
};
