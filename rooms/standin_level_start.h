#pragma once
// STAND-INS for the room and dungeon services that the level files and the level start
// call, until rooms and dungeons are built. Each does the least its caller relies on;
// replace each with the real operation.
#include <cstdint>
#include <functional>

#include "kernel/thing.h"

struct Room;

// Calls fn(task kind, slab x, slab y) for each of the player's imp tasks: none yet.
void for_each_imp_task(int player, const std::function<void(int, int, int)>& fn);
