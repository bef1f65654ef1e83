#include "kernel/standin_startup_kernel.h"

void read_modifier_keys() {}
