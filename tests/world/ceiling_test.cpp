#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "support/error_capture.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/SLAB.h"
#include "kernel/INITS.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/ceiling.h"

namespace {

// A wall cell: solid, with a column of the given height.
void wall_cell(int x, int y, int height) {
  Column c{};
  c.floor_texture = 1;
  for (int level = 0; level < height; ++level) c.cubes[level] = 5;
  column_update_solid_mask(c);
  set_cell_column(c, x, y);
  map_element_at(x, y).flags = kCellSolid;
}

uint32_t ceiling_of(int x, int y) { return map_ceiling_bits(map_element_at(x, y)); }

class CeilingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::reset_world();
    ASSERT_EQ(ceiling_setup(12, 4, 1), 1);
  }
};

TEST_F(CeilingTest, SetupChecksItsArguments) {
  ErrorCapture errors;
  const CeilingParameters& p = game.turn_state.ceiling;
  EXPECT_EQ(+p.search_distance, 8);
  EXPECT_EQ(+p.search_count, 289);
  EXPECT_EQ(ceiling_setup(8, 4, 3), 1);
  EXPECT_EQ(+p.search_distance, 1);
  EXPECT_EQ(+p.search_count, 9);
  struct Case {
    int max, min, step;
    const char* message;
  };
  const Case bad[] = {
      {16, 4, 1, "Max height is too high"},
      {12, 4, 0, "Illegal ceiling step value"},
      {12, 13, 1, "Ceiling max height is smaller than min height"},
      {15, 0, 0, "Illegal ceiling step value"},
      {15, -30, 1, "Ceiling search distance too big"},
  };
  for (const Case& c : bad) {
    EXPECT_EQ(ceiling_setup(c.max, c.min, c.step), 0);
    EXPECT_EQ(errors.all().back().message, c.message);
  }
  EXPECT_EQ(+p.maximum, 8);  // the failed calls kept the parameters
  EXPECT_EQ(+p.search_count, 9);
}

TEST_F(CeilingTest, HeightsMoveFromTheWallTowardsTheMaximum) {
  wall_cell(100, 100, 5);
  ceiling_compute_all();
  EXPECT_EQ(ceiling_of(100, 100), 5u);
  EXPECT_EQ(ceiling_of(101, 100), 5u);  // right of the wall
  EXPECT_EQ(ceiling_of(100, 101), 5u);  // below the wall
  EXPECT_EQ(ceiling_of(101, 101), 5u);
  // Above and left the wall is first met one ring out in spiral order.
  EXPECT_EQ(ceiling_of(99, 100), 6u);
  // Ring 3: 5 + 3.
  EXPECT_EQ(ceiling_of(97, 100), 8u);
  EXPECT_EQ(ceiling_of(92, 100), 12u);  // ring 8 reaches the maximum
  EXPECT_EQ(ceiling_of(90, 100), 12u);  // beyond the search: the maximum
}

TEST_F(CeilingTest, TallWallsComeDownAndOwnCeilingsBear) {
  ASSERT_EQ(ceiling_setup(4, 1, 1), 1);
  wall_cell(50, 50, 8);
  ceiling_compute_all();
  EXPECT_EQ(ceiling_of(51, 50), 8u);
  EXPECT_EQ(ceiling_of(48, 50), 6u);  // ring 2: max(8 - 2, 1)
  // A column with an own ceiling bears at its top cube level without the solid flag.
  Column arch{};
  arch.cubes[0] = 5;
  arch.cubes[6] = 5;
  column_update_derived(arch);
  set_cell_column(arch, 200, 200);
  EXPECT_TRUE(cell_is_solid(200, 200));
  EXPECT_EQ(cell_floor_height(200, 200), 7);
  EXPECT_EQ(slab_wall_height(0, 201, 201), 7);
  EXPECT_EQ(slab_wall_height(0, 199, 199), -1);
}

TEST_F(CeilingTest, EdgesAndAreaUpdatesMatchTheFullPass) {
  for (int i = 0; i < 256; ++i) {
    map_set_ceiling_bits(map_element_at(255, i), 3);
    map_set_ceiling_bits(map_element_at(i, 255), 3);
  }
  wall_cell(10, 10, 2);
  wall_cell(254, 254, 5);
  ceiling_compute_all();
  EXPECT_EQ(ceiling_of(255, 40), 3u);
  EXPECT_EQ(ceiling_of(40, 255), 3u);
  EXPECT_EQ(ceiling_of(254, 253), 6u);

  // Add a wall and recompute around it: within four cells of the rectangle the
  // result is the full pass's; farther out the old heights stay.
  wall_cell(60, 70, 3);
  ceiling_update_area(60, 70, 61, 71);
  uint32_t partial[9][9];
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) partial[y][x] = ceiling_of(56 + x, 66 + y);
  EXPECT_EQ(ceiling_of(52, 62), 12u);
  ceiling_compute_all();
  EXPECT_EQ(ceiling_of(52, 62), 11u);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(partial[y][x], ceiling_of(56 + x, 66 + y)) << x << "," << y;
  EXPECT_EQ(ceiling_of(255, 40), 3u);
}

// The height of a cell as the spiral search from the cell itself finds it: what both
// passes, which skip the rings nearer than the nearest wall, must give.
uint32_t spiral_ceiling(int x, int y) {
  const CeilingParameters p = game.turn_state.ceiling;
  for (int i = 0; i < p.search_count; ++i) {
    const int cx = x + spiral_offsets[i].dx, cy = y + spiral_offsets[i].dy;
    if (cx < 0 || cy < 0 || cx > 255 || cy > 255) continue;
    const int h = slab_wall_height(0, uint32_t(cx), uint32_t(cy));
    if (h < 0) continue;
    const int64_t r = std::max(std::abs(spiral_offsets[i].dx), std::abs(spiral_offsets[i].dy));
    if (h < p.maximum) return uint32_t(std::min<int64_t>(h + r * p.step, p.maximum)) & 0xF;
    if (h > p.maximum) return uint32_t(std::max<int64_t>(h - r * p.step, p.minimum)) & 0xF;
    return uint32_t(p.maximum) & 0xF;
  }
  return uint32_t(p.maximum) & 0xF;
}

// The full pass and the area update each search a cell's spiral from the ring of its
// nearest wall on (the area update finding the rings within its own box). Both must give
// every cell the spiral search's height, on maps of scattered and of dense walls, with
// near and far searches, for areas in the open and against the map's edges.
TEST_F(CeilingTest, FullPassMatchesTheSpiralSearchOnWholeMaps) {
  struct Case {
    int max, min, step;
    uint32_t walls_per_1024;
  };
  const Case cases[] = {{12, 4, 1, 4}, {8, 4, 3, 300}, {15, 0, 1, 1}, {4, 1, 1, 40}};
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (const Case& c : cases) {
    fakes::reset_world();
    ASSERT_EQ(ceiling_setup(c.max, c.min, c.step), 1);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        if (next() % 1024 < c.walls_per_1024) wall_cell(x, y, 1 + int(next() % 8));
    ceiling_compute_all();
    std::vector<uint32_t> full;
    for (int y = 0; y < 255; ++y)
      for (int x = 0; x < 255; ++x) full.push_back(ceiling_of(x, y));
    ceiling_update_area(0, 0, 256, 256);
    size_t i = 0;
    for (int y = 0; y < 255; ++y)
      for (int x = 0; x < 255; ++x) ASSERT_EQ(full[i++], ceiling_of(x, y)) << c.max << " " << x << "," << y;
    for (int y = 0; y < 255; y += 7)
      for (int x = 0; x < 255; x += 7) ASSERT_EQ(spiral_ceiling(x, y), ceiling_of(x, y)) << c.max << " " << x << "," << y;
    const int areas[][4] = {{0, 0, 2, 2}, {120, 80, 128, 88}, {247, 250, 256, 256}, {0, 200, 5, 208}};
    const int w = std::min<int>(game.turn_state.ceiling.search_distance, 4);  // the margin updated
    for (const auto& a : areas) {
      const int x0 = std::max(a[0] - w, 0), y0 = std::max(a[1] - w, 0);
      const int x1 = std::min(a[2] + w, 256) - 1, y1 = std::min(a[3] + w, 256) - 1;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) map_set_ceiling_bits(map_element_at(x, y), 0);
      ceiling_update_area(a[0], a[1], a[2], a[3]);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          ASSERT_EQ(spiral_ceiling(x, y), ceiling_of(x, y)) << c.max << " area " << a[0] << ": " << x << "," << y;
    }
  }
}

// The same on a kit level, whose columns carry real floors, wall tops and own ceilings,
// after the level's load and after slabs dug and built, each refreshing its area.
TEST_F(CeilingTest, KitLevelHeightsMatchTheSpiralSearchBeforeAndAfterEdits) {
  datakit::install_shared_map_data(game);
  ASSERT_EQ(datakit::build_ascii_map(game, datakit::busy_level_rows(), datakit::quartered_owner_rows()), "");
  ceiling_compute_all();
  auto expect_all_spiral = [](const char* when) {
    for (int y = 0; y < 255; ++y)
      for (int x = 0; x < 255; ++x) ASSERT_EQ(spiral_ceiling(x, y), ceiling_of(x, y)) << when << " " << x << "," << y;
  };
  expect_all_spiral("loaded");
  std::set<uint32_t> heights;
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x) heights.insert(ceiling_of(x, y));
  EXPECT_GE(heights.size(), 4u);  // a level with more than walls and open floor
  uint32_t seed = 7;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int sx = 1 + int((seed >> 8) % 83), sy = 1 + int((seed >> 16) % 83);
    place_slab_type_on_map(i % 2 ? 10 : 2, 3 * sx + 1, 3 * sy + 1, 0, 0);
  }
  expect_all_spiral("edited");
}

}  // namespace
