#pragma once
// Small exact searches for the thing nearest a map position among the things listed in
// a few map cells. The work states run them inside the game turn on every machine, so
// their cell order and tie-breaks (the first found wins) are synchronised behaviour.
#include <cstdint>

#include "core/thing.h"

// The 3 × 3 block around a cell: centre, north, east, south, west, then the corners.
extern const int8_t around_offsets[9][2];

using CreatureFilter = int (*)(const Thing& creature, int player);

// Searches around a position (x, y in 1/256 of a map cell), by |dx| + |dy|.
Thing* find_nearest_thing_filtered(uint16_t x, uint16_t y, CreatureFilter filter, int player);
Thing* find_nearest_player_thing(int player, uint16_t x, uint16_t y);
Thing* find_nearest_object_model(uint16_t x, uint16_t y, int player);

int creature_query_filter(const Thing& creature, int player);
int disease_target_filter(const Thing& creature, int player);
int chicken_target_filter(const Thing& creature, int player);

// Searches on the slab that holds map cell (x, y), by Chebyshev distance in cells.
Thing* nearest_spellbook(int x, int y);
Thing* nearest_workshop_box(int x, int y);
Thing* nearest_special_box(int x, int y);
Thing* nearest_object(int x, int y);
