// STAND-INS for the room services of the imps' jobs (see the header).
#include "rooms/standin_imp_room_calls.h"

#include "world/MAPWHO.h"

int trap_kind_shot_count(int) { return 1; }
int trap_kind_visibility_bits(int) { return 0; }

void clear_slab_display_flags(int cell_x, int cell_y) {
  const int sx = (cell_x & 255) / 3, sy = (cell_y & 255) / 3;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    m.flags = uint8_t(m.flags & ~(kCellDigMark | kCellGoldDigMark));
  }
}
