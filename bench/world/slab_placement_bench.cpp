// Slab placement speed: a whole-level build of every slab of the 85 x 85 map, and
// re-placing 1,000 random slabs with the area refresh (navigation map and mesh,
// ceilings, lights). Each reports slabs per second
// and its time per slab as a ratio to copying the 320 KB map-cell block, measured in
// the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

void prepare() {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, datakit::busy_level_rows(), datakit::quartered_owner_rows());
  ceiling_setup(12, 4, 1);
  ceiling_compute_all();
  init_navigation_map();
}

// Seconds per copy of the map-cell block.
double reference_seconds() {
  static std::vector<uint8_t> copy(sizeof game.map);
  const int rounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(copy.data(), game.map, sizeof game.map);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void report(benchmark::State& state, double seconds, int64_t slabs) {
  state.counters["slabs_per_second"] = static_cast<double>(slabs) / seconds;
  state.counters["slab_vs_map_copy"] = (seconds / static_cast<double>(slabs)) / reference_seconds();
}

void BM_WholeLevelBuild(benchmark::State& state) {
  prepare();
  double seconds = 0;
  int64_t slabs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int sy = 0; sy < kSlabsPerSide; ++sy)
      for (int sx = 0; sx < kSlabsPerSide; ++sx) {
        const SlabMap& s = slab_at(sx, sy);
        place_slab_type_on_map(s.slab, 3 * sx, 3 * sy, slab_owner(s), 1);
      }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    slabs += kSlabCount;
  }
  report(state, seconds, slabs);
}
BENCHMARK(BM_WholeLevelBuild)->Unit(benchmark::kMillisecond);

void BM_ReplaceRandomSlabs(benchmark::State& state) {
  std::mt19937 rng(11);
  static constexpr int kKinds[] = {2, 10, 11, 4, 16, 1};
  double seconds = 0;
  int64_t slabs = 0;
  for (auto _ : state) {
    prepare();  // each round starts from the freshly loaded level
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
      const int sx = 1 + static_cast<int>(rng() % 83);
      const int sy = 1 + static_cast<int>(rng() % 83);
      place_slab_type_on_map(kKinds[rng() % 6], 3 * sx + 1, 3 * sy + 1, static_cast<int>(rng() % 6), 0);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    slabs += 1000;
  }
  report(state, seconds, slabs);
}
BENCHMARK(BM_ReplaceRandomSlabs)->Unit(benchmark::kMillisecond);

}  // namespace
