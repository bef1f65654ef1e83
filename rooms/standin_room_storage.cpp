// STAND-INS for room storage and worker counts (see the header).
#include "rooms/standin_room_storage.h"

void count_treasure_gold(Room&) {}
void count_research_books(Room&) {}
void count_workshop_crates(Room&) {}
void count_workers_in_room(Room&) {}
