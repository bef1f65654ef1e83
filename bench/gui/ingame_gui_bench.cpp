// One in-play GUI frame at 640 x 400 on the demo kit's level 1 (null display): the
// side panel's sprite grid, the gold, the mini-map, the main panel with the rooms tab
// and a tooltip, against converting the same 8-bit frame for the screen
// (convert_8bit_frame) in the same run. "x_present" is the GUI's time over the
// conversion's (goal: 2 or less); the mini-map's scale-change frame, which reads the
// panel art under the disc again, is measured apart ("x_present_rescale").
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_gui.h"
#include "gui/minimap.h"
#include "gui/tooltips.h"
#include "host/sdl/present8.h"
#include "core/GameStructure.h"
#include "kernel/GAME.h"
#include "kernel/INITS.h"
#include "kernel/SETUP.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/frame_drawing.h"
#include "script/sprite_grid.h"
#include "tools/datakit/demo.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640, kHeight = 400;
constexpr uint16_t kPanel[4 * kSpriteGridColumns] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 21, 22, 0, 0, 0, 0, 0, 0, 0, 0};

struct Level {
  std::string dir;
  bool ok = false;
  std::vector<uint8_t> screen = std::vector<uint8_t>(size_t(kWidth) * kHeight);
  Level() {
    char pattern[] = "/tmp/gh_gui_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    if (!datakit::write_demo_directory(dir).empty()) return;
    std::filesystem::current_path(dir);
    if (!datakit::start_program(dir)) return;
    game.level_campaign.current_level = 1;
    game.players[0].kind = 1;
    ok = network_start_game() == 1;
    graphics_window.screen_buffer = screen.data();
    graphics_window.screen_width = graphics_window.pitch = kWidth;
    graphics_window.screen_height = graphics_window.physical_height = kHeight;
    reset_gui_state();
    open_menu_by_index(1);
    open_menu_by_index(2);
    for (int i = 0; i < 4; ++i) draw_gui();  // past the fades
  }
  ~Level() {
    if (ok) end_level_cleanup();
    datakit::end_program();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void gui_frame() {
  const int32_t count = gui2_table ? int32_t((gui2_table_end - gui2_table) / sizeof(Sprite)) : 0;
  draw_sprite_grid(0, 0, SpriteGrid{2, 4, kPanel}, reinterpret_cast<const Sprite*>(gui2_table), count);
  draw_gold_number(60, 134, game.dungeons[0].total_gold);
  panmap_draw(game.players[0].minimap_x, game.players[0].minimap_y, game.players[0].map_zoom);
  draw_gui();
  tooltip.present = true;
  std::snprintf(tooltip.text, sizeof tooltip.text, "Treasure Room: gold is kept here");
  tooltip.anchor_x = 60;
  tooltip.anchor_y = 250;
  draw_tooltip();
}

template <typename F>
double seconds_for(int n, F f) {
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void run(benchmark::State& state, bool rescale) {
  Level level;
  if (!level.ok) {
    state.SkipWithError("level");
    return;
  }
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
  std::vector<uint32_t> out(size_t(kWidth) * kHeight);
  constexpr int kFrames = 50;
  double gui = 0, present = 0;
  for (auto _ : state) {
    gui += seconds_for(kFrames, [&] {
      if (rescale) panmap_forget_background();
      gui_frame();
    });
    present += seconds_for(kFrames, [&] {
      host::sdl::convert_8bit_frame(level.screen.data(), kWidth, kWidth, kHeight, lut, out.data(), kWidth);
      benchmark::DoNotOptimize(out.data());
    });
  }
  state.counters[rescale ? "x_present_rescale" : "x_present"] = present > 0 ? gui / present : 0;
}

void BM_InPlayGuiFrame(benchmark::State& state) { run(state, false); }
void BM_InPlayGuiFrameMinimapRescale(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_InPlayGuiFrame)->Iterations(1);
BENCHMARK(BM_InPlayGuiFrameMinimapRescale)->Iterations(1);

}  // namespace
