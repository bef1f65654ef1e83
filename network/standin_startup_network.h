#pragma once
// STAND-IN for the network transport's exchange wait, until the transport is built.
void KyNetwork_SetExchangeTimeout(int seconds);
