/*
 * Pins the random generator to exact values and checks that game and display draws advance
 * separate seeds.
 */
#include <gtest/gtest.h>

#include "support/packed_value.h"

#include "core/GameStructure.h"
#include "core/random.h"

namespace {

TEST(Random, SeedStepFromZeroIsRotatedAdd) {
  EXPECT_EQ(seed_step(0), (9439u >> 13) | (9439u << 19));
  EXPECT_EQ(seed_step(0), 653787137u);
}

TEST(Random, GameSeedGivesTheTableOfFirstValues) {
  game.game_seed = 0;
  const uint32_t expected[] = {653787137u, 1275269058u, 2936660258u, 436979452u, 3403172637u};
  for (uint32_t v : expected) EXPECT_EQ(game_random(0), v);
  game.game_seed = 0;
  EXPECT_EQ(game_random(10), 653787137u % 10);
  // The range reduces only the returned value, here 7; the seed keeps all 32 bits.
  EXPECT_EQ(pv(game.game_seed), 653787137u);
}

TEST(Random, DisplaySeedIsSeparate) {
  game.game_seed = 0;
  game.display_seed = 0;
  display_random(7);
  display_random(7);
  EXPECT_EQ(pv(game.game_seed), 0u);
  // Two steps from zero, matching the second entry of the table above.
  EXPECT_EQ(pv(game.display_seed), 1275269058u);
}

}  // namespace
