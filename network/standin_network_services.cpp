/*
 * Answers a network stop with success and does nothing else.
 */
#include "network/standin_network_services.h"

int KyNetwork_Stop() { return 0; }
