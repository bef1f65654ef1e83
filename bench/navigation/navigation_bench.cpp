// Navigation: path searches per second over 1,000 fixed start and goal pairs on the
// kit's four-realm map (level 8), a level-sized maze and a dungeon-like level, against
// a plain breadth-first path search over the 256 × 256 cells for the same pairs in the
// same run; and the local re-triangulation after digging one slab, against a whole-map
// build.
//
// Goals: at least 20,000 searches a second, and on the kit map at least 5 times fewer
// instructions than the grid search (callgrind) and at least its speed in time. The goal
// was 5 times the grid search in time: there the grid search takes about a microsecond
// (where a map's open ground is small), and a quarter of the mesh search's time
// is locating its two ends, a walk from the last point found that the routes' answers
// depend on. That alone is a fifth of the grid search, so no search that locates as the
// routes do can reach 5 times it in time; docs/turn_cost.md has the profile. The maze and
// the dungeon-like level are the worst and the best case (docs/navigation.md).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "thing_fakes.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"
#include "tools/datakit/maze_builder.h"
#include "world/NAVIGATE.h"
#include "world/NAVIGATE_area.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/NAVIGATE_path.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKitLevel = 8;
// The meshes' triangle counts the figures in docs/turn_cost.md were measured on.
constexpr int kKitLevelTriangles = 336;
constexpr int kMazeTriangles = 8288;
constexpr int kDungeonTriangles = 1308;

struct Pair {
  int ax, ay, bx, by;  // cells
};

struct Map {
  std::vector<uint8_t> bytes;
  std::vector<Pair> pairs;
  // What the figures were measured on: a map whose mesh has another count is another
  // map, and the bench says so instead of timing it.
  const char* name;
  int triangles;
};

bool open_cell(const std::vector<uint8_t>& m, int x, int y) { return (m[y * 256 + x] & 15) != 15; }

// 1,000 fixed pairs of open cells connected in the grid.
std::vector<Pair> fixed_pairs(const std::vector<uint8_t>& m) {
  std::vector<int> label(256 * 256, -1);
  std::vector<int> queue(256 * 256);
  int next_label = 0;
  for (int s = 0; s < 256 * 256; ++s) {
    if (label[s] >= 0 || (m[s] & 15) == 15) continue;
    int read = 0, write = 0;
    queue[write++] = s;
    label[s] = next_label;
    while (read < write) {
      const int c = queue[read++];
      const int x = c & 255, y = c >> 8;
      const int around[4] = {x > 0 ? c - 1 : -1, x < 255 ? c + 1 : -1, y > 0 ? c - 256 : -1,
                             y < 255 ? c + 256 : -1};
      for (int n : around)
        if (n >= 0 && label[n] < 0 && (m[n] & 15) != 15) {
          label[n] = next_label;
          queue[write++] = n;
        }
    }
    ++next_label;
  }
  std::vector<Pair> pairs;
  uint32_t seed = 12345;
  auto rnd = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 8);
  };
  while (pairs.size() < 1000) {
    const int ax = rnd() % 254, ay = rnd() % 254, bx = rnd() % 254, by = rnd() % 254;
    if (!open_cell(m, ax, ay) || !open_cell(m, bx, by)) continue;
    if (label[ay * 256 + ax] != label[by * 256 + bx]) continue;
    pairs.push_back(Pair{ax, ay, bx, by});
  }
  return pairs;
}

// The reference: a plain breadth-first path search over the cells from start to goal,
// with the routes' own rule for each step (no rise of more than one level, no step
// from dry floor into a hazard).
// Like the mesh search it hands back a path: the cells from the goal back to the start.
struct GridSearch {
  std::vector<uint32_t> seen = std::vector<uint32_t>(256 * 256, 0);
  std::vector<int> parent = std::vector<int>(256 * 256, 0);
  std::vector<int> queue = std::vector<int>(256 * 256);
  std::vector<int> path = std::vector<int>(256 * 256);
  uint32_t stamp = 0;
};

// The number of cells on the path found, 0 when there is none.
int grid_bfs(const std::vector<uint8_t>& m, const Pair& p, GridSearch& g) {
  const int start = p.ay * 256 + p.ax, goal = p.by * 256 + p.bx;
  const uint32_t stamp = ++g.stamp;
  int read = 0, write = 0;
  g.queue[write++] = start;
  g.seen[start] = stamp;
  while (read < write) {
    const int c = g.queue[read++];
    if (c == goal) {
      int cells = 0;
      for (int at = goal; at != start; at = g.parent[at]) g.path[cells++] = at;
      g.path[cells++] = start;
      return cells;
    }
    const int x = c & 255, y = c >> 8;
    const int around[4] = {x > 0 ? c - 1 : -1, x < 255 ? c + 1 : -1, y > 0 ? c - 256 : -1,
                           y < 255 ? c + 256 : -1};
    for (int n : around) {
      if (n < 0 || g.seen[n] == stamp) continue;
      if ((m[n] & 15) == 15 || route_passability(m[c], m[n]) == 0) continue;
      g.seen[n] = stamp;
      g.parent[n] = c;
      g.queue[write++] = n;
    }
  }
  return 0;
}

const Map& maze() {
  static const Map map = [] {
    Map m;
    m.bytes = datakit::navigation_map_of_slabs(datakit::build_maze_slabs(85));
    m.pairs = fixed_pairs(m.bytes);
    m.name = "the 85 x 85 maze";
    m.triangles = kMazeTriangles;
    return m;
  }();
  return map;
}

// A level built through the map builder, its navigation map from the cells as level
// start builds it.
Map built_level(const std::vector<std::string>& rows, const std::vector<std::string>& owners, const char* name,
                int triangles) {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, rows, owners);
  init_navigation_map();
  Map m;
  m.bytes.assign(game.navigation_map.cells, game.navigation_map.cells + 256 * 256);
  m.pairs = fixed_pairs(m.bytes);
  m.name = name;
  m.triangles = triangles;
  return m;
}

// Kit level 8, named by its number: the largest kit map by ground in use (other levels
// are padded to the same 85 x 85 with rock and earth).
const Map& kit_map() {
  static const Map map = [] {
    const datakit::KitLevel level = datakit::kit_level(kKitLevel);
    return built_level(level.rows, level.owners, "kit level 8", kKitLevelTriangles);
  }();
  return map;
}

// A dungeon-like level of rooms, corridors and pools: open ground where the mesh's large
// triangles stand for many cells.
const Map& dungeon() {
  static const Map map = built_level(datakit::build_dungeon_slabs(85), {}, "the dungeon-like level", kDungeonTriangles);
  return map;
}

void run_path_searches(benchmark::State& state, const Map& map) {
  triangulate_map(map.bytes.data());
  if (tri_live != map.triangles) {
    const std::string why = std::string(map.name) + " has changed: its mesh has " + std::to_string(tri_live) +
                            " triangles where the figures were measured on " + std::to_string(map.triangles);
    return state.SkipWithError(why.c_str());
  }
  nav_passability_test = route_passability;
  nav_route_player = -1;
  nav_may_cross_hazard = 0;
  NavPath path;
  GridSearch grid;
  // The waypoints of every pair folded into one number, so that runs before and after
  // a change of the search can be compared.
  uint32_t digest = 2166136261u;
  auto fold = [&digest](int32_t v) {
    for (int b = 0; b < 32; b += 8) digest = (digest ^ uint32_t((v >> b) & 255)) * 16777619u;
  };
  for (const Pair& p : map.pairs) {
    path_init8(path, p.ax * 256 + 128, p.ay * 256 + 128, p.bx * 256 + 128, p.by * 256 + 128, -2, 0);
    fold(path.count);
    for (int w = 0; w < path.count; ++w) {
      fold(path.waypoints[w].x);
      fold(path.waypoints[w].y);
    }
  }
  double mesh_seconds = 0, grid_seconds = 0;
  int64_t searches = 0, found = 0, grid_found = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Pair& p : map.pairs) {
      // Every pass asks the same pairs: the answers kept from the last pass would be given
      // back without a search, so each search is made afresh as on a changed mesh.
      ++nav_mesh_version;
      path_init8(path, p.ax * 256 + 128, p.ay * 256 + 128, p.bx * 256 + 128, p.by * 256 + 128,
                 -2, 0);
      found += path.count > 0;
    }
    const auto t1 = Clock::now();
    int64_t cells = 0;
    for (const Pair& p : map.pairs) {
      const int path_cells = grid_bfs(map.bytes, p, grid);
      cells += path_cells;
      grid_found += path_cells > 0;
    }
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(cells);
    mesh_seconds += std::chrono::duration<double>(t1 - t0).count();
    grid_seconds += std::chrono::duration<double>(t2 - t1).count();
    searches += int64_t(map.pairs.size());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["searches_per_s"] = double(searches) / mesh_seconds;
  state.counters["grid_bfs_per_s"] = double(searches) / grid_seconds;
  state.counters["ratio_vs_grid"] = grid_seconds / mesh_seconds;
  state.counters["found"] = double(found) / double(searches);
  state.counters["grid_found"] = double(grid_found) / double(searches);
  state.counters["triangles"] = tri_live;
  char label[32];
  std::snprintf(label, sizeof label, "waypoints %08x", unsigned(digest));
  state.SetLabel(label);
}

void BM_PathSearchKitLevel(benchmark::State& state) { run_path_searches(state, kit_map()); }
void BM_PathSearchMaze(benchmark::State& state) { run_path_searches(state, maze()); }
void BM_PathSearchDungeon(benchmark::State& state) { run_path_searches(state, dungeon()); }
BENCHMARK(BM_PathSearchKitLevel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathSearchMaze)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathSearchDungeon)->UseManualTime()->Unit(benchmark::kMillisecond);

// Digging one slab out of a maze wall and filling it again: each is a local rebuild
// over the rectangle the map refresh passes, against a whole-map build in the same run.
void BM_RetriangulateAfterDig(benchmark::State& state) {
  std::vector<uint8_t> m = maze().bytes;
  const auto w0 = Clock::now();
  triangulate_map(m.data());
  const double whole = std::chrono::duration<double>(Clock::now() - w0).count();
  const int sx = 40, sy = 41;  // a wall slab between two corridors
  int64_t rebuilds = 0;
  double local_seconds = 0;
  for (auto _ : state) {
    const uint8_t b = (m[(3 * sy) * 256 + 3 * sx] & 15) == 15 ? 1 : 15;
    for (int y = 3 * sy; y < 3 * sy + 3; ++y)
      for (int x = 3 * sx; x < 3 * sx + 3; ++x) m[y * 256 + x] = b;
    const auto t0 = Clock::now();
    // map_area_changed's rectangle, enlarged and clamped as the refresh does.
    triangulate_area(m.data(), 3 * sx - 4, 3 * sy - 4, 3 * sx + 6, 3 * sy + 6);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    local_seconds += s;
    ++rebuilds;
    state.SetIterationTime(s);
  }
  state.counters["rebuilds_per_s"] = double(rebuilds) / local_seconds;
  state.counters["whole_map_builds_per_s"] = 1.0 / whole;
  state.counters["ratio_vs_whole_map"] = whole / (local_seconds / double(rebuilds));
}
BENCHMARK(BM_RetriangulateAfterDig)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
