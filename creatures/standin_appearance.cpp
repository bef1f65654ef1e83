// STAND-INS until creature appearance is built: the picture never changes.
#include "creatures/appearance.h"

void update_creature_graphics(Thing&) {}
int creature_shows_walk_anim(const Thing&) { return 0; }
int creature_walk_frame_reached(const Thing&) { return 0; }
int thing_turn_direction_sign(const Thing&) { return 1; }
