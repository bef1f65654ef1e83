// Stand-in for the mini-map refresh, until the GUI is built.
#include "world/world_services.h"

void panmap_update_area(int, int, int, int) {}
