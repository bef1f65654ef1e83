#pragma once
// STAND-INS for the room-kind behaviour (lairs, hatchery food, graveyard bodies) that
// the room measures call, until those room kinds are built. Each leaves the room as
// it is.
#include "rooms/room_record.h"

void count_lairs(Room& room);
void count_hatchery_food(Room& room);
void count_graveyard_bodies(Room& room);
