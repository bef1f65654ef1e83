/*
 * Holds the game's slot table and local slot, initially 0.
 */
#include "network/net_player_slots.h"

NetPlayerInfo net_player_info[kNetworkSlots];
int net_local_slot = 0;
