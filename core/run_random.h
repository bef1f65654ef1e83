#pragma once
// The run-time random generator: unsynchronised, seeded at start-up from the clock.
// Game logic never draws from it; it serves the few things that may differ between
// machines (and RANDOM in a level script, which reseeds it for shared games).
#include <cstdint>

void run_random_seed(uint32_t seed);

// The next value, 0 to 32767.
uint32_t run_random_next();
