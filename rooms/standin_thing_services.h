#pragma once
// STAND-IN for the flight from a cave-in that the per-class thing updates call, until
// it is built. It notes its call (note_standin_action) and gives the neutral answer.
#include "kernel/thing.h"
#include "rooms/room_building.h"
#include "rooms/room_kind_services.h"

int creature_flee_cave_in(Thing& creature);
