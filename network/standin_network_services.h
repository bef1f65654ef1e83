#pragma once
// STAND-IN for the network transport's stop, until the transport is built.
int KyNetwork_Stop();  // 0
