/*
 * Notes the creature's index as the first value; the other three stay 0.
 */
#include "rooms/standin_instance_callees.h"

#include "rooms/standin_player_actions.h"

void barracks_gather_party(Thing& creature) { note_standin_action("barracks_gather_party", creature.index); }
