// Turns 5,000 to 10,000 of "Four realms" with four computer players, as a ratio to the
// game's own 20 turns a second (the median of five runs, floor 100×) and against the same turns with the
// computers switched off; and the peak resident memory of the runner playing the level,
// which must stay within 96 MiB. At the end, which instruction set each routine dispatched
// by the processor ran (a processor without AVX-512 plays the level markedly slower);
// --plainest (the first argument) holds them to x86-64's own, as on any processor.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_peak_memory.h"
#include "core/GameStructure.h"
#include "host/instruction_sets.h"
#include "tools/runner/runner.h"

namespace {

using bench_support::kSanitized;

constexpr int32_t kLevel = 8;
// Under the sanitizers (CI's brief run) a tenth of the turns: only that it runs counts.
constexpr uint32_t kWarmTurns = kSanitized ? 500 : 5000;
constexpr uint32_t kMeasuredTurns = kSanitized ? 500 : 5000;
constexpr uint32_t kMemoryTurns = kSanitized ? 1000 : 10000;
constexpr double kGameRate = 20.0;  // turns a second
constexpr double kFloor = 100.0;
// The floor is a rate on one core: the measured runs stay on the core they start on, and
// the median of a few runs is judged, since a run that shares its core or cache with other
// work measures that work too.
constexpr int kRuns = kSanitized ? 1 : 5;

std::string self_path;
std::string given_dir;  // a memory child plays in its parent's kit directory

// The kit data directory, written once and removed at exit.
const std::string& kit_dir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  if (!given_dir.empty()) return dir = given_dir;
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_bench_game_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  dir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  if (!runner::write_kit_data(dir).empty()) std::abort();
  return dir;
}

runner::Options level_options() {
  runner::Options o;
  o.data_dir = kit_dir();
  o.level = kLevel;
  o.no_sound = true;
  return o;
}

// The game saved after its first 5,000 turns; a loaded game plays on as the unbroken one.
const std::string& warm_save() {
  static std::string path;
  if (!path.empty()) return path;
  runner::Options o = level_options();
  o.save_turn = static_cast<int32_t>(kWarmTurns);
  o.save_path = kit_dir() + "/warm.sav";
  if (runner::run(o, kWarmTurns).turns.size() != kWarmTurns) std::abort();
  path = o.save_path;
  return path;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Processor seconds for the measured turns from the warm save: the run less the same
// start with no turn.
double seconds_for_turns(const runner::Script& script) {
  runner::Options o = level_options();
  o.load_path = warm_save();
  double t0 = cpu_seconds();
  runner::run(o, 0, script);
  const double start = cpu_seconds() - t0;
  t0 = cpu_seconds();
  const runner::Result r = runner::run(o, kMeasuredTurns, script);
  const double whole = cpu_seconds() - t0;
  if (r.turns.size() != kMeasuredTurns) return -1;
  return whole - start;
}

void stay_on_this_core() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

// Each of kRuns runs' seconds; empty when a run did not play its turns.
std::vector<double> run_seconds(const runner::Script& script) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    const double s = seconds_for_turns(script);
    if (s <= 0) return {};
    runs.push_back(s);
  }
  return runs;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every run's rate and the medians, printed before they are judged so that a run below
// the floor still says what it measured.
void print_runs(const std::vector<double>& with, const std::vector<double>& without) {
  std::printf("turns/s with the computers:");
  for (double s : with) std::printf(" %.0f", kMeasuredTurns / s);
  std::printf("\nturns/s without them:");
  for (double s : without) std::printf(" %.0f", kMeasuredTurns / s);
  const double rate = kMeasuredTurns / median(with);
  std::printf("\nmedian %.0f turns/s, %.1f times the game's rate (floor %.0f), x_computers_off %.3f\n",
              rate, rate / kGameRate, kFloor, median(without) / median(with));
  std::fflush(stdout);
}

void computers_off_packet(uint32_t turn, int player, Packet& packet) {
  game.header.flags13 = static_cast<uint8_t>(game.header.flags13 & ~kComputerPlayersRun);
  runner::scripted_packet(turn, player, packet);
}

void BM_FourComputersTurns5000To10000(benchmark::State& state) {
  warm_save();
  stay_on_this_core();
  std::vector<double> with_runs, without_runs;
  for (auto _ : state) {
    with_runs = run_seconds(runner::scripted_packet);
    without_runs = run_seconds(computers_off_packet);
  }
  if (with_runs.empty() || without_runs.empty()) {
    state.SkipWithError("the level did not play its turns");
    return;
  }
  print_runs(with_runs, without_runs);
  const double with = median(with_runs), without = median(without_runs);
  const double rate = kMeasuredTurns / with;
  state.counters["turns_per_s"] = rate;
  state.counters["x_game_rate"] = rate / kGameRate;
  state.counters["x_computers_off"] = without / with;
  if (!kSanitized && rate / kGameRate < kFloor) {
    const std::string why = "median below 100 times the game's rate: " + std::to_string(rate / kGameRate);
    state.SkipWithError(why.c_str());
  }
}
BENCHMARK(BM_FourComputersTurns5000To10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The child: the runner playing the level from its start.
int run_memory_child() {
  return runner::run(level_options(), kMemoryTurns).turns.size() == kMemoryTurns ? 0 : 12;
}

void BM_RunnerPeakMemoryOnFourRealms(benchmark::State& state) {
  bench_support::report_child_peak_memory(state, {self_path, "--memory-child", kit_dir()},
                                          "the runner did not play the level");
}
BENCHMARK(BM_RunnerPeakMemoryOnFourRealms)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--memory-child") == 0) {
    given_dir = argv[2];
    return run_memory_child();
  }
  self_path = std::filesystem::canonical("/proc/self/exe").string();
  // --plainest: the game as a processor without the wider instruction sets plays it.
  if (argc >= 2 && std::strcmp(argv[1], "--plainest") == 0) {
    host::hold_dispatch_to(host::InstructionSet::baseline);
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The game's rate depends on the routines dispatched by instruction set: say which ran.
  host::print_dispatch_record(stdout);
  return 0;
}
