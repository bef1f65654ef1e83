// A busy 640 × 480 isometric frame and a first-person frame of the kit's engine scene,
// each against the conversion of the same 8-bit frame to 32-bit pixels (what every
// presented frame costs), timed in the same run: the counter "presents" is the
// drawing's time over one conversion's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "host/sdl/present8.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "tools/datakit/scene_map.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 480;

struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
  std::vector<uint32_t> argb = std::vector<uint32_t>(kWidth * kHeight);
  uint32_t lut[256];
  Screen() {
    datakit::build_scene_map();
    local_player_number = 0;
    Player& p = game.players[0];
    p.view_width = kWidth;
    p.view_height = kHeight;
    settings = Settings{};
    settings.view_distance = 1;
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = kWidth;
    graphics_window.physical_height = graphics_window.screen_height = kHeight;
    KySetGraphicsWindow(0, 0, kWidth, kHeight);
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(datakit::scene_palette()[size_t(i)] << 2);
    host::sdl::palette_to_argb(rgb, lut);
  }
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void frame_against_present(benchmark::State& state, const Camera& camera) {
  static Screen screen;
  render_3d_view(camera);  // settles the view distance
  double draw = 0, present = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    render_3d_view(camera);
    draw += seconds_since(start);
    start = Clock::now();
    host::sdl::convert_8bit_frame(screen.pixels.data(), kWidth, kWidth, kHeight, screen.lut, screen.argb.data(), kWidth);
    benchmark::DoNotOptimize(screen.argb.data());
    present += seconds_since(start);
  }
  state.counters["presents"] = present > 0 ? draw / present : 0;
}

void BM_IsometricFrame(benchmark::State& state) {
  Camera c = datakit::scene_cameras()[1].camera;  // the far view: the most cells
  frame_against_present(state, c);
}
void BM_FirstPersonFrame(benchmark::State& state) { frame_against_present(state, datakit::scene_cameras()[4].camera); }

}  // namespace

BENCHMARK(BM_IsometricFrame);
BENCHMARK(BM_FirstPersonFrame);
