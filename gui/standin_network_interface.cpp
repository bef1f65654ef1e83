// STAND-IN for the network interface calls the network screens make, until the
// interface is built: no service is offered and every call fails, so the screens show
// only the one-player entry and a failed start returns to the main menu.
#include "network/KyNetwork.h"

const uint8_t kApplicationGuid[16] = {};

int KyNetwork_EnumerateServices(ServiceCallback, void*) { return 0; }
int KyNetwork_Init(uint32_t, const uint8_t*, uint32_t, void*, uint32_t, NetPlayerInfo*, void*) { return -1; }
int KyNetwork_Create(const char*, const char*, uint32_t*, void*) { return -1; }
int KyNetwork_Join(const ServiceProviderSession*, const char*, uint32_t*, void*) { return -1; }
int KyNetwork_EnumerateSessions(SessionCallback, void*) { return -1; }
int KyNetwork_EnumeratePlayers(const ServiceProviderSession*, PlayerCallback, void*) { return -1; }
int KyNetwork_AllowNewPlayers(uint32_t) { return -1; }
int KyNetwork_SetExchangeTimeout(uint32_t) { return -1; }
