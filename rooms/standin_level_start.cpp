// STAND-INS for the room services of the level files and level start (see the header).
#include "rooms/standin_level_start.h"

#include <algorithm>
#include <vector>

#include "kernel/STRUCTS.h"
#include "rooms/imp_tasks_standin.h"
#include "world/SLAB.h"
#include "world/world_services.h"

void for_each_imp_task(int player, const std::function<void(int, int, int)>& fn) {
  const Dungeon* d = dungeon_get(player);
  if (!d) return;
  // The entries {kind, u16 centre cell} at +2827 of the record (rooms/imp_tasks_standin.h).
  const uint8_t* entries = reinterpret_cast<const uint8_t*>(d) + 2827;
  const int used = std::min(imp_task_used_length(player), kImpTaskSlots);
  for (int i = 0; i < used; ++i) {
    const uint8_t* e = entries + 3 * i;
    const int cell = e[1] | (e[2] << 8);
    if (e[0] != 0) fn(e[0], (cell & 0xFF) / 3, (cell >> 8) / 3);
  }
}
