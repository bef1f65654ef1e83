#pragma once
// STAND-INS for the kernel services that start-up and the game loop call, until the
// Parts that own them are built: the one-time game tables and the local input. Each
// does the least its caller relies on.

void init_game();
void init_random_offsets();
void read_modifier_keys();
