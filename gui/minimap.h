#pragma once
// The round mini-map of the side panel: a colour class per map cell, kept up to date
// where the map changes, and a disc drawn from the classes around the local camera,
// turned with the camera. Unrevealed cells show the panel art under the disc.
#include <cstdint>

inline constexpr int kMinimapSide = 256;
inline constexpr int kMinimapDiscUnits = 116;

// The class buffer, row by row (y * 256 + x).
extern uint8_t minimap_classes[kMinimapSide * kMinimapSide];

// Whether the pointer, in GUI units, lies inside the disc whose bounding square has its
// top-left corner at the given position.
bool pointer_in_circle_at(int32_t pointer_x, int32_t pointer_y, int32_t corner_x, int32_t corner_y);

// The class of one map cell for the local player.
uint8_t panmap_cell_class(int x, int y);
void panmap_update_area(int x, int y, int width, int height);
// Only notes that the classes of the area's slabs may have changed, for code that
// changes much of the map every turn (discovery): they are worked out again before the
// disc is next drawn, or by panmap_refresh_stale.
void panmap_mark_changed(int x, int y, int width, int height);
void panmap_refresh_stale();
// The disc with its top-left corner at (x, y) in units; zoom 256 is a cell per pixel.
void panmap_draw(int32_t x, int32_t y, int32_t zoom);
// One pixel of the disc, relative to its origin; outside the row's span it is ignored.
void panmap_plot(int32_t x, int32_t row, uint8_t colour);
void panmap_origin(int32_t* x, int32_t* y);
void panmap_build_colour_tables();
// Forgets the cached scale, so that the next draw reads the panel art again.
void panmap_forget_background();
// The colour of a class over background colour row `row` (for tests).
uint8_t panmap_colour(int row, uint8_t cell_class);
int panmap_background_count();
