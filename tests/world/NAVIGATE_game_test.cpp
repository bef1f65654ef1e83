// Whole-map rebuilds over a played kit level, each build that took rectangles over from
// the one before checked against the same build made by inserting them (tables, hints
// and caches alike) and against a build from nothing (the tables).
#include <gtest/gtest.h>

#include <cstdint>

#include "support/temp_dir.h"
#include "tools/runner/runner.h"
#include "world/NAVIGATE_area.h"

namespace {

// Kit level 8's computer players dig, claim and build from the start: the mesh is
// rebuilt at the end of most turns, each time after a small change.
TEST(NavTakeover, APlayedLevelsRebuildsTakeOverExactly) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  const int64_t taken_before = nav_takeover_count;
  const int32_t mismatches_before = nav_takeover_mismatch_count;
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 8;
  o.clock_start_ms = 1000;
  nav_verify_takeovers = 1;
  const runner::Result r = runner::run(o, 1500);
  nav_verify_takeovers = 0;
  ASSERT_TRUE(r.started);
  EXPECT_GT(nav_takeover_count, taken_before + 1000);
  EXPECT_EQ(nav_takeover_mismatch_count, mismatches_before);
}

}  // namespace
