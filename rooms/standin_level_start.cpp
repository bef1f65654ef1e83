// STAND-INS for the room services of the level files and level start (see the header).
#include "rooms/standin_level_start.h"

#include <algorithm>
#include <vector>

#include "kernel/STRUCTS.h"
#include "creatures/imp_tasks.h"
#include "creatures/selection_and_discovery.h"
#include "world/SLAB.h"
#include "world/world_services.h"

void for_each_imp_task(int player, const std::function<void(int, int, int)>& fn) {
  for (int i = 0; i < imp_task_used_length(player); ++i) {
    const int kind = imp_task_kind(player, i);
    const int cell = imp_task_cell(player, i);
    if (kind != 0) fn(kind, (cell & 0xFF) / 3, (cell >> 8) / 3);
  }
}
