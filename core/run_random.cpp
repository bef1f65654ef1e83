#include "core/run_random.h"

namespace {
uint32_t run_random_state = 1;
}

void run_random_seed(uint32_t seed) { run_random_state = seed; }

uint32_t run_random_next() {
  // A plain 32-bit linear congruential step; unsigned arithmetic wraps by definition.
  run_random_state = run_random_state * 214013u + 2531011u;
  return (run_random_state >> 16) & 0x7fffu;
}
