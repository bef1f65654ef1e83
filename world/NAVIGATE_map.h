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
// The test in force once the map is built: a rise of more than one level is refused;
// the route player's own locked doors are closed to its routes; hazards are entered
// only from a hazard or when allowed.
inline int route_passability(uint8_t from, uint8_t to) {
  if (int(to & 15) - int(from & 15) > 1) return 0;
  if ((to & 0xF0) == 0) return 1;
  if (nav_route_player != -1) {
    // Door owner codes: players 0..3 as themselves, 5 the heroes (player 4), 6 the
    // neutral player (5); 4 names no player.
    static constexpr int8_t kCodeOwner[8] = {-2, 0, 1, 2, 3, -2, 4, 5};
    if (kCodeOwner[to >> 5] == nav_route_player) return 0;
  }
  if (to & 0x10) return ((from & 0x10) || nav_may_cross_hazard) ? 1 : 0;
  return 1;
}

struct Thing;

// The game turn, for the navigation trace.
uint32_t nav_game_turn();
