// Front-end frames on the demo kit (null display): the main menu, the campaign map
// while it scrolls and while it zooms, each against presenting one 640 x 480 frame
// (KyScreenSwap) in the same run. The counter "x_swap" is the frame's time over the
// swap's; the goal is 3 or less. A state's first frame fades its palette in and the first
// swaps touch fresh buffers: those are timed apart ("entry_x_swap"), not as frames.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "gui/FRONTEND.h"
#include "core/GameStructure.h"
#include "platform/Sddsdk.h"
#include "tools/datakit/campaign_maps.h"
#include "tools/datakit/demo.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  std::string dir;
  bool ok = false;
  Program() {
    char pattern[] = "/tmp/gh_frontend_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    if (!datakit::write_demo_directory(dir).empty() || !datakit::write_campaign_maps(dir).empty()) return;
    std::filesystem::current_path(dir);
    ok = datakit::start_program(dir);
  }
  ~Program() {
    if (ok) {
      frontend_set_state(kFrontNone);
      datakit::end_program();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

template <typename F>
double seconds_for(int n, F f) {
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void run(benchmark::State& state, void (*prepare)()) {
  Program program;
  if (!program.ok) {
    state.SkipWithError("program");
    return;
  }
  game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
  game.header.flags15 |= kBackToMainMenu;
  if (!frontend_start()) {
    state.SkipWithError("front end");
    return;
  }
  prepare();
  seconds_for(2, [] { KyScreenSwap(); });
  constexpr int kFrames = 20;
  // Each side's quickest batch counts, so that a pause of a shared core falls on neither
  // (the ratio of the totals stands beside it).
  double entry = 0, frame = 0, swap = 0, quickest_frames = 1e9, quickest_swaps = 1e9;
  for (auto _ : state) {
    prepare();
    entry += seconds_for(1, [] { frontend_frame(); });
    const double frames = seconds_for(kFrames, [] { frontend_frame(); });
    const double swaps = seconds_for(kFrames, [] { KyScreenSwap(); });
    frame += frames;
    swap += swaps;
    quickest_frames = std::min(quickest_frames, frames);
    quickest_swaps = std::min(quickest_swaps, swaps);
  }
  state.counters["x_swap"] = quickest_swaps < 1e9 ? quickest_frames / quickest_swaps : 0;
  state.counters["x_swap_of_totals"] = swap > 0 ? frame / swap : 0;
  state.counters["entry_x_swap"] = swap > 0 ? entry * kFrames / swap : 0;
}

void BM_MainMenuFrame(benchmark::State& state) {
  run(state, [] {});
}

void BM_CampaignMapScrolling(benchmark::State& state) {
  run(state, [] {
    if (frontend_state != kFrontCampaignMap) {
      continue_level() = 1;
      game.players[0].victory_state = 0;
      frontend_set_state(kFrontCampaignMap);
    }
    draw_state.pointer_x = 639;
    draw_state.pointer_y = 240;
  });
}

void BM_CampaignMapZooming(benchmark::State& state) {
  run(state, [] {
    // Back from a won level: the map zooms out of the last flag.
    frontend_set_state(kFrontMainMenu);
    continue_level() = 5;
    game.players[0].victory_state = 1;
    frontend_set_state(kFrontCampaignMap);
  });
}

}  // namespace

BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CampaignMapScrolling)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CampaignMapZooming)->Unit(benchmark::kMillisecond)->Iterations(20);
