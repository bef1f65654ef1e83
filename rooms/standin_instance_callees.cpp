#include "rooms/standin_instance_callees.h"

#include "rooms/standin_player_actions.h"

void claim_neutral_room(Room&, int player) { note_standin_action("claim_neutral_room", player); }
void claim_enemy_room(Room&, int player) { note_standin_action("claim_enemy_room", player); }
void barracks_gather_party(Thing& creature) { note_standin_action("barracks_gather_party", creature.index); }
