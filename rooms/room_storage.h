#pragma once
// Room storage: gold hoards of treasure rooms, spellbooks of research rooms and crates
// of workshops, recounted with the room's capacity.
#include "core/GameStructure.h"
#include "core/records/room_record.h"

void count_treasure_gold(Room& room);
Thing* gather_gold_into_hoard(Room& room, int sx, int sy, Thing* hoard);
void count_research_books(Room& room);
void count_workshop_crates(Room& room);
int find_treasure_slab_with_space(Thing& creature, const Room& room);

// Whether a thing is a stored item of a research room or of a workshop.
bool thing_is_stored_spellbook(const Thing& thing);
bool thing_is_stored_crate(const Thing& thing);
