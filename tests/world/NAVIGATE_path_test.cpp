// Path search on the navigation mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "navigate_support.h"
#include "support/error_capture.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/maze_builder.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_path.h"

namespace {

int32_t cell(int c) { return c * 256 + 128; }

// Whether a point lies in rock: the cells at two units around it are all solid, so a
// line grazing a rock cell (waypoints sit one unit off mesh corners) stays clear.
bool in_rock(const TestNavMap& m, int32_t x, int32_t y) {
  for (int dy : {-2, 2})
    for (int dx : {-2, 2})
      if ((m.data()[((y + dy) >> 8) * 256 + ((x + dx) >> 8)] & 15) != 15) return false;
  return true;
}

// "" when the path's segments, from (ax, ay) through every waypoint, stay out of rock;
// else the first segment that does not. Points are taken at most an eighth of a cell apart.
std::string rock_on_path(const TestNavMap& m, int32_t ax, int32_t ay, const NavPath& path) {
  int32_t px = ax, py = ay;
  for (int w = 0; w < path.count; ++w) {
    const int32_t qx = path.waypoints[w].x, qy = path.waypoints[w].y;
    const int steps = std::max(64, (std::abs(qx - px) + std::abs(qy - py)) / 32);
    for (int s = 0; s <= steps; ++s)
      if (in_rock(m, px + int32_t(int64_t(qx - px) * s / steps), py + int32_t(int64_t(qy - py) * s / steps)))
        return "segment " + std::to_string(w) + " crosses rock";
    px = qx;
    py = qy;
  }
  return "";
}

void build(const TestNavMap& m) {
  triangulate_map(m.data());
  nav_passability_test = route_passability;
  nav_route_player = -1;
  nav_may_cross_hazard = 0;
}

TEST(NavPath, StartAndFinishInOneTriangleGiveTheFinish) {
  const TestNavMap m = nav_map_from_art({"#####", "#...#", "#...#", "#####"});
  build(m);
  NavPath path;
  path_init8(path, cell(11), cell(11), cell(12) + 50, cell(11) + 20, -2, 0);
  ASSERT_EQ(triangle_find(cell(11), cell(11)), triangle_find(cell(12) + 50, cell(11) + 20));
  ASSERT_EQ(path.count, 1);
  EXPECT_EQ(path.waypoints[0].x, cell(12) + 50);
  EXPECT_EQ(path.waypoints[0].y, cell(11) + 20);
}

TEST(NavPath, SizeClassesAgainstNarrowCorridors) {
  struct Case {
    int width;
    int largest_class_through;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
    std::vector<std::string> art(12, std::string(30, '#'));
    for (int y = 1; y <= 10; ++y)
      for (int x = 1; x <= 7; ++x) art[y][x] = art[y][x + 21] = '.';
    for (int y = 4; y < 4 + c.width; ++y)
      for (int x = 8; x <= 21; ++x) art[y][x] = '.';
    const TestNavMap m = nav_map_from_art(art);
    build(m);
    for (int size = 0; size <= 2; ++size) {
      NavPath path;
      path_init8(path, cell(14), cell(15), cell(35), cell(15), -2, size);
      EXPECT_EQ(path.count > 0, size <= c.largest_class_through)
          << "corridor " << c.width << " class " << size;
    }
  }
}

TEST(NavPath, SeparateRegionsGiveNoPathWithoutASearch) {
  const TestNavMap m = nav_map_from_art({"#########", "#...#...#", "#...#...#", "#########"});
  build(m);
  NavPath path;
  path.count = 99;
  path_init8(path, cell(11), cell(11), cell(17), cell(11), -2, 0);
  EXPECT_EQ(path.count, 0);
  EXPECT_EQ(nav_route_length, -1);
}

TEST(NavPath, CornerWaypointMovesOffTheWall) {
  const TestNavMap m = nav_map_from_art({
      "#########",
      "#####...#",
      "#####...#",
      "#####...#",
      "#.......#",
      "#.......#",
      "#########",
  });
  build(m);
  NavPath path;
  path_init8(path, cell(11), cell(15), cell(16), cell(11), -2, 0);
  ASSERT_EQ(path.count, 2);
  // The rock lies up and to the left of corner (15, 14): one unit down and right.
  EXPECT_EQ(path.waypoints[0].x, 15 * 256 + 1);
  EXPECT_EQ(path.waypoints[0].y, 14 * 256 + 1);
  EXPECT_EQ(path.waypoints[1].x, cell(16));
  EXPECT_EQ(path.waypoints[1].y, cell(11));
}

TEST(NavPath, HazardsAndLockedDoorsFollowTheRouteFilters) {
  const TestNavMap m = nav_map_from_art({"#########", "#..hhh..#", "#########"});
  build(m);
  NavPath path;
  path_init8(path, cell(11), cell(11), cell(17), cell(11), -2, 0);
  EXPECT_EQ(path.count, 0);
  nav_may_cross_hazard = 1;
  path_init8(path, cell(11), cell(11), cell(17), cell(11), -2, 0);
  EXPECT_GT(path.count, 0);
  const TestNavMap doors = nav_map_from_art({"#########", "#...D...#", "#########"});
  build(doors);
  nav_route_player = 2;  // player 2's own locked door closes its routes
  path_init8(path, cell(11), cell(11), cell(17), cell(11), -2, 0);
  EXPECT_EQ(path.count, 0);
  nav_route_player = 1;
  path_init8(path, cell(11), cell(11), cell(17), cell(11), -2, 0);
  EXPECT_GT(path.count, 0);
}

TEST(NavPath, NearestPointForATargetInRock) {
  const TestNavMap m = nav_map_from_art({
      "#######",
      "#.....#",
      "#.....#",
      "#.....#",
      "#.....#",
      "#.....#",
      "#######",
  });
  build(m);
  int32_t x = 0, y = 0;
  nearest_search(0, cell(13), cell(13), cell(20), cell(12), x, y);
  // Half a cell off the room's corner (16, 11), into its open cell (15, 11).
  EXPECT_EQ(x, cell(15));
  EXPECT_EQ(y, cell(11));
  nearest_search(0, cell(13), cell(13), cell(14), cell(14), x, y);
  EXPECT_EQ(x, cell(14));
  EXPECT_EQ(y, cell(14));
}

TEST(NavPath, WaypointSegmentsStayInOpenCellsOnFlatMapsForEverySize) {
  uint32_t seed = 3;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
  };
  for (int map = 0; map < 4; ++map) {
    // A flat maze of rooms and pillars.
    std::vector<std::string> art(40, std::string(40, '.'));
    for (int i = 0; i < 40; ++i) art[0][i] = art[39][i] = art[i][0] = art[i][39] = '#';
    for (int i = 0; i < 60; ++i) {
      const int w = 1 + next() % 5, h = 1 + next() % 5, x = 2 + next() % 33, y = 2 + next() % 33;
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) art[yy][xx] = '#';
    }
    const TestNavMap m = nav_map_from_art(art);
    build(m);
    const std::vector<int> label = nav_grid_components(m.data());
    ErrorCapture errors;
    for (int pair = 0; pair < 60; ++pair) {
      const int ax = 11 + next() % 38, ay = 11 + next() % 38;
      const int bx = 11 + next() % 38, by = 11 + next() % 38;
      if (label[ay * 256 + ax] < 0 || label[ay * 256 + ax] != label[by * 256 + bx]) continue;
      const int size = pair % 3;
      NavPath path;
      path_init8(path, cell(ax), cell(ay), cell(bx), cell(by), -2, size);
      if (size == 0) {
        ASSERT_GT(path.count, 0) << ax << "," << ay << " -> " << bx << "," << by;
      }
      if (path.count == 0) continue;
      ASSERT_EQ(rock_on_path(m, cell(ax), cell(ay), path), "") << ax << "," << ay << " -> " << bx << "," << by;
      EXPECT_EQ(path.waypoints[path.count - 1].x, cell(bx));
      EXPECT_EQ(path.waypoints[path.count - 1].y, cell(by));
    }
    EXPECT_TRUE(errors.all().empty()) << errors.all()[0].message;
  }
}

TEST(NavPath, GateModeEndsAtTheFinishAndModeMinusOneIsReported) {
  const TestNavMap m = nav_map_from_art({
      "#########",
      "#####...#",
      "#####...#",
      "#.......#",
      "#########",
  });
  build(m);
  ErrorCapture errors;
  NavPath path;
  path_init8(path, cell(11), cell(13), cell(16), cell(11), 8192, 0);
  ASSERT_GT(path.count, 0);
  EXPECT_EQ(path.waypoints[path.count - 1].x, cell(16));
  EXPECT_TRUE(errors.all().empty());
  path_init8(path, cell(11), cell(13), cell(16), cell(11), -1, 0);
  EXPECT_TRUE(errors.saw("path_init8 : implement random externally"));
  creature_radius_set(3);
  EXPECT_TRUE(errors.saw("nav.creature_radius_set : only radius 1..3 allowed"));
}

// A corridor comes up into a room and turns right at the corner of its wall: the gate
// across the room from that corner, the funnel's waypoint, is cut to 15 cells from the
// corner only when it is 16 cells or longer.
TEST(NavPath, GateModeCutsOnlyGatesOfSixteenCellsOrMore) {
  struct Case {
    int room_rows;
    double uncut_cells;  // the gate's length before any cut
    bool cut;
  };
  for (const Case c : {Case{15, 15.13, false}, Case{17, 17.12, true}}) {
    SCOPED_TRACE(c.room_rows);
    std::vector<std::string> art(1, std::string(20, '#'));
    for (int y = 0; y < c.room_rows; ++y) art.push_back("#" + std::string(18, '.') + "#");
    for (int y = 0; y < 6; ++y) art.push_back("#.." + std::string(17, '#'));
    art.push_back(std::string(20, '#'));
    build(nav_map_from_art(art));
    fits_thro_init();
    creature_radius_set(0);
    static NavGateRoute gates;
    gate_path_init(gates, cell(11), cell(16 + c.room_rows), cell(27), cell(11));
    ASSERT_EQ(gates.count, 2);
    const NavGate& g = gates.gates[0];
    const double cells = std::hypot(double(g.x1 - g.x0), double(g.y1 - g.y0)) / 256;
    EXPECT_NEAR(cells, c.cut ? 15.0 : c.uncut_cells, 0.01);
    // The corner end stays where it is.
    EXPECT_EQ(g.x1, 13 * 256);
    EXPECT_EQ(g.y1, (11 + c.room_rows) * 256);
  }
}

}  // namespace

#include "tools/datakit/maze_builder.h"

namespace {

TEST(NavPath, LongMazePathsStopAtTheWaypointLimit) {
  const std::vector<uint8_t> maze = datakit::navigation_map_of_slabs(datakit::build_maze_slabs(85));
  triangulate_map(maze.data());
  nav_passability_test = route_passability;
  ErrorCapture errors;
  int longest = 0;
  bool limited = false;
  for (int i = 0; i < 12; ++i) {
    NavPath path;
    const int ax = 4, ay = 4 + 18 * i, bx = 250, by = 250 - 18 * i;
    path_init8(path, cell(ax), cell(ay), cell(bx), cell(by), -2, 0);
    ASSERT_GT(path.count, 0);
    ASSERT_LE(path.count, NAV_WAYPOINTS_MAX);
    if (path.count > longest) longest = path.count;
    const NavWaypoint last = path.waypoints[path.count - 1];
    if (last.x != cell(bx) || last.y != cell(by)) limited = true;
  }
  EXPECT_GT(longest, 100);
  // A path cut at the limit is always reported.
  // Some are cut at the limit, and each cut is reported.
  EXPECT_EQ(longest, NAV_WAYPOINTS_MAX);
  EXPECT_TRUE(limited);
  EXPECT_FALSE(errors.all().empty());
  EXPECT_EQ(nav_mesh_check(maze.data()), "");
}

}  // namespace

// The waypoints of fixed queries on a maze and on the largest kit map, folded into
// one number: the search and the funnel may get faster, never give other paths.
uint32_t waypoint_digest(const std::vector<uint8_t>& map, int queries) {
  triangulate_map(map.data());
  nav_passability_test = route_passability;
  nav_route_player = -1;
  nav_may_cross_hazard = 0;
  uint32_t seed = 99, digest = 2166136261u;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 8);
  };
  auto fold = [&digest](int32_t v) {
    for (int b = 0; b < 32; b += 8) digest = (digest ^ uint32_t((v >> b) & 255)) * 16777619u;
  };
  NavPath path;
  for (int done = 0; done < queries;) {
    const int ax = next() % 65536, ay = next() % 65536, bx = next() % 65536, by = next() % 65536;
    if ((map[(ay >> 8) * 256 + (ax >> 8)] & 15) == 15 || (map[(by >> 8) * 256 + (bx >> 8)] & 15) == 15)
      continue;
    path_init8(path, ax, ay, bx, by, -2, done % 3);
    fold(path.count);
    for (int w = 0; w < path.count; ++w) {
      fold(path.waypoints[w].x);
      fold(path.waypoints[w].y);
    }
    ++done;
  }
  return digest;
}

TEST(NavPath, FixedQueriesGiveTheSameWaypoints) {
  ErrorCapture errors;
  const auto maze = datakit::navigation_map_of_slabs(datakit::build_maze_slabs(85));
  const auto kit = datakit::navigation_map_of_slabs(datakit::kit_level(2).rows);
  EXPECT_EQ(waypoint_digest(maze, 400), 1580895837u);
  EXPECT_EQ(waypoint_digest(kit, 400), 1609939714u);  // level 2 with its caves and claimed floor
}

// The bare question "is there a path" runs one search instead of two and no funnel; its
// answer must be path_init8's on every kind of query: open and closed maps, every size,
// locked doors of either player, hazards, starts and finishes on the hull ring.
TEST(NavPath, PathExistsAgreesWithTheWholeSearch) {
  ErrorCapture errors;
  std::vector<std::string> corridor(12, std::string(30, '#'));
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 7; ++x) corridor[y][x] = corridor[y][x + 21] = '.';
  for (int x = 8; x <= 21; ++x) corridor[4][x] = corridor[5][x] = '.';
  const std::vector<std::vector<uint8_t>> maps = {
      datakit::navigation_map_of_slabs(datakit::build_maze_slabs(85)),
      datakit::navigation_map_of_slabs(datakit::kit_level(2).rows),
      nav_map_from_art(corridor).bytes,
      nav_map_from_art({"#########", "#...D...#", "#..hhh..#", "#...#...#", "#########"}).bytes,
      // Floor up to the last column but one, beside the map's edge column and its hull.
      nav_map_from_art(std::vector<std::string>(12, std::string(16, '.')), 239, 100).bytes,
  };
  uint32_t seed = 7;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 8);
  };
  int agreed[2] = {0, 0};
  for (const auto& map : maps) {
    triangulate_map(map.data());
    nav_passability_test = route_passability;
    for (int q = 0; q < 600; ++q) {
      // Mostly points near the map's open corner, where the small maps lie.
      const int span = q % 2 ? 65536 : 40 * 256;
      int32_t ax = next() % span, ay = next() % span, bx = next() % span, by = next() % span;
      if (q % 7 == 3) {  // by the hull
        ax = 65535 - next() % 1024;
        ay = 100 * 256 + next() % (12 * 256);
      }
      nav_route_player = q % 4 - 1;
      nav_may_cross_hazard = q % 5 == 0;
      const int size = q % 3;
      NavPath path;
      path_init8(path, ax, ay, bx, by, -2, size);
      const int exists = path_exists8(ax, ay, bx, by, size);
      ASSERT_EQ(exists, path.count > 0) << ax << "," << ay << " " << bx << "," << by << " size " << size;
      ++agreed[exists];
    }
  }
  nav_route_player = -1;
  nav_may_cross_hazard = 0;
  EXPECT_GT(agreed[0], 100);
  EXPECT_GT(agreed[1], 100);
}

namespace {

struct Answer {
  std::vector<int32_t> waypoints;
  std::vector<int32_t> route;  // nav_route_length, then the route
  int exists;
};

Answer ask(int32_t ax, int32_t ay, int32_t bx, int32_t by, int size) {
  NavPath path;
  path_init8(path, ax, ay, bx, by, -2, size);
  Answer a;
  a.waypoints.push_back(path.count);
  for (int w = 0; w < path.count; ++w) {
    a.waypoints.push_back(path.waypoints[w].x);
    a.waypoints.push_back(path.waypoints[w].y);
  }
  a.route.push_back(nav_route_length);
  if (path.count > 0)
    for (int i = 0; i <= nav_route_length; ++i) a.route.push_back(nav_route[i]);
  a.exists = path_exists8(ax, ay, bx, by, size);
  return a;
}

}  // namespace

// A question asked again on an unchanged mesh is answered from the answer kept from the
// first time, and one asked from other points of the same cells from the searches kept:
// the waypoints, the route left behind and the bare question's answer must be those a
// search made afresh gives, whatever filters were asked under in between.
TEST(NavPath, AQuestionAskedAgainGetsTheAnswerMadeAfresh) {
  ErrorCapture errors;
  const auto kit = datakit::navigation_map_of_slabs(datakit::kit_level(2).rows);
  triangulate_map(kit.data());
  nav_passability_test = route_passability;
  uint32_t seed = 11;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 8);
  };
  int paths = 0;
  for (int q = 0; q < 300; ++q) {
    const int32_t ax = next() % 65536, ay = next() % 65536, bx = next() % 65536, by = next() % 65536;
    const int size = q % 3;
    nav_may_cross_hazard = 0;
    nav_route_player = q % 3 - 1;
    const Answer first = ask(ax, ay, bx, by, size);
    nav_route_player = (q + 1) % 3 - 1;  // another filter between: its own answer
    ask(ax, ay, bx, by, size);
    nav_route_player = q % 3 - 1;
    const Answer kept = ask(ax, ay, bx, by, size);
    const int32_t nx = ax ^ 7, ny = ay ^ 5, nbx = bx ^ 3, nby = by ^ 6;  // the same cells
    const Answer near = ask(nx, ny, nbx, nby, size);
    ++nav_mesh_version;  // nothing kept holds: made afresh
    const Answer fresh = ask(ax, ay, bx, by, size);
    ++nav_mesh_version;
    const Answer near_fresh = ask(nx, ny, nbx, nby, size);
    ASSERT_EQ(near.waypoints, near_fresh.waypoints) << q;
    ASSERT_EQ(near.route, near_fresh.route) << q;
    ASSERT_EQ(near.exists, near_fresh.exists) << q;
    ASSERT_EQ(first.waypoints, fresh.waypoints) << q;
    ASSERT_EQ(kept.waypoints, fresh.waypoints) << q;
    ASSERT_EQ(kept.route, fresh.route) << q;
    ASSERT_EQ(kept.exists, fresh.exists) << q;
    paths += fresh.exists;
  }
  nav_route_player = -1;
  EXPECT_GT(paths, 50);
}

// A kept answer holds only for the mesh it was made on: an area edit or a whole-map
// build (as a load or a resynchronisation makes) that closes or opens the way changes it.
TEST(NavPath, AKeptAnswerGoesWithTheMeshItWasMadeOn) {
  const TestNavMap open = nav_map_from_art({"##########", "#........#", "##########"});
  const TestNavMap closed = nav_map_from_art({"##########", "#....#...#", "##########"});
  build(open);
  EXPECT_EQ(ask(cell(11), cell(11), cell(18), cell(11), 0).exists, 1);
  triangulate_area(closed.data(), 14, 10, 17, 13);
  EXPECT_EQ(ask(cell(11), cell(11), cell(18), cell(11), 0).exists, 0);
  EXPECT_EQ(ask(cell(11) + 9, cell(11), cell(18) - 9, cell(11), 0).exists, 0);
  EXPECT_EQ(ask(cell(11), cell(11), cell(18), cell(11), 0).waypoints[0], 0);
  triangulate_map(open.data());
  EXPECT_EQ(ask(cell(11), cell(11), cell(18), cell(11), 0).exists, 1);
  EXPECT_EQ(ask(cell(11) + 9, cell(11), cell(18) - 9, cell(11), 0).exists, 1);
  triangulate_map(closed.data());
  EXPECT_EQ(ask(cell(11), cell(11), cell(18), cell(11), 0).waypoints[0], 0);
  // A change below both ends, which keeps their triangles, that leaves a longer way
  // round: the searches between the same triangles must be made again.
  const TestNavMap near_way = nav_map_from_art(
      {"##########", "#.######.#", "#.######.#", "#........#", "#.######.#", "#........#", "##########"});
  const TestNavMap far_way = nav_map_from_art(
      {"##########", "#.######.#", "#.######.#", "#....#...#", "#.######.#", "#........#", "##########"});
  build(near_way);
  const int s = triangle_find(cell(11), cell(11)), g = triangle_find(cell(18), cell(11));
  const Answer near = ask(cell(11), cell(11), cell(18), cell(11), 0);
  triangulate_map(far_way.data());
  ASSERT_EQ(triangle_find(cell(11), cell(11)), s);
  ASSERT_EQ(triangle_find(cell(18), cell(11)), g);
  const Answer far = ask(cell(11) + 9, cell(11), cell(18) - 9, cell(11), 0);
  EXPECT_GT(far.route[0], near.route[0]);
}

// Regions change with every fill, but the searches read only the edge classes, so only
// a fill that widens an edge changes the mesh version; an answer kept across a fill
// asks its connection again and is still the answer made afresh.
TEST(NavPath, AFillKeepsTheMeshVersionUnlessItWidensAnEdge) {
  // Two rooms apart: the left one plain, the right one with a raised cell inside,
  // whose corners are points with no wall round them.
  const TestNavMap rooms = nav_map_from_art({"###############",
                                             "#....#.......##",
                                             "#....#...2...##",
                                             "#....#.......##",
                                             "###############"});
  build(rooms);
  const uint64_t built = nav_mesh_version;
  const Answer left = ask(cell(11), cell(11), cell(14), cell(13), 0);
  EXPECT_EQ(nav_mesh_version, built) << "the plain room's fill widens nothing";
  const Answer right = ask(cell(17), cell(11), cell(22), cell(13), 0);
  EXPECT_GT(nav_mesh_version, built) << "the raised cell's corners are widened";
  const uint64_t widened = nav_mesh_version;
  EXPECT_EQ(ask(cell(17), cell(11), cell(22), cell(13), 0).waypoints, right.waypoints);
  EXPECT_EQ(nav_mesh_version, widened) << "asked again: nothing filled, nothing widened";
  // Across the rooms: not connected, and asked again the same.
  EXPECT_EQ(ask(cell(11), cell(11), cell(22), cell(13), 0).exists, 0);
  EXPECT_EQ(ask(cell(11), cell(11), cell(22), cell(13), 0).exists, 0);
  const Answer kept = ask(cell(11), cell(11), cell(14), cell(13), 0);
  ++nav_mesh_version;
  const Answer fresh = ask(cell(11), cell(11), cell(14), cell(13), 0);
  EXPECT_EQ(kept.waypoints, fresh.waypoints);
  EXPECT_EQ(kept.route, fresh.route);
  EXPECT_EQ(left.waypoints, fresh.waypoints);
  EXPECT_EQ(fresh.exists, 1);
}

// The search's frontier holds 256 triangles. The widest waves seen stay well inside it:
// a field of pillars and a full-size maze, queried across. A wider wave is reported, and
// the search goes on with the triangles it holds: asked for the bottom of a deep well
// from outside a ring of small triangles round it, the wave spreads round the whole ring
// (some 330 triangles wide at once) before it finds the well's mouth, and the path still
// goes in by the mouth.
TEST(NavPath, TheSearchFrontierHolds256Triangles) {
  std::vector<std::string> field(84, std::string(84, '.'));
  for (int y = 1; y < 83; y += 2)
    for (int x = 1 + (y / 2) % 2; x < 83; x += 2) field[y][x] = '#';
  for (auto& row : field) row.front() = row.back() = '#';
  field.front() = field.back() = std::string(84, '#');
  {
    ErrorCapture errors;
    waypoint_digest(nav_map_from_art(field).bytes, 100);
    waypoint_digest(datakit::navigation_map_of_slabs(datakit::build_maze_slabs(85)), 100);
    EXPECT_FALSE(errors.saw("navigate.heap_add : heap overflow"));
  }

  // Open floor; a ring two cells wide of cells at levels 1 and 2 by turns (each cell two
  // triangles of its own) round the centre, at 56 cells; the finish at the centre, at the
  // bottom of a well whose mouth lies 70 cells north, outside the ring.
  constexpr int kSide = 180, kCentre = 90, kRing = 56, kWell = 70;
  std::vector<std::string> art(kSide, std::string(kSide, '.'));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int d2 = (x - kCentre) * (x - kCentre) + (y - kCentre) * (y - kCentre);
      if (d2 >= kRing * kRing && d2 < (kRing + 2) * (kRing + 2)) art[y][x] = (x + y) % 2 ? '2' : '1';
      if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) art[y][x] = '#';
    }
  for (int y = kCentre - kWell; y <= kCentre + 1; ++y) art[y][kCentre - 1] = art[y][kCentre + 1] = '#';
  art[kCentre + 1][kCentre] = '#';
  for (int y = kCentre - kWell; y <= kCentre; ++y) art[y][kCentre] = '.';
  const TestNavMap ring = nav_map_from_art(art);
  build(ring);
  const int32_t ax = cell(10 + kCentre + 75), ay = cell(10 + kCentre), b = cell(10 + kCentre);
  ErrorCapture errors;
  NavPath path;
  path_init8(path, ax, ay, b, b, -2, 0);
  EXPECT_TRUE(errors.saw("navigate.heap_add : heap overflow"));
  ASSERT_GT(path.count, 0);
  EXPECT_EQ(rock_on_path(ring, ax, ay, path), "");
  EXPECT_EQ(path.waypoints[path.count - 1].x, b);
  EXPECT_EQ(path.waypoints[path.count - 1].y, b);
  // In by the mouth: the last turn is at it, and the last leg runs straight down the well.
  ASSERT_GE(path.count, 2);
  EXPECT_LE(std::abs(path.waypoints[path.count - 2].x - b), 129);
  EXPECT_LE(path.waypoints[path.count - 2].y, (10 + kCentre - kWell) * 256 + 1);
  EXPECT_EQ(path_exists8(ax, ay, b, b, 0), 1);
}
