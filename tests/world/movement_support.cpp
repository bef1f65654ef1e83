/*
 * Builds small levels for the movement tests and plays creatures through them turn by turn.
 * build_level() has to run before make_creature(), since it clears the whole world and lays the
 * map on which the creature is then placed. drive_to() alternates a route step with
 * apply_creature_motion(), which spends the vector and speed held in the creature's Person.
 */
#include "movement_support.h"

#include <algorithm>

#include "core/STRUCTS.h"
#include "core/distance.h"
#include "core/records/person.h"
#include "kernel/thing_create.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"
#include "world/collide.h"

namespace movement {

void build_level(const std::vector<std::string>& rows) {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, rows);
  ceiling_setup(12, 4, 1);
  ceiling_compute_all();
  init_navigation_map();
  navigation_map_built = 1;
  game.level_values.routes_changed = 0;
}

Thing& make_creature(int cell_x, int cell_y, uint16_t solid_width, uint16_t speed) {
  game.creature_stats[1].max_turn_rate = 64;  // turning takes a few turns, as in play
  Thing* t = create_creature(cell_centre(cell_x, cell_y), 1, 0);
  t->solid_width = solid_width;
  t->solid_height = 300;
  t->second_width = solid_width;
  t->second_height = 300;
  Coord3d p = t->pos;
  p.z = uint16_t(get_thing_height_at(*t, p));
  move_thing_in_map(*t, p);
  person_of(*t)->base_speed = speed;
  return *t;
}

void apply_creature_motion(Thing& creature) {
  Person& person = *person_of(creature);
  const Velocity3 v = creature_movement_vector(person);
  const int32_t speed = std::abs(int32_t(person.move_speed));
  const int32_t length = int32_t(approx_distance_ints(0, 0, v.x, v.y));
  Velocity3 m{0, 0, 0};
  if (speed > 0 && length > 0) {
    if (length <= speed) {
      m = v;
    } else {
      // Scaled down to the speed: with speed 64 and length 200, an x of 100 becomes 32. z stays 0
      // here, while a vector short enough to be used whole keeps its own.
      m.x = int16_t(int32_t(v.x) * speed / length);
      m.y = int16_t(int32_t(v.y) * speed / length);
    }
  }
  creature.movement = m;
  creature_move_step(creature);
  // Both are spent now, so a turn that sets neither leaves the creature without leftover motion.
  set_creature_movement_vector(person, Velocity3{0, 0, 0});
  person.move_speed = 0;
}

int drive_to(Thing& creature, const Coord3d& target, int max_turns, int* max_wall_overlap) {
  for (int turn = 1; turn <= max_turns; ++turn) {
    const int r = creature_move_to(creature, target, person_of(creature)->base_speed, 0, 0);
    // Tested before any motion, so arrival on the first call returns 1 with no step applied.
    if (r == 1) return turn;
    if (r == -1) return -1;
    apply_creature_motion(creature);
    if (max_wall_overlap && thing_collides_with_map_at(creature, creature.pos)) ++*max_wall_overlap;
  }
  return max_turns + 1;
}

}  // namespace movement
