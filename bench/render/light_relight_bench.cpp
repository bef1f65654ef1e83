// Relighting speed: relight_area over the ±30-cell square around a camera in a busy
// dungeon (a floor with a pillar every fifth cell, 60 static and 20 moving lights) and
// around the first Gaoler's heart on kit level 12 as a level start leaves it, reported
// as a ratio to a plain pass that writes the same cells (the static rows copied and
// every dynamic light's square raised), measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/GameStructure.h"
#include "kernel/level_start.h"
#include "core/player.h"
#include "render/LIGHT.h"
#include "tools/datakit/demo.h"
#include "world/MAPWHO.h"

namespace {

struct Area {
  int x0, y0, x1, y1;
};
constexpr Area kBusy{98, 98, 158, 158};

void prepare() {
  std::memset(&game, 0, sizeof game);
  game.columns[1].height_bits = 1 << 4;
  game.columns[2].height_bits = 4 << 4;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      map_set_column_index(game.map[y * 256 + x], (x % 5 == 0 && y % 5 == 0) ? 2 : 1);
  light_reset_all();
  set_light_quality(1);
  for (int i = 0; i < 80; ++i) {
    LightDescription d{};
    d.radius = static_cast<uint16_t>(1280 + (i % 7) * 256);
    d.intensity = static_cast<uint8_t>(30 + i % 20);
    d.x = static_cast<uint16_t>((kBusy.x0 + 2 + (i * 37) % 56) * 256 + 100);
    d.y = static_cast<uint16_t>((kBusy.y0 + 2 + (i * 53) % 56) * 256 + 60);
    d.z = 384;
    d.dynamic = i >= 60 ? 1 : 0;
    light_create(d);
  }
  relight_area(kBusy.x0, kBusy.y0, kBusy.x1, kBusy.y1);
}

bool dynamic_light(int i) {
  const uint8_t f = game.lights[i].flags;
  return (f & kLightAllocated) && (f & kLightDynamic);
}

// Moves every fourth dynamic light by a little, as walking creatures do.
void move_some(int turn) {
  int n = 0;
  for (int i = 1; i < kLightSlots; ++i) {
    if (!dynamic_light(i) || n++ % 4 != 0) continue;
    const Light* l = light_get(static_cast<uint32_t>(i));
    light_set_position(static_cast<uint32_t>(i),
                       Coord3d{static_cast<uint16_t>(l->x + ((turn & 1) ? 40 : -40)), l->y, l->z});
  }
}

double plain_pass_seconds(const Area& a) {
  const int rounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (int y = a.y0; y <= a.y1; ++y)
      std::memcpy(&game.cell_light_map[y * 256 + a.x0], &game.light_work.static_light_map[y * 256 + a.x0],
                  sizeof(uint16_t) * (a.x1 - a.x0 + 1));
    for (int i = 1; i < kLightSlots; ++i) {
      if (!dynamic_light(i)) continue;
      const Light& l = game.lights[i];
      const int cx = l.x >> 8, cy = l.y >> 8, rr = std::min<int>(l.range, 15);
      for (int y = std::max(0, cy - rr); y <= std::min(255, cy + rr); ++y)
        for (int x = std::max(0, cx - rr); x <= std::min(255, cx + rr); ++x) {
          uint16_t& cell = game.cell_light_map[y * 256 + x];
          cell = std::max<uint16_t>(cell, static_cast<uint16_t>(l.intensity * 200));
        }
    }
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void measure(benchmark::State& state, const Area& a) {
  double seconds = 0;
  int64_t turns = 0;
  for (auto _ : state) {
    move_some(static_cast<int>(turns));
    const auto start = std::chrono::steady_clock::now();
    relight_area(a.x0, a.y0, a.x1, a.y1);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++turns;
  }
  state.counters["relights_per_second"] = static_cast<double>(turns) / seconds;
  state.counters["relight_vs_plain_pass"] = (seconds / static_cast<double>(turns)) / plain_pass_seconds(a);
}

void BM_RelightArea(benchmark::State& state) {
  prepare();
  measure(state, kBusy);
}
BENCHMARK(BM_RelightArea);

// Kit level 12 started as the program starts it; the square around the first heart.
Area start_kit_level() {
  std::string dir = (std::filesystem::temp_directory_path() / "gh_bench_relight_XXXXXX").string();
  if (!mkdtemp(dir.data()) || !datakit::write_demo_directory(dir).empty()) std::abort();
  std::filesystem::current_path(dir);  // the creature data text is read from here
  if (!datakit::start_program(dir)) std::abort();
  std::atexit(datakit::end_program);  // before the host's statics go
  game.level_campaign.current_level = 12;
  game.players[0].kind = kPlayerKindGaoler;
  if (network_start_game() != 1) std::abort();
  const Thing& heart = game.things[game.dungeons[0].heart_thing % kThingSlots];
  const int cx = heart.pos.x >> 8, cy = heart.pos.y >> 8;
  std::filesystem::remove_all(dir);
  return {std::max(0, cx - 30), std::max(0, cy - 30), std::min(255, cx + 30), std::min(255, cy + 30)};
}

void BM_RelightAreaKitLevel(benchmark::State& state) {
  static const Area area = start_kit_level();
  int lights = 0;
  for (int i = 1; i < kLightSlots; ++i) lights += (game.lights[i].flags & kLightAllocated) != 0;
  state.counters["lights"] = lights;
  measure(state, area);
}
BENCHMARK(BM_RelightAreaKitLevel);

}  // namespace
