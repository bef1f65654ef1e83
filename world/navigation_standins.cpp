// Stand-in for the navigation map refresh, until the navigation Parts are built.
#include "world/world_services.h"

int update_navigation_map_area(int, int, int, int) {
  game.level_values.routes_changed = 1;
  return 1;
}
