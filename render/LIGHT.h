#pragma once
// The light pool: creating, deleting and marking the lights of the game structure.
// Casting lights into the light map belongs to the renderer.
#include <cstdint>

#include "kernel/GameStructure.h"

uint16_t light_create(const LightDescription& description);
void light_delete(uint32_t index);
void light_reset_all();
bool light_is_allocated(uint32_t index);
Light* light_get(uint32_t index);

// A static light bound to a slab number, as slab placement makes them.
uint16_t light_create_for_slab(const Coord3d& pos, uint8_t intensity, uint16_t radius,
                               uint32_t slab_number);
// Deletes every light bound to the slab whose cell lies in x0..x1, y0..y1.
void light_delete_bound_to_slab(uint32_t slab_number, int x0, int y0, int x1, int y1);

void mark_static_lights_in_area(int x0, int y0, int x1, int y1);
void mark_dynamic_lights_in_area(int x0, int y0, int x1, int y1);
void reset_static_base_light(int x0, int y0, int x1, int y1);
