/*
 * Defines the one shared swipe-graphics flag, which starts out false.
 */
#include "creatures/standin_load_services.h"

bool swipe_graphics_loaded = false;
