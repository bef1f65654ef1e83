#pragma once
// STAND-INS for the kernel services that start-up and the game loop call, until the
// code that owns them exists: the local input. Each does the least its caller
// relies on.

void read_modifier_keys();
