#pragma once
// Where the players' revealed bits may stand on the map, a slab at a time. The bits live
// in the map cells; this index over them is local to the machine and only says where to
// look, so that a player's sight can be cleared without reading every cell. It may name a
// slab that holds no bit (that costs time only) but never misses one: every writer that
// sets a bit marks it here, and whatever writes the map wholesale forgets the index,
// which is then built again from the cells when next asked for.
#include <cstdint>

#include "core/records/slab_map.h"

struct RevealedSlabs {
  uint8_t slab[kSlabCount];  // bit p: player p's bit may stand on one of the slab's nine cells
  uint8_t edge;              // bit p: ... on a cell of row or column 255, which is no slab's
};

// The index, built from the cells first if the map was written wholesale since.
RevealedSlabs& revealed_slabs();

// Player p's (0..3) bit was set on the cell.
void revealed_cell_marked(int player, int x, int y);
// The slab's nine cells now hold exactly the players of the mask (bits 0..3).
void revealed_slab_holds(int mask, int sx, int sy);
void revealed_slab_marked(int player, int sx, int sy);
// Every cell now holds the player's bit.
void revealed_map_marked(int player);
// No cell holds any player's bit.
void revealed_map_cleared();
// The map was written wholesale (a saved or resynchronised game, a test's fixture).
void revealed_map_forgotten();

// Whether every revealed bit on the map stands where the index says it may.
bool revealed_slabs_cover_the_map();
