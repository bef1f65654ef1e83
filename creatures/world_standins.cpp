// Stand-ins for the creature services the map code calls, until creatures are built.
#include "world/world_services.h"

Thing* create_effect(const Coord3d&, uint16_t, uint16_t) { return nullptr; }

int init_creature_route_to(Thing&, const Coord3d&, int) { return 1; }
