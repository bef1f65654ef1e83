#pragma once
// The navigation map built from the map cells, and its refresh over a rectangle.
#include <cstdint>

struct Thing;

uint8_t get_navigation_byte(int x, int y);
// 1 when the creature may enter hazard floors (its kind does not avoid them, or its
// movement flag 0x20 is set).
int creature_can_cross_hazard_floor(const Thing& thing);
int init_navigation_map();
int update_navigation_map_area(int x1, int y1, int x2, int y2);
// At the end of a turn that refreshed an area: the whole mesh built afresh from the
// navigation map, as after a load.
void settle_navigation_mesh();
