// Many slab changes on one level, each with the full area refresh (navigation map,
// then a local rebuild of the mesh): the mesh stays sound and its tables do not grow
// beyond what a fresh build of the same map needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "navigate_support.h"
#include "support/error_capture.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

// The first error reported by the navigation code, if any (a level this broken up
// runs out of lights, which is no concern here).
std::string navigation_errors(const ErrorCapture& errors) {
  for (const auto& e : errors.all())
    if (e.module.find("NAVIGATE") != std::string::npos) return e.message;
  return "";
}

void place_random_slab(std::mt19937& rng) {
  static constexpr int kKinds[] = {2, 10, 11, 4, 16, 1};
  const int sx = 1 + static_cast<int>(rng() % 83);
  const int sy = 1 + static_cast<int>(rng() % 83);
  place_slab_type_on_map(kKinds[rng() % 6], 3 * sx + 1, 3 * sy + 1, static_cast<int>(rng() % 6), 0);
}

// Random slabs of random owners make the map ever more broken up, until its mesh no
// longer fits the tables (after some 5,000 changes). Until then every rebuild is exact
// and leaves no more than a few points beyond what a whole-map build of the same map
// needs; after it the mesh stays sound, only no longer complete.
TEST(NavEndurance, ThousandsOfSlabChangesKeepTheMeshSoundAndBounded) {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, datakit::busy_level_rows(), datakit::quartered_owner_rows());
  ceiling_setup(12, 4, 1);
  ceiling_compute_all();
  init_navigation_map();
  ErrorCapture errors;
  const int32_t full_before = nav_table_full_count;
  const uint8_t* cells = game.navigation_map.cells;
  ASSERT_EQ(nav_mesh_check(cells), "");
  std::mt19937 rng(11);
  for (int i = 1; i <= 2500; ++i) {
    place_random_slab(rng);
    if (i % 500 == 0) {
      ASSERT_EQ(nav_mesh_check(cells), "") << "after " << i << " changes";
    }
  }
  ASSERT_EQ(nav_table_full_count, full_before);
  ASSERT_EQ(navigation_errors(errors), "");
  const int points = pt_live, triangles = tri_live;
  std::vector<uint8_t> copy(cells, cells + 256 * 256);
  const int fresh = nav_fresh_triangle_count(copy.data());
  EXPECT_LE(triangles, fresh + fresh / 10);
  EXPECT_LE(points, pt_live + pt_live / 10);  // pt_live: the fresh build's
  init_navigation_map();

  // On into full tables: each refresh then falls back to a whole-map build that stops
  // where the tables end.
  int after_full = 0;
  for (int i = 0; i < 6000 && after_full < 20; ++i) {
    place_random_slab(rng);
    if (nav_table_full_count != full_before) ++after_full;
  }
  ASSERT_GT(after_full, 0);
  EXPECT_TRUE(errors.saw("tri_new : out of memory") || errors.saw("point_new:overflow"));
  EXPECT_EQ(nav_mesh_check(nullptr), "");
  EXPECT_LE(tri_live, NAV_TRIANGLES_MAX);
  EXPECT_LE(pt_live, NAV_POINTS_MAX);
}

}  // namespace
