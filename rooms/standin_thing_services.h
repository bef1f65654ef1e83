#pragma once
// STAND-INS for the room, food services that the per-class thing updates
// and the objects call, until those are built. Each notes its call
// (note_standin_action) and gives the neutral answer.
#include "kernel/thing.h"
#include "rooms/room_building.h"
#include "rooms/standin_room_kinds.h"

// Food: the food states 1 and 2, removing a food object, and taking it out of a hatchery.
int food_state_grows(Thing& food);
int food_state_moves(Thing& food);
int take_food_out_of_hatchery(Thing& food);
// Temples, graveyards, cave-ins and rooms.
void offer_object_in_temple(Thing& object, int temple_owner);
void remove_body_from_graveyard(Thing& body);
int creature_flee_cave_in(Thing& creature);
