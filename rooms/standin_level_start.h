#pragma once
// STAND-INS for the room and dungeon services that the level files and the level start
// call, until rooms and dungeons are built. Each does the least its caller relies on;
// replace each with the real operation.
#include <cstdint>
#include <functional>

#include "kernel/thing.h"

struct Room;

// Makes a room of the kind for the owner from the slab and every slab of the same kind
// and owner joined to it: the room takes the slabs (their room index and the slab
// chain) and joins its owner's list of rooms of that kind. None when no room is free.
Room* create_room(int owner, int kind, int sx, int sy);
// The room of the slab under the thing, or none.
Room* room_at_thing_position(const Thing& thing);
// Clears the head of the level's chain of entrance rooms.
void clear_entrance_room_chain();
// A creature in its owner's prison, torture room or guard post takes up that job;
// gives 0 (no job was set up) until the rooms exist.
int setup_creature_job_in_room(Thing& creature);
// Calls fn(task kind, slab x, slab y) for each of the player's imp tasks: none yet.
void for_each_imp_task(int player, const std::function<void(int, int, int)>& fn);
