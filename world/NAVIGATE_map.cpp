// Navigation map and passability.
#include "world/NAVIGATE_map.h"

#include "kernel/report_error.h"
#include "world/NAVIGATE.h"

int32_t navigation_map_built;
int32_t nav_route_player = -1;
int32_t nav_may_cross_hazard;
NavPassability nav_passability_test = nav_passability;

namespace {
const char kModule[] = "world/NAVIGATE_map.cpp";
#define NAV_REPORT(message) report_error(kModule, __LINE__, message)

int rise(uint8_t from, uint8_t to) { return int(to & 15) - int(from & 15); }
}  // namespace

int nav_passability(uint8_t from, uint8_t to) {
  if (rise(from, to) > 1) return 0;
  if (to & 0x10) return 2;
  return 1;
}

int route_passability(uint8_t from, uint8_t to) {
  if (rise(from, to) > 1) return 0;
  if ((to & 0xF0) == 0) return 1;
  if (nav_route_player != -1) {
    const int owner = ((to & 0xE0) >> 5) - 1;
    if (owner == nav_route_player) return 0;
  }
  if (to & 0x10) return ((from & 0x10) || nav_may_cross_hazard) ? 1 : 0;
  return 1;
}

// Stand-in until the game structure lands: the trace only.
uint32_t nav_game_turn() { return 0; }
