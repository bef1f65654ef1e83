// STAND-INS for the room services of the level files and level start (see the header).
#include "rooms/standin_level_start.h"

#include <algorithm>
#include <vector>

#include "kernel/STRUCTS.h"
#include "rooms/imp_tasks_standin.h"
#include "world/SLAB.h"
#include "world/world_services.h"

Room* create_room(int owner, int kind, int sx, int sy) {
  if (!slab_on_map(sx, sy) || kind <= 0 || kind >= kRoomKinds) return nullptr;
  Room* room = alloc_room();
  if (!room) return nullptr;
  room->owner = static_cast<int8_t>(owner);
  room->kind = static_cast<uint16_t>(kind);
  const uint8_t slab_kind = slab_at(sx, sy).slab;
  // Flood the slabs of the same kind and owner, chaining them from the first.
  std::vector<uint32_t> open{static_cast<uint32_t>(sy * kSlabsPerSide + sx)};
  game.slab_map[open[0]].room = static_cast<uint8_t>(room->index);
  uint32_t first = open[0];
  uint32_t last = first;
  int32_t count = 0;
  while (!open.empty()) {
    const uint32_t n = open.back();
    open.pop_back();
    if (count > 0) game.slab_map[last].next_slab = static_cast<uint16_t>(n);
    game.slab_map[n].next_slab = 0;
    last = n;
    ++count;
    const int x = static_cast<int>(n % kSlabsPerSide);
    const int y = static_cast<int>(n / kSlabsPerSide);
    const int dx[4] = {1, -1, 0, 0};
    const int dy[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
      if (!slab_on_map(x + dx[i], y + dy[i])) continue;
      SlabMap& s = slab_at(x + dx[i], y + dy[i]);
      if (s.slab != slab_kind || slab_owner(s) != owner || s.room != 0) continue;
      s.room = static_cast<uint8_t>(room->index);
      open.push_back(static_cast<uint32_t>((y + dy[i]) * kSlabsPerSide + x + dx[i]));
    }
  }
  set_room_first_slab(*room, first);
  set_room_slab_count(*room, count);
  if (Dungeon* d = dungeon_get(owner); d && owner != kNeutralPlayer) {
    room->next_of_kind = d->first_room_of_kind[kind];
    if (Room* next = room_get(d->first_room_of_kind[kind])) next->prev_of_kind = room->index;
    d->first_room_of_kind[kind] = room->index;
  }
  return room;
}

Room* room_at_thing_position(const Thing& thing) {
  return room_get(slab_at_cell(thing.pos.x >> 8, thing.pos.y >> 8).room);
}

void clear_entrance_room_chain() {}
int setup_creature_job_in_room(Thing&) { return 0; }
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
