#pragma once
// The navigation map: one byte per map cell (floor level in bits 0-3, 15 = solid;
// hazard floor in bit 4; a locked door's owner code + 1 in bits 5-7), the passability
// tests that compare two bytes of it, and the route filters the route code sets.
#include <cstdint>

using NavPassability = int (*)(uint8_t from, uint8_t to);

extern int32_t navigation_map_built;
extern int32_t nav_route_player;     // whose locked doors block; -1 nobody's
extern int32_t nav_may_cross_hazard; // hazard cells may be entered
extern NavPassability nav_passability_test;

int nav_passability(uint8_t from, uint8_t to);
int route_passability(uint8_t from, uint8_t to);

uint8_t get_navigation_byte(int x, int y);
int init_navigation_map();
int update_navigation_map_area(int x1, int y1, int x2, int y2);

// The game turn, for the navigation trace.
uint32_t nav_game_turn();
