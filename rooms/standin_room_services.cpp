#include "rooms/standin_room_services.h"

#include "kernel/STRUCTS.h"

void process_player_research(int player) {}
void process_manufacture(int player) {}

bool is_bonus_level(uint32_t level) { return level >= 100 && level <= 105; }


void reveal_whole_map(int player) {}
