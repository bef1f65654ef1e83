/*
 * Holds the health table, all zero until written, indexed by kind, then orientation.
 */
#include "rooms/standin_door_kinds.h"

int32_t door_kind_health[kDoorKinds][2];
