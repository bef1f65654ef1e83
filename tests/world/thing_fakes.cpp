#include "thing_fakes.h"

// Thing creation and freeing are the kernel's own; these helpers only reset the
// world between tests and count the things in use.

#include <cstring>

#include "kernel/STRUCTS.h"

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
}  // namespace fakes
