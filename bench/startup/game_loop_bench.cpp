// One frame of the level loop in the 640 x 480 mode on the in-memory display, with an
// empty level and the fake clock (so the pacing wait costs nothing), against copying
// a 640 x 480 frame three times in the same run: the clear, the 40-row move and the
// present are the loop's own work on the picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "host/null/fake_clock.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/SETUP.h"
#include "kernel/thing_delete.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_per_frame(int frames) {
  auto start = Clock::now();
  for (int i = 0; i < frames; ++i) game_loop_frame();
  return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

double seconds_per_copy(int frames) {
  std::vector<uint8_t> a(640 * 480, 1), b(640 * 480);
  auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    for (int k = 0; k < 3; ++k) {
      std::memcpy(b.data(), a.data(), a.size());
      a[size_t(i + k) % a.size()] ^= b[size_t(k)];
    }
    benchmark::DoNotOptimize(b.data());
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / frames;
}

void BM_FrameVsThreeFrameCopies(benchmark::State& state) {
  host::null::fake_clock_install(0);
  std::memset(&game, 0, sizeof game);
  free_all_structures();
  init_thing_tables();
  game.program_values.turns_per_second = 20;
  set_screen_mode(MODE_640_480_8, 640, 480, nullptr, 1, 0);
  game.players[0].view_width = 640;
  game.players[0].view_height = 400;
  KySetGraphicsWindow(0, 0, 640, 400);
  double frame = 0, copy = 0;
  for (auto _ : state) {
    frame = seconds_per_frame(20);
    copy = seconds_per_copy(20);
  }
  state.counters["frame_us"] = frame * 1e6;
  state.counters["copies_us"] = copy * 1e6;
  state.counters["ratio"] = copy > 0 ? frame / copy : 0;
  KyReleaseWindow();
  host::null::fake_clock_uninstall();
}
BENCHMARK(BM_FrameVsThreeFrameCopies)->Unit(benchmark::kMillisecond);

}  // namespace
