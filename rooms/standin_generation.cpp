/*
 * Supplies an empty function, so calling it creates nothing and changes no state.
 */
#include "rooms/standin_generation.h"

void generate_creature() {}
