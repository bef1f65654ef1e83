#include "rooms/standin_load_services.h"

void reset_room_update_positions() {}
void set_dungeon_statistics_valid(int, int, int) {}
