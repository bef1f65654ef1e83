#pragma once
// Casting lights into the light maps: the offset table of cells around a light, the
// shadow test over ShadowAngles, the cache rows of dynamic lights and the per-turn
// refresh of the final map around the local camera.
#include <cstdint>

#include "core/records/light_records.h"
#include "core/thing.h"

// The table of cells around a light, by distance; built once per cleared structure.
void build_light_offset_table();
// Casts or re-applies one light into its map and stores its range.
void light_apply(Light& light);
// Refreshes the final light map over the cell rectangle (inclusive, 0..255).
void relight_area(int x0, int y0, int x1, int y1);
// Marks ShadowAngles over start..end - 1, wrapping past 2047.
void mark_shadow_span(int32_t start, int32_t end);
// The light value at a position, bilinear over the final map.
int32_t get_light_at_position(const Coord3d& pos);
// Up to four light positions for a thing's shadows; the count found.
int find_nearest_lights(const Coord3d& pos, Coord3d out[4]);
