#pragma once
// STAND-INS for the services of rooms, dungeons and powers that thing storage, thing
// creation, the game turn and the win/lose code call, until that code exists.
// Each does the least its caller relies on; replace each with the real operation.
#include <cstdint>

#include "kernel/thing.h"

struct Room;

void lair_remove_creature(Thing& creature, Room* room);

// Per-turn updates: nothing happens, except that update_rooms adds no share.
void update_rooms();
void play_ambient_room_sound();


