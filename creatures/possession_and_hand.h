#pragma once
// Direct control of a creature and riding along in one. The hand that picks things up
// is in creatures/hand.h.
#include <cstdint>

#include "core/thing.h"

void control_thing_as_passenger(int player, Thing& thing);
int control_creature_directly(int player, Thing& thing);
Thing* create_possession_creature(int player, int kind, const Coord3d& pos);
void leave_ride_along(int player, Thing& thing);
void release_possession(int player, Thing& thing);
void release_possession_on_death(Thing& creature);
int creature_is_player_controlled(const Thing& creature);
// The reveal range in slabs.
int view_range_for_thing(const Thing& thing);
void end_lens_effect_for_local(Thing& creature);
