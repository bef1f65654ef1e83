/*
 * Pins the base build's structure sizes and offsets, which its saved games depend on, and checks
 * that allocating and freeing a thing still balances.
 */
#include <gtest/gtest.h>

#include "support/packed_value.h"

#include <cstddef>

#include "core/STRUCTS.h"
#include "kernel/thing_delete.h"

namespace {

TEST(BaseBuildLayout, ShorterDungeonsMoveTheBlocksBehindThem) {
  EXPECT_EQ(sizeof(GameStructure), 1382437u);
  EXPECT_EQ(sizeof(Dungeon), 5384u);
  EXPECT_EQ(offsetof(GameStructure, dungeons), 1324254u);
  // Shortening starts inside the dungeons, so their own offset stays while later blocks move down
  // 20 or 21 bytes.
  EXPECT_EQ(offsetof(GameStructure, thing_lists), 1351195u - 20);
  EXPECT_EQ(offsetof(GameStructure, game_turn), 1358679u - 21);
  EXPECT_EQ(offsetof(GameStructure, front_end_values), 1382411u - 21);
}

TEST(BaseBuildLayout, PoolWorksTheSame) {
  free_all_structures();
  Thing* t = alloc_thing();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pv(t->index), 1);
  free_thing(*t);
  EXPECT_EQ(pv(game.free_things.used), 0);
}

}  // namespace
