// Area re-triangulation and connectivity regions, checked against the invariant checker,
// the cell coverage of the mesh and a grid flood fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "navigate_support.h"
#include "support/error_capture.h"
#include "tools/datakit/maze_builder.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"

namespace {

const std::vector<std::string> kRooms = {
    "###########################",
    "#.......#.........#########",
    "#.......#..2222...#########",
    "#...h...#..2222...#########",
    "#.......#.........#.......#",
    "#.......#####.#####.......#",
    "#.......#.........#...3...#",
    "#...........D.....#.......#",
    "#.......#.........#.......#",
    "###########################",
};

int32_t cell(int c) { return c * 256 + 128; }

// Cell by cell, the mesh's connectivity agrees with a 4-connected flood of the grid:
// every open cell is connected to the first cell of its grid component, and to the
// first cell of the largest component exactly when it belongs to it.
void expect_connectivity_matches_grid(const uint8_t* map) {
  const std::vector<int> label = nav_grid_components(map);
  std::vector<int> first, size;
  for (int c = 0; c < 256 * 256; ++c) {
    if (label[c] < 0) continue;
    if (label[c] >= int(first.size())) {
      first.resize(label[c] + 1, -1);
      size.resize(label[c] + 1, 0);
    }
    if (first[label[c]] < 0) first[label[c]] = c;
    ++size[label[c]];
  }
  int largest = 0;
  for (size_t l = 0; l < size.size(); ++l)
    if (size[l] > size[largest]) largest = int(l);
  const int big = first[largest];
  for (int c = 0; c < 256 * 256; ++c) {
    if (label[c] < 0) continue;
    const int own = first[label[c]];
    ASSERT_EQ(nav_same_component(cell(own & 255), cell(own >> 8), cell(c & 255), cell(c >> 8)), 1)
        << "cell " << (c & 255) << "," << (c >> 8);
    ASSERT_EQ(nav_same_component(cell(big & 255), cell(big >> 8), cell(c & 255), cell(c >> 8)),
              label[c] == largest ? 1 : 0)
        << "cell " << (c & 255) << "," << (c >> 8);
  }
}

// A deterministic pseudo-random cave map: rock with rooms, corridors and level steps.
TestNavMap cave_map(uint32_t seed) {
  TestNavMap m = nav_map_from_art({});
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < 40; ++i) {
    const int w = 3 + next() % 12, h = 3 + next() % 12;
    const int x = 1 + next() % (250 - w), y = 1 + next() % (250 - h);
    const uint8_t level = uint8_t(1 + next() % 3);
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) m.at(xx, yy) = level;
  }
  return m;
}

TEST(NavArea, WholeMapBuildCoversEveryCellWithItsByte) {
  const TestNavMap m = nav_map_from_art(kRooms);
  ErrorCapture errors;
  triangulate_map(m.data());
  EXPECT_EQ(nav_mesh_check(m.data()), "");
  EXPECT_TRUE(errors.all().empty()) << errors.all()[0].message;
  const TestNavMap cave = cave_map(7);
  triangulate_map(cave.data());
  EXPECT_EQ(nav_mesh_check(cave.data()), "");
  EXPECT_TRUE(errors.all().empty());
}

// The cells of a rectangle lie in triangles of their bytes.
std::string area_coverage(const uint8_t* map, int x1, int y1, int x2, int y2) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const int t = triangle_find(cell(x), cell(y));
      if (t < 0 || nav_triangles[t].colour != map[y * 256 + x])
        return "cell " + std::to_string(x) + "," + std::to_string(y) + " t " + std::to_string(t) + " c " + std::to_string(t < 0 ? -1 : nav_triangles[t].colour) + " map " + std::to_string(map[y * 256 + x]);
    }
  return "";
}

TEST(NavArea, LocalRebuildsKeepTheMeshSoundAndMatchTheGrid) {
  TestNavMap m = cave_map(11);
  triangulate_map(m.data());
  ErrorCapture errors;
  uint32_t seed = 5;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
  };
  static const uint8_t kBytes[] = {15, 15, 1, 2, 3, 0x11, 97, 193, 0};
  for (int i = 0; i < 120; ++i) {
    // Fill a block with one byte, or with a different byte in every cell, then rebuild
    // the enlarged rectangle as the map refresh does.
    const int w = 1 + next() % 9, h = 1 + next() % 9;
    const int x = 3 + next() % (248 - w), y = 3 + next() % (248 - h);
    const bool noise = next() % 3 == 0;
    const uint8_t b = kBytes[next() % 9];
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) m.at(xx, yy) = noise ? kBytes[next() % 9] : b;
    triangulate_area(m.data(), x - 1, y - 1, x + w + 1, y + h + 1);
    ASSERT_EQ(area_coverage(m.data(), x - 2, y - 2, x + w + 2, y + h + 2), "") << "change " << i << " at " << x << "," << y << " " << w << "x" << h << " noise " << noise;
    if (i % 20 == 0) {
      ASSERT_EQ(nav_mesh_check(m.data()), "") << "change " << i << " at " << x << "," << y << " " << w << "x" << h << " noise " << noise;
    }
  }
  EXPECT_EQ(nav_mesh_check(m.data()), "");
  EXPECT_TRUE(errors.all().empty()) << errors.all()[0].message;
  expect_connectivity_matches_grid(m.data());
}

// Everything a whole-map build leaves that later searches and edits read, less where
// point location starts its walks: a start decides how long a walk is, not its answer.
std::string mesh_image() {
  std::string image(reinterpret_cast<const char*>(nav_triangles), sizeof nav_triangles);
  image.append(reinterpret_cast<const char*>(nav_points), sizeof nav_points);
  for (int32_t v : {tri_high, tri_live, tri_free, pt_high, pt_live, pt_free})
    image.append(reinterpret_cast<const char*>(&v), sizeof v);
  return image;
}

// A build that resumes from an earlier build's saved state must leave the mesh a fresh
// build of the same map leaves, or a loaded game would route apart from the unbroken one.
TEST(NavArea, AResumedWholeMapBuildIsTheFreshBuild) {
  TestNavMap m = cave_map(3);
  nav_forget_whole_map_builds();
  triangulate_map(m.data());
  uint32_t seed = 9;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
  };
  static const uint8_t kBytes[] = {15, 0, 1, 2, 0x11, 97};
  for (int i = 0; i < 40; ++i) {
    // One or two changes, each followed by a build resumed from the one before.
    for (int k = 0; k <= i % 2; ++k) {
      const int w = 1 + next() % 6, h = 1 + next() % 6;
      const int x = 2 + next() % (250 - w), y = 2 + next() % (250 - h);
      const uint8_t b = kBytes[next() % 6];
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) m.at(xx, yy) = b;
      if (i % 3 == 0) triangulate_area(m.data(), x - 1, y - 1, x + w + 1, y + h + 1);  // an edit between builds
      triangulate_map(m.data());
      if (i % 4 == 1) {  // an edit, then a build of the map it left unchanged
        triangulate_area(m.data(), x - 1, y - 1, x + w + 1, y + h + 1);
        triangulate_map(m.data());
      }
    }
    const std::string resumed = mesh_image();
    nav_forget_whole_map_builds();
    triangulate_map(m.data());
    ASSERT_TRUE(mesh_image() == resumed) << "change " << i;
  }
  EXPECT_EQ(nav_mesh_check(m.data()), "");
}

uint64_t fnv1a(uint64_t h, const std::string& bytes) {
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The mesh decides every route, so a build or an edit that leaves one byte of it
// otherwise changes the game: the images a fixed run of builds and edits leaves are
// pinned, with the hull ring and the regions.
TEST(NavArea, BuildsAndEditsLeaveTheMeshesTheyAlwaysLeft) {
  TestNavMap m = cave_map(21);
  nav_forget_whole_map_builds();
  uint64_t h = 1469598103934665603ull;
  auto take = [&]() {
    h = fnv1a(h, mesh_image());
    h = fnv1a(h, std::string(reinterpret_cast<const char*>(hull_ring), sizeof(int32_t) * size_t(hull_ring_count)));
    for (const NavRegion& r : nav_regions)  // field by field: the record has a padding byte
      h = fnv1a(h, std::to_string(r.count) + "," + std::to_string(r.valid) + ";");
  };
  triangulate_map(m.data());
  take();
  uint32_t seed = 17;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
  };
  static const uint8_t kBytes[] = {15, 0, 1, 2, 3, 0x11, 97};
  for (int i = 0; i < 24; ++i) {
    const int w = 1 + next() % 7, h2 = 1 + next() % 7;
    const int x = 2 + next() % (250 - w), y = 2 + next() % (250 - h2);
    const uint8_t b = kBytes[next() % 7];
    for (int yy = y; yy < y + h2; ++yy)
      for (int xx = x; xx < x + w; ++xx) m.at(xx, yy) = b;
    triangulate_area(m.data(), x - 1, y - 1, x + w + 1, y + h2 + 1);
    take();
    // A route search between the edits fills regions and widens edges, as the game's do.
    nav_same_component(cell(x), cell(y), cell(128), cell(128));
    if (i % 3 == 2) {
      triangulate_map(m.data());
      take();
    }
  }
  EXPECT_EQ(h, 2682350764758645750ull);
}

TEST(NavArea, AFullTableLeavesASoundMeshAndNoLocks) {
  // A level-sized maze is close to the table limits; noise pushes it over.
  std::vector<uint8_t> m = datakit::navigation_map_of_slabs(datakit::build_maze_slabs(3));
  triangulate_map(m.data());
  ErrorCapture errors;
  uint32_t seed = 9;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
  };
  for (int i = 0; i < 60 && errors.all().empty(); ++i) {
    const int x = 3 + next() % 240, y = 3 + next() % 240;
    for (int yy = y; yy < y + 8; ++yy)
      for (int xx = x; xx < x + 8; ++xx) m[yy * 256 + xx] = uint8_t(1 + next() % 3);
    triangulate_area(m.data(), x - 1, y - 1, x + 9, y + 9);
  }
  EXPECT_TRUE(errors.saw("tri_new : out of memory") || errors.saw("point_new:overflow"));
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

TEST(NavArea, SingleCellAndDegenerateAreas) {
  TestNavMap m = nav_map_from_art(kRooms);
  triangulate_map(m.data());
  const int points = pt_live;
  ErrorCapture errors;
  // Equal corners in x or y: nothing happens.
  triangulate_area(m.data(), 20, 20, 20, 30);
  triangulate_area(m.data(), 20, 20, 30, 20);
  EXPECT_EQ(pt_live, points);
  // One cell dug out of a wall: one rectangle, a sound mesh, no interior point deleted.
  m.at(18, 13) = 1;
  triangulate_area(m.data(), 18, 13, 19, 14);
  EXPECT_EQ(nav_mesh_check(m.data()), "");
  EXPECT_TRUE(errors.all().empty());
}

TEST(NavArea, AreaTouchingTheMapEdgeRebuildsTheWholeMap) {
  TestNavMap m = nav_map_from_art(kRooms, 0, 0);
  const int fresh = nav_fresh_triangle_count(m.data());
  insert_point(200, 200);  // a stray point that only a whole rebuild removes
  triangulate_area(m.data(), 0, 0, 3, 3);
  EXPECT_EQ(tri_live, fresh);
  EXPECT_EQ(nav_mesh_check(m.data()), "");
}

TEST(NavArea, BorderPointBetweenEqualCellsIsRemoved) {
  TestNavMap m = nav_map_from_art(kRooms);
  triangulate_map(m.data());
  // Fill the pillar-free middle of the left room with floor again over a rectangle
  // whose border crosses uniform floor: its border points separate nothing.
  const int points = pt_live;
  triangulate_area(m.data(), 12, 12, 16, 16);
  EXPECT_EQ(pt_live, points);
  EXPECT_EQ(nav_mesh_check(m.data()), "");
}

TEST(NavRegions, DiggingThroughAWallJoinsTwoRegions) {
  TestNavMap m = nav_map_from_art({
      "#########",
      "#...#...#",
      "#...#...#",
      "#...#...#",
      "#########",
  });
  triangulate_map(m.data());
  EXPECT_EQ(nav_same_component(cell(11), cell(12), cell(17), cell(12)), 0);
  const int left = nav_region_of(triangle_find(cell(11), cell(12)));
  EXPECT_TRUE(nav_regions[left].valid);
  m.at(14, 12) = 1;
  triangulate_area(m.data(), 13, 11, 16, 14);
  EXPECT_FALSE(nav_regions[left].valid);
  EXPECT_EQ(nav_same_component(cell(11), cell(12), cell(17), cell(12)), 1);
  EXPECT_EQ(nav_mesh_check(m.data()), "");
}

TEST(NavRegions, APocketOpenedByARebuildJoinsTheRoom) {
  TestNavMap m = nav_map_from_art({});
  for (int y = 10; y < 15; ++y)
    for (int x = 10; x < 15; ++x) m.at(x, y) = 1;
  m.at(20, 12) = 1;  // a pocket in the rock
  triangulate_map(m.data());
  EXPECT_EQ(nav_same_component(cell(20), cell(12), cell(11), cell(11)), 0);
  EXPECT_EQ(nav_same_component(cell(20), cell(12), cell(20), cell(12)), 1);
  for (int x = 15; x < 20; ++x) m.at(x, 12) = 1;
  triangulate_area(m.data(), 14, 10, 22, 15);
  EXPECT_EQ(nav_mesh_check(m.data()), "");
  EXPECT_EQ(nav_same_component(cell(20), cell(12), cell(11), cell(11)), 1);
}

TEST(NavRegions, HeightStepOfTwoIsStillOneRegion) {
  const TestNavMap m = nav_map_from_art({
      "#######",
      "#..333#",
      "#..333#",
      "#######",
  });
  triangulate_map(m.data());
  EXPECT_EQ(nav_same_component(cell(11), cell(11), cell(15), cell(11)), 1);
}

TEST(NavRegions, RunningOutOfRegionsStartsAfresh) {
  // 400 separate pockets: more than there are regions.
  TestNavMap m = nav_map_from_art({});
  for (int i = 0; i < 400; ++i) m.at(2 + (i % 20) * 3, 2 + (i / 20) * 3) = 1;
  triangulate_map(m.data());
  ErrorCapture errors;
  for (int i = 0; i < 400; ++i) {
    const int x = 2 + (i % 20) * 3, y = 2 + (i / 20) * 3;
    EXPECT_EQ(nav_same_component(cell(x), cell(y), x * 256 + 200, y * 256 + 60), 1);
  }
  EXPECT_TRUE(errors.saw("region_alloc:overflow"));
  EXPECT_EQ(nav_same_component(cell(2), cell(2), cell(5), cell(2)), 0);
  EXPECT_EQ(nav_mesh_check(nullptr), "");
}

}  // namespace
