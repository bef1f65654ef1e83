// STAND-IN for the event-list service that level scripts call; see the header.
#include "gui/standin_script_calls.h"

#include "kernel/program_state.h"
#include "rooms/EVENTS.h"

int create_information_event(int32_t text, int32_t slab_x, int32_t slab_y) {
  int32_t x = 0, y = 0;
  if (slab_x != 0 || slab_y != 0) {
    x = slab_x * 768 + 384;
    y = slab_y * 768 + 384;
  }
  return create_event(x, y, 21, local_player_number, -text);
}
