#pragma once
// The synchronised random generator: a step is seed = rotate-right-13(seed × 9377 +
// 9439) in 32-bit arithmetic. Game logic draws only from game_seed; display_seed
// serves choices that change no game state.
#include <cstdint>

inline constexpr uint32_t seed_step(uint32_t seed) {
  const uint32_t v = seed * 9377u + 9439u;
  return (v >> 13) | (v << 19);
}

// One step of game_seed; the new seed modulo n (n = 0 gives the whole new seed).
uint32_t game_random(uint32_t n);
// The same on display_seed.
uint32_t display_random(uint32_t n);
