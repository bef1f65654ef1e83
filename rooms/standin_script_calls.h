#pragma once
// STAND-INS for the room and dungeon services that level scripts call, until creature
// generation, research and doors are built: each does what the script relies on.
#include <cstdint>

// count -1 unlimited, 0 empty, else added; an unlimited pool takes the count unless
// retain_unlimited is set.
void add_to_creature_pool(int kind, int32_t count, int retain_unlimited);
// Empties the player's research list and marks it cleared.
void clear_research(int player);
// Appends an entry to the player's research list; 0 with a report when it is full.
int add_research_item(int player, int32_t kind, int32_t item, int32_t cost);
// 1 when the player owns a door of that kind on the map.
int player_has_door_of_model(int kind, int player);
