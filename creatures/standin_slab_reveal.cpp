// STAND-INS for revealing a slab to a player, until creature discovery is built: the
// nine cells' revealed bits are set directly.
#include "creatures/selection_and_discovery.h"
#include "world/MAPWHO.h"

void set_slab_revealed_mask(int player, int sx, int sy) {
  const uint32_t bit = player >= 0 && player < 4 ? 1u << player : 0;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    m.data = (m.data & 0x0FFFFFFFu) | (bit << 28);
  }
}

void reveal_slab_for_player(int player, int sx, int sy) {
  if (player < 0 || player >= 4) return;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    m.data |= 1u << (28 + player);
  }
}
