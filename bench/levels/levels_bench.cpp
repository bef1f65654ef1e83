// Level start: starting the kit's largest level after set-up (level files, slab set,
// script, navigation mesh, players) against only reading the same files; and the peak
// resident memory of the program running the demo level and "Four realms" under SDL's
// dummy drivers, which must stay within 96 MiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/child_peak_memory.h"
#include "core/packet_file_state.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "kernel/PACKET.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "platform/Kywin.h"
#include "tools/datakit/demo.h"

namespace {

constexpr int kLargestLevel = 2;
constexpr int32_t kDemoTurns = 20;


std::string self_path;

// The demo data directory, written once and removed at exit.
const std::string& demo_dir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_bench_levels_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  dir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  if (!datakit::write_demo_directory(dir).empty()) std::abort();
  return dir;
}

// The program set up once on the demo data (under SDL's dummy drivers, without intro or
// sound), and the structure as set-up left it with the largest level chosen.
const GameStructure& chosen_level() {
  static std::unique_ptr<GameStructure> chosen;
  if (chosen) return *chosen;
  const std::string& dir = demo_dir();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::current_path(dir);  // the creature data text is read from here
  if (!datakit::start_program(dir)) std::abort();
  std::atexit(datakit::end_program);  // before the host's statics go
  game.level_campaign.current_level = kLargestLevel;
  game.players[0].kind = kPlayerKindGaoler;
  chosen = std::make_unique<GameStructure>(game);
  return *chosen;
}

// The last level ended as the program ends it, and the game back to where set-up left it.
void clear_for_start() {
  end_level_cleanup();
  std::memcpy(&game, &chosen_level(), sizeof game);
  local_player_number = 0;
  game_kind = kGameKindOnePlayer;
}

// The reference: every file the start reads, read whole and nothing done with it.
size_t read_start_files() {
  LevelFileSet set;
  read_level_file_set(level_directory(), kLargestLevel, set);
  size_t bytes = 0;
  for (const auto& f : set.bytes) bytes += f.size();
  std::vector<uint8_t> b;
  for (const char* name : {"SLABS.CLM", "SLABS.DAT", "SLABS.TNG"}) {
    read_whole_file(shared_data_directory() + "\\" + name, 1u << 20, b);
    bytes += b.size();
  }
  return bytes;
}

template <class F>
double seconds_for(int runs, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StartLargestKitLevel(benchmark::State& state) {
  chosen_level();
  for (auto _ : state) {
    state.PauseTiming();
    clear_for_start();
    state.ResumeTiming();
    if (network_start_game() != 1) state.SkipWithError("the level did not start");
  }
  constexpr int kRuns = 3;
  size_t bytes = 0;
  const double start = seconds_for(kRuns, [] {
    clear_for_start();
    network_start_game();
  });
  const double read = seconds_for(kRuns, [&] { bytes = read_start_files(); });
  state.counters["start_ms"] = 1000.0 * start / kRuns;
  state.counters["read_ms"] = 1000.0 * read / kRuns;
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["x_read_bytes"] = read > 0 ? start / read : 0;
}
BENCHMARK(BM_StartLargestKitLevel)->Unit(benchmark::kMillisecond);

// The child: the program from its command line on the demo data, until the level has
// run the turns.
int run_demo_child(const char* dir, uint32_t level, int32_t turns) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(dir) != 0) return 10;
  std::string words[] = {std::string(dir) + "/gloomhold_xp", "-nointro", "-nosound"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  if (game_start(3, argv) != kStartReady) return 11;
  game.header.flags12 |= kStartWithoutFrontEnd;  // the first level without the front end
  game.header.next_level = level;
  packet_file::set_quit_turn(turns);
  game_loop();
  game_end();
  KyReleaseWindow();
  if (game.game_turn != uint32_t(turns)) return 12;
  return 0;
}

// Peak resident memory of the program playing a level in a child process.
void peak_memory_of_level(benchmark::State& state, int level, int turns) {
  bench_support::report_child_peak_memory(state,
                                          {self_path, "--demo-child", demo_dir(), std::to_string(level), std::to_string(turns)},
                                          "the program did not run the level to its end");
}

void BM_DemoLevelPeakMemory(benchmark::State& state) { peak_memory_of_level(state, 1, kDemoTurns); }
BENCHMARK(BM_DemoLevelPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// "Four realms" with four computer players; the program keeps the game's own pace, so
// a hundred turns (the runner's bench plays thousands).
void BM_FourRealmsPeakMemory(benchmark::State& state) { peak_memory_of_level(state, 8, 100); }
BENCHMARK(BM_FourRealmsPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--demo-child") == 0)
    return run_demo_child(argv[2], static_cast<uint32_t>(std::atoi(argv[3])), std::atoi(argv[4]));
  self_path = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
