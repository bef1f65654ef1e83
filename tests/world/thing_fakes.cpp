#include "thing_fakes.h"

// Thing creation and freeing are the kernel's own; these helpers only reset the
// world between tests and count the things in use.

#include <cstring>

#include "core/STRUCTS.h"
#include "kernel/thing_delete.h"
#include "rooms/doors.h"
#include "world/MAPWHO.h"

namespace fakes {

void reset_world() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();  // the kernel's pool needs its stack of free indices
}

int things_in_use() {
  int n = 0;
  for (int i = 1; i < kThingSlots; ++i) n += (game.things[i].flags & kThingInUse) ? 1 : 0;
  return n;
}

Thing& place_door(int cx, int cy, int owner, uint8_t locked) {
  const Coord3d pos{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), 0};
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if (t.flags & kThingInUse) continue;
    t = Thing{};
    t.flags = kThingInUse;
    t.index = uint16_t(i);
    t.thing_class = kThingDoor;
    t.owner = int8_t(owner);
    t.pos = pos;
    set_door_locked(t, locked);
    place_thing_in_mapwho(t);
    return t;
  }
  return game.things[0];
}
}  // namespace fakes
