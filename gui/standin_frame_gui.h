#pragma once
// STAND-INS for the GUI services the game picture calls, until those GUI parts are
// built. Each notes its call in one journal that tests read.
#include <cstdint>
#include <string>
#include <vector>

struct Sprite;

std::vector<std::string>& standin_frame_calls();
void note_frame_call(const char* what);

// The mini-map disc: every pixel inside the disc of the 116-unit square at (x, y),
// scaled by `size`, in the local player's colour.
void panmap_draw(int32_t x, int32_t y, int32_t size);
// A pixel at (x, y) inside the disc's square; pixels outside the disc are ignored.
void panmap_plot(int32_t x, int32_t y, uint8_t colour);
// The disc's top-left corner in pixels, set by panmap_draw.
void panmap_origin(int32_t* x, int32_t* y);


// The creature kind the GUI's hovered button shows (255 none).
uint8_t gui_hovered_creature_kind();

// The name of extra level `level` (50..79), "" when there is none.
const char* extra_level_name(uint32_t level);

// The trap model the GUI's hovered button shows (0 none).
uint8_t gui_hovered_trap_model();
// The thing a hovered panel button stands for (0 none).
uint16_t gui_hovered_thing();
// The map cell under the pointer on the mini-map (x, y within 0..254); false when none.
bool minimap_cell_under_pointer(int32_t* x, int32_t* y);
// The panel sprite of a creature kind's icon (0 none).
uint16_t creature_kind_icon(int kind);
