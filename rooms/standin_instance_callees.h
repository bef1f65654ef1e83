#pragma once
// STAND-INS for the room, trap, barracks and creature-pool operations that creature
// instances, death and possession call, until their own parts are built. Each notes
// its call in the stand-in journal and changes nothing else.
#include <cstdint>

#include "kernel/thing.h"

struct Room;

void claim_neutral_room(Room& room, int player);
void claim_enemy_room(Room& room, int player);
void delete_room_slab(int sx, int sy, int gold_back);
void destroy_trap(Thing& trap);
void fire_trap_shot(Thing& trap, int32_t angle);
void barracks_gather_party(Thing& creature);
void add_to_creature_pool(int kind, int amount, int retain_unlimited);
