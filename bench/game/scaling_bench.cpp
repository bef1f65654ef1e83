// The turn's cost against the number of creatures: kit level 1 with 20, 80, 200 and 400
// more creatures, half the Gaoler's own at its heart and half heroes from the level's
// first action point, who walk in and fight them while the default script plays. Each
// count's processor time a turn is printed with its ratio to the 20-creature turn and to
// a linear growth from there (at most 1 when cost grows no faster than the creatures).
// And the turn's cost against the amount of digging: the same level with no creature
// added, a solid slab dug out every so many turns, the cost of a dig printed as the
// time above the turn with none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/child_peak_memory.h"
#include "core/GameStructure.h"
#include "tools/runner/runner.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"

namespace {

using bench_support::kSanitized;

// Under the sanitizers (CI's brief run) one short run: only that it runs counts.
constexpr uint32_t kTurns = kSanitized ? 50 : 2000;
constexpr int kRuns = kSanitized ? 1 : 3;
constexpr int kCounts[] = {20, 80, 200, 400};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The kit directory, written once and removed at exit, and its level 1 script as written.
const std::string& kit_dir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_bench_scaling_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  dir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  if (!runner::write_kit_data(dir).empty()) std::abort();
  return dir;
}

const std::string& level_script() {
  static const std::string text = [] {
    std::ifstream in(kit_dir() + "/LEVELS/map00001.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return text;
}

// Level 1's script with `count` more creatures at the start.
void add_creatures(int count) {
  const std::string& text = level_script();
  std::ofstream script(kit_dir() + "/LEVELS/map00001.txt", std::ios::trunc | std::ios::binary);
  if (count == 0) {
    script << text;
    return;
  }
  script << text << "MAX_CREATURES(PLAYER0,255)\r\n"
         << "ADD_CREATURE_TO_LEVEL(PLAYER0,BUG,PLAYER0," << count / 2 << ",3,0)\r\n"
         << "ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,ARCHER,PLAYER0," << count - count / 2 << ",3,0)\r\n";
}

struct Cost {
  double seconds_a_turn = 0;
  int kills = 0, deaths = 0, creatures_left = 0;
};

// Processor seconds for kTurns from the game saved after its first turn, less the same
// load with no turn: the median of kRuns runs.
double seconds_from_save(runner::Options o, runner::Result& last, const runner::Script& script) {
  double runs[kRuns];
  for (double& run : runs) {
    double t0 = cpu_seconds();
    runner::run(o, 0, script);
    const double load = cpu_seconds() - t0;
    t0 = cpu_seconds();
    last = runner::run(o, kTurns, script);
    run = cpu_seconds() - t0 - load;
    if (last.turns.size() != kTurns) return -1;
  }
  std::sort(std::begin(runs), std::end(runs));
  return runs[kRuns / 2];
}

Cost turn_cost(int count, const runner::Script& script = runner::scripted_packet) {
  add_creatures(count);
  const std::string& dir = kit_dir();
  runner::Options o;
  o.data_dir = dir;
  o.level = 1;
  o.no_sound = true;
  o.save_turn = 1;
  o.save_path = dir + "/first_turn.sav";
  runner::run(o, 1);
  o.save_turn = -1;
  o.load_path = o.save_path;
  runner::Result r;
  const double seconds = seconds_from_save(o, r, script);
  Cost c;
  if (seconds <= 0) return c;
  c.seconds_a_turn = seconds / kTurns;
  for (const runner::PlayerTable& p : r.table)
    if (p.player == 0) c.kills = p.kills, c.deaths = p.deaths, c.creatures_left = p.creatures;
  return c;
}

void BM_TurnCostAgainstCreatures(benchmark::State& state) {
  Cost costs[std::size(kCounts)];
  for (auto _ : state)
    for (size_t i = 0; i < std::size(kCounts); ++i) costs[i] = turn_cost(kCounts[i]);
  std::printf("creatures  us/turn  x_20  x_linear  kills  deaths  own_left\n");
  for (size_t i = 0; i < std::size(kCounts); ++i) {
    const double x = costs[0].seconds_a_turn > 0 ? costs[i].seconds_a_turn / costs[0].seconds_a_turn : 0;
    std::printf("%9d  %7.1f  %4.2f  %8.2f  %5d  %6d  %8d\n", kCounts[i], 1e6 * costs[i].seconds_a_turn, x,
                x * kCounts[0] / kCounts[i], costs[i].kills, costs[i].deaths, costs[i].creatures_left);
    state.counters["us_" + std::to_string(kCounts[i])] = 1e6 * costs[i].seconds_a_turn;
  }
  std::fflush(stdout);
  for (const Cost& c : costs)
    if (c.seconds_a_turn <= 0) state.SkipWithError("the level did not play its turns");
}
BENCHMARK(BM_TurnCostAgainstCreatures)->Iterations(1)->Unit(benchmark::kMillisecond);

// One dig every kDigEvery[i] turns (0: none).
constexpr int kDigEvery[] = {0, 20, 5, 2};
int dig_every = 0;
int digs_done = 0;  // in the run playing or played last
int dig_next = 0;
uint32_t dig_last_turn = 0;

// Digs out the next solid slab of a 40 x 40 slab block in the middle of the map, row by
// row and back, as a corridor widening into a hall: each dig opens map next to the
// last one, as the imps dig.
void dig_next_slab() {
  constexpr int kFirst = 22, kSide = 40;
  int& next = dig_next;
  for (; next < kSide * kSide; ++next) {
    const int row = next / kSide, along = next % kSide;
    const int sx = kFirst + (row % 2 ? kSide - 1 - along : along), sy = kFirst + row;
    if (!(map_element_at(uint32_t(3 * sx + 1), uint32_t(3 * sy + 1)).flags & kCellSolid)) continue;
    dig_out_slab(3 * sx + 1, 3 * sy + 1, 0);
    ++digs_done;
    ++next;
    return;
  }
}

void digging_packet(uint32_t turn, int player, Packet& packet) {
  if (turn < dig_last_turn) digs_done = dig_next = 0;  // the next run, from the save
  dig_last_turn = turn;
  if (player == 0 && dig_every > 0 && turn % uint32_t(dig_every) == 0) dig_next_slab();
  runner::scripted_packet(turn, player, packet);
}

void BM_TurnCostAgainstDigging(benchmark::State& state) {
  Cost costs[std::size(kDigEvery)];
  int digs[std::size(kDigEvery)] = {};
  for (auto _ : state)
    for (size_t i = 0; i < std::size(kDigEvery); ++i) {
      dig_every = kDigEvery[i];
      digs_done = dig_next = 0;
      dig_last_turn = 0;
      costs[i] = turn_cost(0, digging_packet);
      digs[i] = digs_done;
    }
  std::printf("digs/turn  us/turn  us/dig_above_none\n");
  for (size_t i = 0; i < std::size(kDigEvery); ++i) {
    const double rate = double(digs[i]) / kTurns;
    const double above = rate > 0 ? (costs[i].seconds_a_turn - costs[0].seconds_a_turn) / rate : 0;
    std::printf("%9.3f  %7.1f  %17.1f\n", rate, 1e6 * costs[i].seconds_a_turn, 1e6 * above);
    state.counters["us_dig_every_" + std::to_string(kDigEvery[i])] = 1e6 * costs[i].seconds_a_turn;
  }
  std::fflush(stdout);
  for (const Cost& c : costs)
    if (c.seconds_a_turn <= 0) state.SkipWithError("the level did not play its turns");
}
BENCHMARK(BM_TurnCostAgainstDigging)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
