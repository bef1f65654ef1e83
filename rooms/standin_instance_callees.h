#pragma once
// STAND-INS for the barracks operation that creature instances call, until the
// barracks are built. Each notes
// its call in the stand-in journal and changes nothing else.
#include <cstdint>

#include "kernel/thing.h"
#include "rooms/room_building.h"
#include "rooms/generation.h"
#include "rooms/standin_thing_services.h"
#include "rooms/traps.h"

struct Room;

void barracks_gather_party(Thing& creature);
