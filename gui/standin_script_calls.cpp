// STAND-IN for the event-list service that level scripts call; see the header.
#include "gui/standin_script_calls.h"

#include "kernel/GameStructure.h"
#include "rooms/EVENTS.h"

int create_information_event(int32_t text, int32_t slab_x, int32_t slab_y) {
  int32_t x = 0, y = 0;
  if (slab_x != 0 || slab_y != 0) {
    x = slab_x * 768 + 384;
    y = slab_y * 768 + 384;
  }
  // Every Gaoler gets it, so that all machines of a game hold the same events.
  int made = 0;
  for (int p = 0; p < kPlayerCount; ++p)
    if ((game.players[p].flags & kPlayerInUse) && p != game.player_numbers.hero_player_number)
      made = create_event(x, y, 21, p, -text);
  return made;
}
