/*
 * Advances two separate seeds, so display draws never shift game draws.
 */
#include "core/random.h"

#include "core/GameStructure.h"

uint32_t game_random(uint32_t n) {
  game.game_seed = seed_step(game.game_seed);
  // Zero is tested first because modulo zero is undefined.
  return n == 0 ? game.game_seed : game.game_seed % n;
}

uint32_t display_random(uint32_t n) {
  game.display_seed = seed_step(game.display_seed);
  return n == 0 ? game.display_seed : game.display_seed % n;
}
