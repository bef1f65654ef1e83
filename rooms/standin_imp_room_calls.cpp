// STAND-INS for the room services of the imps' jobs (see the header).
#include "rooms/standin_imp_room_calls.h"

#include "kernel/report_error.h"
#include "world/MAPWHO.h"

int dungeon_can_pay_training(const Thing&) { return 0; }
int trap_kind_shot_count(int) { return 1; }
int trap_kind_visibility_bits(int) { return 0; }

void add_body_to_graveyard(Room& room, Thing&) {
  if (room.used_capacity >= room.total_capacity) {
    report_error("ROOM", __LINE__, "Graveyard has no space for another corpse");
    return;
  }
  room.used_capacity = uint16_t(room.used_capacity + 1);
}

void clear_slab_display_flags(int cell_x, int cell_y) {
  const int sx = (cell_x & 255) / 3, sy = (cell_y & 255) / 3;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
    m.flags = uint8_t(m.flags & ~(kCellDigMark | kCellGoldDigMark));
  }
}
