// The whole frame of the 640 × 400 play screen with 200 creatures in view, by
// redraw_display, against the conversion of that 8-bit frame to 32-bit pixels (what
// every presented frame costs), timed in the same run: the counter "presents" is the
// drawing's time over one conversion's. Isometric first, then first person and front.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "host/sdl/present8.h"
#include "core/GameStructure.h"
#include "core/player.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/frame_drawing.h"
#include "tools/datakit/scene_crowd.h"
#include "tools/datakit/scene_map.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 400;

struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
  std::vector<uint32_t> argb = std::vector<uint32_t>(kWidth * kHeight);
  uint32_t lut[256];
  int crowd = 0;
  Screen() {
    datakit::build_scene_map();
    datakit::load_scene_sprites();
    crowd = datakit::add_scene_crowd(200, 128, 120);
    local_player_number = 0;
    Player& p = game.players[0];
    p.view_width = kWidth;
    p.view_height = kHeight;
    p.cameras[kCameraIsometric] = datakit::scene_cameras()[1].camera;
    p.cameras[kCameraFirstPerson] = datakit::scene_cameras()[4].camera;
    p.cameras[kCameraFront] = datakit::scene_cameras()[6].camera;
    settings = Settings{};
    settings.view_distance = 1;
    settings.shadow_lights = 2;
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

void frame_against_present(benchmark::State& state, uint8_t view_type) {
  static Screen screen;
  game.players[0].view_mode = view_type;
  view_graphics_set = view_type == kViewTypeFirstPerson ? 2 : 0;  // as switching the view sets it
  redraw_display();  // settles the view distance and loads the frames
  double draw = 0, present = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    redraw_display();
    draw += seconds_since(start);
    start = Clock::now();
    host::sdl::convert_8bit_frame(screen.pixels.data(), kWidth, kWidth, kHeight, screen.lut, screen.argb.data(), kWidth);
    benchmark::DoNotOptimize(screen.argb.data());
    present += seconds_since(start);
  }
  state.counters["presents"] = present > 0 ? draw / present : 0;
  state.counters["creatures"] = screen.crowd;
}

void BM_CrowdIsometric(benchmark::State& state) { frame_against_present(state, kViewTypeDungeon); }
void BM_CrowdFirstPerson(benchmark::State& state) { frame_against_present(state, kViewTypeFirstPerson); }
void BM_CrowdFront(benchmark::State& state) { frame_against_present(state, kViewTypeFront); }

}  // namespace

BENCHMARK(BM_CrowdIsometric);
BENCHMARK(BM_CrowdFirstPerson);
BENCHMARK(BM_CrowdFront);
