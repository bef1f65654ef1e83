/*
 * Records a creature's call to flee and answers 0.
 */
#include "rooms/standin_thing_services.h"

#include "rooms/standin_player_actions.h"

int creature_flee_cave_in(Thing& creature) {
  note_standin_action("creature_flee_cave_in", creature.index);
  return 0;
}
