#pragma once
// STAND-INS for the room, trap, barracks and creature-pool operations that creature
// instances, death and possession call, until their own parts are built. Each notes
// its call in the stand-in journal and changes nothing else.
#include <cstdint>

#include "kernel/thing.h"
#include "rooms/generation.h"
#include "rooms/standin_thing_services.h"
#include "rooms/traps.h"

struct Room;

void claim_neutral_room(Room& room, int player);
void claim_enemy_room(Room& room, int player);
void barracks_gather_party(Thing& creature);
