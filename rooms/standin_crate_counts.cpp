// STAND-INS for the crate counts (see the header).
#include "rooms/standin_crate_counts.h"

#include "rooms/standin_player_actions.h"

void add_crate_to_dungeon(int player, int thing_class, int kind) {
  note_standin_action("add_crate_to_dungeon", player, thing_class, kind);
}
int remove_crate_from_dungeon(int player, int thing_class, int kind) {
  note_standin_action("remove_crate_from_dungeon", player, thing_class, kind);
  return 1;
}
