#include "creatures/standin_dungeon_creatures.h"

int32_t creature_scavenging_fee(int) { return 0; }
