#pragma once
// The lights of the game structure and the light maps they make. The pool and the
// lists live here; casting (shadows, the cache rows, the per-turn refresh) is in
// render/light_cast.cpp. Lights are relit around the local camera, so every byte they
// own is machine-local (docs/lockstep.md).
#include <cstdint>

#include "core/GameStructure.h"

// Things make and move their lights only while this is set.
extern bool lights_on;

// Whether the light maps follow the game: relit around the local camera each turn and
// marked where the map changes. Only drawn frames read them and every light byte is
// machine-local, so a run that never draws, saves or dumps its game (the headless
// runner) clears this before the level starts.
extern bool light_maps_kept;

uint16_t light_create(const LightDescription& description);
void light_delete(uint32_t index);
void light_reset_all();
bool light_is_allocated(uint32_t index);
Light* light_get(uint32_t index);

void light_set_position(uint32_t index, const Coord3d& pos);
void light_set_intensity(uint32_t index, uint8_t value);
uint8_t light_get_intensity(uint32_t index);
void light_turn_on(uint32_t index);
void light_turn_off(uint32_t index);
// Lights of hands and creatures: cast every turn, no cache row kept.
void light_set_size_flag(uint32_t index);
void light_set_minimum_size(uint32_t index, int min_radius_cells, int min_intensity);
void light_list_remove(Light& light, ThingList& list);

// A static light bound to a slab number, as slab placement makes them.
uint16_t light_create_for_slab(const Coord3d& pos, uint8_t intensity, uint16_t radius,
                               uint32_t slab_number);
// Deletes every light bound to the slab whose cell lies in x0..x1, y0..y1.
void light_delete_bound_to_slab(uint32_t slab_number, int x0, int y0, int x1, int y1);

void mark_static_lights_in_area(int x0, int y0, int x1, int y1);
void mark_dynamic_lights_in_area(int x0, int y0, int x1, int y1);
void reset_static_base_light(int x0, int y0, int x1, int y1);
void set_light_quality(int on);

// ---- render/light_cast.cpp ----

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
