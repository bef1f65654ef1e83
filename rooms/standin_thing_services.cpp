#include "rooms/standin_thing_services.h"

#include "kernel/STRUCTS.h"
#include "kernel/thing_create.h"
#include "rooms/standin_player_actions.h"

int food_state_grows(Thing& food) {
  note_standin_action("food_state_grows", food.index);
  return 1;
}
int food_state_moves(Thing& food) {
  note_standin_action("food_state_moves", food.index);
  return 1;
}
int take_food_out_of_hatchery(Thing& food) {
  note_standin_action("take_food_out_of_hatchery", food.index);
  return 0;
}

void offer_object_in_temple(Thing& object, int temple_owner) {
  note_standin_action("offer_object_in_temple", object.index, temple_owner);
}
void remove_body_from_graveyard(Thing& body) { note_standin_action("remove_body_from_graveyard", body.index); }
int creature_flee_cave_in(Thing& creature) {
  note_standin_action("creature_flee_cave_in", creature.index);
  return 0;
}
