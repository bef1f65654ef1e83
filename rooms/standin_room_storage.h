#pragma once
// STAND-INS for the counts of what a room stores and of the creatures working in it,
// until room storage and creatures in rooms are built. Each leaves the room as it is.
#include "rooms/room_record.h"

void count_treasure_gold(Room& room);
void count_research_books(Room& room);
void count_workshop_crates(Room& room);
void count_workers_in_room(Room& room);
