/*
 * Accepts an exchange timeout and ignores it; nothing is stored.
 */
#include "network/standin_startup_network.h"

void KyNetwork_SetExchangeTimeout(int) {}
