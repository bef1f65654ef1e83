#pragma once
// STAND-INS for the kernel services that start-up and the game loop call, until the
// Parts that own them are built: the local input. Each does the least its caller
// relies on.

void read_modifier_keys();
