#pragma once
// STAND-IN for the event-list service that level scripts call, until the event list
// is built.
#include <cstdint>

// An information event (kind 21) for every Gaoler in the game at the slab's centre, or
// at no place for slab (0, 0), whose target is the negated text number.
int create_information_event(int32_t text, int32_t slab_x, int32_t slab_y);
