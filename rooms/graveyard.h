#pragma once
// The graveyard: corpses decompose there, and every so many a vampire rises for its owner.
#include "core/thing.h"
#include "core/records/room_record.h"

// A corpse's class data: the kept data byte (its level) at 0 and the in-graveyard flag
// at 1; its health counts the decay down.
inline constexpr int kCorpseDataAt = 0;
inline constexpr int kCorpseInGraveyardAt = 1;

void add_body_to_graveyard(Thing& corpse, Room& graveyard);
void remove_body_from_graveyard(Thing& corpse);
int create_graveyard_vampire(Room& graveyard);
void count_graveyard_bodies(Room& graveyard);
