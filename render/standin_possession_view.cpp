/*
 * Hands the lens number on to note_standin_action and keeps nothing here.
 */
#include "render/standin_possession_view.h"

#include "rooms/standin_player_actions.h"

void eyelens_setup(int lens) { note_standin_action("eyelens_setup", lens); }
