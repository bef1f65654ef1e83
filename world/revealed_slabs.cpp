/*
 * Keeps one byte of player bits per slab and one for the edge, built lazily: the first request
 * after a wholesale write scans the cells, and later marks update the bytes in place. Marks made
 * while the index is forgotten are wiped by that rebuild, which takes the bits from the cells
 * instead.
 */
#include "world/revealed_slabs.h"

#include <cstring>

#include "world/MAPWHO.h"

namespace {

RevealedSlabs index_of_map;
bool forgotten = true;

bool player_in_range(int player) { return player >= 0 && player < 4; }

// The players whose bit stands on the cell, and the index entry the cell belongs to.
uint8_t cell_players(int x, int y) { return uint8_t(map_revealed_bits(map_element_at(uint32_t(x), uint32_t(y)))); }
uint8_t& entry_of_cell(RevealedSlabs& r, int x, int y) {
  // Cell 254 falls in slab 84, the last; 255 is not below 3 * 85, so it goes to the edge byte.
  return x < 3 * kSlabsPerSide && y < 3 * kSlabsPerSide ? r.slab[(y / 3) * kSlabsPerSide + x / 3] : r.edge;
}

}  // namespace

RevealedSlabs& revealed_slabs() {
  if (forgotten) {
    std::memset(&index_of_map, 0, sizeof index_of_map);
    for (int y = 0; y < kMapCellsPerSide; ++y)
      for (int x = 0; x < kMapCellsPerSide; ++x) entry_of_cell(index_of_map, x, y) |= cell_players(x, y);
    forgotten = false;
  }
  return index_of_map;
}

void revealed_cell_marked(int player, int x, int y) {
  if (!player_in_range(player) || x < 0 || y < 0 || x >= kMapCellsPerSide || y >= kMapCellsPerSide) return;
  entry_of_cell(index_of_map, x, y) |= uint8_t(1u << player);
}

void revealed_slab_holds(int mask, int sx, int sy) {
  if (sx < 0 || sy < 0 || sx >= kSlabsPerSide || sy >= kSlabsPerSide) return;
  // Assigns rather than ORs, so players absent from the mask lose their bit.
  index_of_map.slab[sy * kSlabsPerSide + sx] = uint8_t(mask & 0xF);
}

void revealed_slab_marked(int player, int sx, int sy) {
  if (!player_in_range(player) || sx < 0 || sy < 0 || sx >= kSlabsPerSide || sy >= kSlabsPerSide) return;
  index_of_map.slab[sy * kSlabsPerSide + sx] |= uint8_t(1u << player);
}

void revealed_map_marked(int player) {
  if (!player_in_range(player)) return;
  for (uint8_t& s : index_of_map.slab) s |= uint8_t(1u << player);
  index_of_map.edge |= uint8_t(1u << player);
}

void revealed_map_cleared() {
  std::memset(&index_of_map, 0, sizeof index_of_map);
  // An all-zero index already matches a cleared map, so no rescan is needed.
  forgotten = false;
}

void revealed_map_forgotten() { forgotten = true; }

bool revealed_slabs_cover_the_map() {
  // A forgotten index cannot miss a bit, because the next request rebuilds it.
  if (forgotten) return true;
  for (int y = 0; y < kMapCellsPerSide; ++y)
    for (int x = 0; x < kMapCellsPerSide; ++x)
      if (cell_players(x, y) & ~entry_of_cell(index_of_map, x, y)) return false;
  return true;
}
