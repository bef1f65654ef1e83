/*
 * Ignores its three arguments, so no dungeon byte is written.
 */
#include "rooms/standin_load_services.h"

void set_dungeon_statistics_valid(int, int, int) {}
