#pragma once
// The journal that the picture's stand-ins (render/standin_*) note their calls in,
// until those parts are built; tests read it.
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string>& standin_frame_calls();
void note_frame_call(const char* what);

// The map cell under the pointer on the mini-map (x, y within 0..254); false when none.
bool minimap_cell_under_pointer(int32_t* x, int32_t* y);
// The panel sprite of a creature kind's icon (0 none).
uint16_t creature_kind_icon(int kind);
