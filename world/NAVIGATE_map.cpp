// Navigation map and passability.
#include "world/NAVIGATE_map.h"

#include "core/GameStructure.h"
#include "world/NAVIGATE.h"

// Keeps the route filters' state and a plain step test, used until init_navigation_map installs
// route_passability.
int32_t navigation_map_built;
int32_t nav_route_player = -1;
int32_t nav_may_cross_hazard;
NavPassability nav_passability_test = nav_passability;

namespace {
int rise(uint8_t from, uint8_t to) { return int(to & 15) - int(from & 15); }
}  // namespace

int nav_passability(uint8_t from, uint8_t to) {
  // Level 3 to 5 rises 2 and is refused; 5 to 0 gives -5, so drops pass.
  if (rise(from, to) > 1) return 0;
  if (to & 0x10) return 2;
  return 1;
}


uint32_t nav_game_turn() { return game.game_turn; }
