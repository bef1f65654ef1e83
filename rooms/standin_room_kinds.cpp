// STAND-INS for the room-kind behaviour (see the header).
#include "rooms/standin_room_kinds.h"

void count_lairs(Room&) {}
void count_hatchery_food(Room&) {}
void count_graveyard_bodies(Room&) {}
