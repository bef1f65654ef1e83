#pragma once
// How a creature looks each turn: drawn, translucent or hidden; which of its kind's
// 22 animation slots it shows and at what speed; its tint; and the walk animation
// queries of the footsteps and footprints.
#include "core/thing.h"

// Draw class (thing byte 80) bit 0: the next update keeps the creature's animation.
inline constexpr uint8_t kDrawSkipAnimationOnce = 0x01;

void update_creature_graphics(Thing& creature);
// The same, for a creature whose control record the caller holds (the creature's turn).
struct Person;
void update_creature_graphics(Thing& creature, Person& person);
int creature_shows_walk_anim(const Thing& creature);
// 1 at walk frame 1, 2 at frame 4, on the turn the frame changes; else 0.
int creature_walk_frame_reached(const Thing& creature);
// The side a walking thing's body leans to this frame, for the first-person camera's
// sway: +1 over animation positions 256..639 and 1024..1407, else -1; turned about
// while the animation runs backwards.
int thing_turn_direction_sign(const Thing& thing);
