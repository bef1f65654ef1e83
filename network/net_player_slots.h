#pragma once
// The game's own view of its four network slots: the NetPlayerInfo table it hands
// to KyNetwork_Init (the interface marks who is active and clears a leaver), and the
// slot of this machine that KyNetwork_Create or KyNetwork_Join told it.
#include "network/KyNetwork.h"

inline constexpr int kNetworkSlots = 4;
extern NetPlayerInfo net_player_info[kNetworkSlots];
extern int net_local_slot;
