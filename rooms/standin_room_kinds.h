#pragma once
// STAND-INS for the room-kind behaviour (lairs, hatchery food, graveyard bodies,
// training and the temple) that the room measures and room work call, until those
// room kinds are built. Each leaves the game as it is.
#include "kernel/thing.h"
#include "rooms/room_record.h"

void count_lairs(Room& room);
void count_hatchery_food(Room& room);
void count_graveyard_bodies(Room& room);
void hatchery_grow_food(Room& room);
// The creature's lair is forgotten (its lair room cleared).
void lair_remove_creature(Thing& creature, Room* room);
// Never: the creature is not sent to train.
int creature_can_train(const Thing& creature);
// Never: no route to the creature's lair is set.
int setup_move_to_lair(Thing& creature);
void creature_remove_temple_spells(Thing& creature);
// Deletes the food thing.
void food_thing_remove(Thing& food);
// The creature made at the entrance's centre for its owner, or none.
Thing* create_creature_at_entrance(Room& entrance, int kind);
