#include "kernel/standin_resync.h"

#include "kernel/standin_journal.h"

void resync_game() { note_standin_action("resync_game"); }
