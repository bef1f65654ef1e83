#pragma once
// STAND-INS for the room and dungeon services that the level files and the level start
// call, until rooms and dungeons are built. Each does the least its caller relies on;
// replace each with the real operation.
#include <cstdint>
#include <functional>

#include "kernel/thing.h"

struct Room;

// Reveals what a player's creatures can reach from a map cell: nothing yet.
void reveal_area_from_position(int player, int x, int y);
// A creature in its owner's prison, torture room or guard post takes up that job;
// gives 0 (no job was set up) until the rooms exist.
int setup_creature_job_in_room(Thing& creature);
// Recounts every dungeon's room areas: nothing to count yet.
void recount_dungeon_areas();
// Calls fn(task kind, slab x, slab y) for each of the player's imp tasks: none yet.
void for_each_imp_task(int player, const std::function<void(int, int, int)>& fn);
