// The parchment map with its magnifier over a map of 200 creatures, the lens passes of
// the ripple, the compound eye and a fractal darkening, the map fade's mix, and a whole
// first-person frame through a lens, each at 640 × 480 against the conversion of the
// same 8-bit frame to 32-bit pixels timed in the same run: the counter "presents" is
// the drawing's time over one conversion's, summed over the passes (goal: at most 4 for
// the fade and the compound eye); "presents_quickest" is the quickest drawing over the
// quickest conversion, and "drawing_us" and "present_us" those two times, so that a
// moved figure shows which side moved.
//
// The passes draw the bench's own snapshots, textures and tables, not the kit's, so a
// change of the kit's palette or colour tables does not change what they measure; the
// parchment map and the whole frame draw the scene the golden pictures of the map views
// hold (tests/render/map_views_goldens_test.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "host/sdl/present8.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/eyelens.h"
#include "render/map_fades.h"
#include "render/parchment_map.h"
#include "tools/datakit/scene_map.h"
#include "world/MAPWHO.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kCreatures = 200;

struct Screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight);
  std::vector<uint8_t> scratch = std::vector<uint8_t>(kWidth * kHeight, 7);
  std::vector<uint32_t> argb = std::vector<uint32_t>(kWidth * kHeight);
  uint32_t lut[256];
  int creatures = 0;
  Screen() {
    datakit::build_scene_map();
    free_all_structures();
    init_thing_tables();
    local_player_number = 0;
    Player& p = game.players[0];
    p.view_width = kWidth;
    p.view_height = kHeight;
    settings = Settings{};
    settings.view_distance = 1;
    for (MapElement& m : game.map) m.data |= 1u << 28;
    for (int i = 0; i < kCreatures; ++i) {
      const Coord3d pos{uint16_t((20 + (i * 37) % 200) * 256 + 128), uint16_t((20 + (i * 53) % 200) * 256 + 128), 0};
      creatures += create_creature(pos, 1 + i % 20, i % 5) != nullptr;
    }
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = kWidth;
    graphics_window.physical_height = graphics_window.screen_height = kHeight;
    KySetGraphicsWindow(0, 0, kWidth, kHeight);
    draw_state.mode_index = MODE_640_480_8;
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(datakit::scene_palette()[size_t(i)] << 2);
    host::sdl::palette_to_argb(rgb, lut);
  }
  void present() {
    host::sdl::convert_8bit_frame(pixels.data(), kWidth, kWidth, kHeight, lut, argb.data(), kWidth);
    benchmark::DoNotOptimize(argb.data());
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <typename Draw>
void against_present(benchmark::State& state, Draw&& draw) {
  Screen& s = screen();
  double drawing = 0, present = 0, quickest_drawing = 1e9, quickest_present = 1e9;
  for (auto _ : state) {
    auto start = Clock::now();
    draw();
    benchmark::DoNotOptimize(s.pixels.data());
    const double drawn = seconds_since(start);
    start = Clock::now();
    s.present();
    const double presented = seconds_since(start);
    drawing += drawn;
    present += presented;
    quickest_drawing = std::min(quickest_drawing, drawn);
    quickest_present = std::min(quickest_present, presented);
  }
  state.counters["presents"] = present > 0 ? drawing / present : 0;
  state.counters["presents_quickest"] = quickest_drawing / quickest_present;
  state.counters["drawing_us"] = quickest_drawing * 1e6;
  state.counters["present_us"] = quickest_present * 1e6;
}

// 33 shade rows from black (row 0) to the colours themselves (row 32), and a mix that
// adds two colours' indices: the bench's own, whatever the kit's palette makes.
const uint8_t* bench_shade_rows() {
  static const std::vector<uint8_t> rows = [] {
    std::vector<uint8_t> r(64 * 256);
    for (int row = 0; row < 64; ++row)
      for (int c = 0; c < 256; ++c) r[size_t(row * 256 + c)] = uint8_t(c * std::min(row, 32) / 32);
    return r;
  }();
  return rows.data();
}

const uint8_t* bench_mix() {
  static const std::vector<uint8_t> mix = [] {
    std::vector<uint8_t> m(65536);
    for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(std::min<size_t>((i >> 8) + (i & 255), 255));
    return m;
  }();
  return mix.data();
}

void BM_ParchmentFrameWithMagnifier(benchmark::State& state) {
  if (screen().creatures != kCreatures) return state.SkipWithError("the scene's creatures were not all made");
  draw_state.pointer_x = 300;
  draw_state.pointer_y = 200;
  against_present(state, [] {
    ++game.game_turn;
    draw_parchment_background();
    draw_parchment_map();
    draw_parchment_magnifier();
  });
}

void BM_RippleLensPass(benchmark::State& state) {
  Screen& s = screen();
  static std::vector<uint32_t> map(size_t(kWidth) * kHeight);
  build_lens_map(map.data(), kWidth, kHeight, kWidth, 1);
  against_present(state, [&] { apply_lens_map(s.pixels.data(), s.scratch.data(), map.data(), kWidth, kHeight, kWidth); });
}

void BM_CompoundEyeLensPass(benchmark::State& state) {
  Screen& s = screen();
  static std::vector<FlyeyeRow> rows(kHeight);
  flyeye_setup(rows.data(), kWidth, kHeight);
  against_present(state, [&] {
    flyeye_draw(rows.data(), s.scratch.data(), s.pixels.data(), kWidth, kWidth, kWidth, kHeight, 1, kHeight);
  });
}

void BM_FractalLensPass(benchmark::State& state) {
  Screen& s = screen();
  static std::vector<uint8_t> texture(65536);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint8_t((i * 2654435761u) >> 24);
  static FracLens lens;
  frac_lens_init(lens, texture.data(), bench_shade_rows(), bench_mix());
  against_present(state, [&] {
    frac_lens_render(lens, s.pixels.data(), kWidth, s.scratch.data(), kWidth, kWidth, kHeight);
    frac_lens_step(lens);
  });
}

void BM_MapFadeRender(benchmark::State& state) {
  Screen& s = screen();
  static std::vector<uint8_t> map(640 * 400, 3), view(640 * 400, 9);
  int a = 0;
  against_present(state, [&] {
    map_fade_render(s.pixels.data(), map.data(), view.data(), bench_shade_rows(), bench_mix(), a, 640, 400, kWidth);
    a = (a + 4) & 31;
  });
}

void BM_WholeRippleLensFrame(benchmark::State& state) {
  Screen& s = screen();
  if (s.creatures != kCreatures) return state.SkipWithError("the scene's creatures were not all made");
  static std::vector<uint32_t> map(size_t(kWidth) * kHeight);
  build_lens_map(map.data(), kWidth, kHeight, kWidth, 1);
  const Camera camera = datakit::scene_cameras()[4].camera;
  against_present(state, [&] {
    GraphicsWindow saved = graphics_window;
    graphics_window.screen_buffer = s.scratch.data();
    KySetGraphicsWindow(0, 0, kWidth, kHeight);
    render_3d_view(camera);
    graphics_window = saved;
    apply_lens_map(s.pixels.data(), s.scratch.data(), map.data(), kWidth, kHeight, kWidth);
  });
}

}  // namespace

BENCHMARK(BM_ParchmentFrameWithMagnifier);
BENCHMARK(BM_RippleLensPass);
BENCHMARK(BM_CompoundEyeLensPass);
BENCHMARK(BM_FractalLensPass);
BENCHMARK(BM_MapFadeRender);
BENCHMARK(BM_WholeRippleLensFrame);
