#include "kernel/standin_startup_kernel.h"

void init_game() {}
void init_random_offsets() {}
void read_modifier_keys() {}
