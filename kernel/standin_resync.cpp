#include "kernel/standin_resync.h"

#include "rooms/standin_player_actions.h"

void resync_game() { note_standin_action("resync_game"); }
