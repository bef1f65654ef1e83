#pragma once
// A level for the movement tests: slab art built through the data kit's map builder,
// with ceilings and the navigation mesh, and creatures driven through the real route
// and move code turn by turn.
#include <string>
#include <vector>

#include "core/map_coords.h"
#include "core/thing.h"

namespace movement {

// Builds the slab rows (map builder characters), ceilings and navigation.
void build_level(const std::vector<std::string>& rows);
// A creature of player 0 at the centre of cell (x, y), the given box and speed.
Thing& make_creature(int cell_x, int cell_y, uint16_t solid_width = 150, uint16_t speed = 64);
// What the creature update does with a set speed: the movement vector scaled to the
// speed becomes this turn's movement, and the creature's move step applies it.
void apply_creature_motion(Thing& creature);
// Turns of creature_move_to towards the target until arrival; -1 for no route, or the
// number of turns taken (capped).
int drive_to(Thing& creature, const Coord3d& target, int max_turns, int* max_wall_overlap = nullptr);

}  // namespace movement
