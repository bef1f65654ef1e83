// STAND-INS for the creature services of the level start (see the header).
#include "creatures/standin_level_start.h"

#include "world/MAPWHO.h"
#include "world/slab_map.h"

void free_swipe_graphics() {}

void build_wander_list(int, int) {}

void reveal_slab_for_player(int player, int sx, int sy) {
  if (player < 0 || player > 3 || sx < 0 || sy < 0 || sx >= kSlabsPerSide || sy >= kSlabsPerSide)
    return;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(3 * sx + j % 3, 3 * sy + j / 3);
    m.data |= 1u << (28 + player);
  }
}

void set_creature_anger_if_not_annoyed(Thing&, int) {}

void reapply_creature_swaps() {}
