// STAND-INS until creature selection and discovery are built: searches find nothing;
// a route is taken to exist; nothing is revealed by walking.
#include "creatures/selection_and_discovery.h"

#include "world/ROUTES.h"

// Gives callers fixed answers that take no account of their arguments, so no search, selection or
// reveal here depends on the map. The one computed result is creature_has_path_to, which asks for
// the creature's route length.
Thing* find_next_creature_for_panel(int, int, int) { return nullptr; }
int zoom_to_next_creature(int, int) { return 0; }
Thing* pick_up_next_creature(int, int, int) { return nullptr; }
Thing* find_highest_level_creature(int, int) { return nullptr; }
Thing* find_lowest_level_creature(int, int) { return nullptr; }
int find_next_annoyed_creature(int, int) { return 0; }
Thing* find_nearest_power_target_around(int, int, int) { return nullptr; }
Thing* find_nearest_selectable_thing_around(int, int, int) { return nullptr; }
Thing* find_visible_enemy_dungeon_heart(Thing&) { return nullptr; }
Thing* find_first_model6_creature() { return nullptr; }
bool model6_creature_is_imprisoned(int) { return false; }
int set_query_creature(int, Thing*) { return 0; }
int dead_creature_not_held(const Thing&) { return 1; }
// A route length of INT32_MAX is read as no route; each other length, 0 included, counts as a
// path. The door choice goes on to the route search unchanged.
int creature_has_path_to(Thing& creature, const Coord3d& pos, int ignore_doors) {
  return get_creature_route_length(creature, pos, ignore_doors) != INT32_MAX;
}
int init_creature_route_to(Thing&, const Coord3d&, int) { return 1; }
void reveal_area_at_slab(Thing&, int, int) {}
