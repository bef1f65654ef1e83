/*
 * Returns 1 at once, without reading or changing any state.
 */
#include "world/standin_load_services.h"

int init_navigation_map() { return 1; }
