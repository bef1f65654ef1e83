// 64 imps at work for 2,000 turns on kit level 6 "Imp works", started and played by the
// headless runner: the scenario's tags, then job stack rebuilds, job choice, routes,
// walking, the worker instances and carrying, each turn through the whole game turn.
// Reported as the cost of one working turn in bare turns: the same level and things
// with every imp held idle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "creatures/creature_states.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "tools/runner/runner.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kImps = 64;
constexpr uint32_t kTurns = 2000;

const std::string& kit_dir() {
  static std::string dir;
  if (!dir.empty()) return dir;
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_bench_imps_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  dir = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  if (!runner::write_kit_data(dir).empty()) std::abort();
  return dir;
}

int count_imps() {
  int n = 0;
  for (const Thing& t : game.things) n += (t.flags & kThingInUse) && t.thing_class == kThingCreature && t.model == kImpKind;
  return n;
}

// The level's imps made up to 64 on the claimed floor around the heart.
void add_imps() {
  for (int i = count_imps(); i < kImps; ++i) {
    const int x = 3 * (2 + i % 15) + 1, y = 3 * (i % 2 == 0 ? 3 : 11) + 1;
    create_creature(Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 512}, kImpKind, 0);
  }
}

void hold_imps_idle() {
  for (Thing& t : game.things)
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.model == kImpKind) t.state = kStateNoOp;
}

double run(bool idle, int32_t& dug) {
  runner::Options o;
  o.data_dir = kit_dir();
  o.level = 6;
  o.no_sound = true;
  Clock::time_point start;
  runner::run(o, kTurns, [&](uint32_t turn, int player, Packet& packet) {
    if (turn == 0) {
      add_imps();
      start = Clock::now();
    }
    if (idle) hold_imps_idle();
    runner::imp_works_packet(turn, player, packet);
    if (turn + 1 == kTurns) dug = game.dungeons[0].slabs_dug + game.dungeons[0].slabs_claimed;
  });
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ImpsAtWork(benchmark::State& state) {
  double working = 0, bare = 0;
  int32_t dug = 0, idle_dug = 0;
  for (auto _ : state) {
    const double w = run(false, dug);
    const double b = run(true, idle_dug);
    working += w;
    bare += b;
    state.SetIterationTime(w);
  }
  state.counters["imps"] = kImps;
  state.counters["slabs_dug_or_claimed"] = double(dug);
  state.counters["bare_turns_per_turn"] = working / bare;
}
BENCHMARK(BM_ImpsAtWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
