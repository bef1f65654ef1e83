// Relighting speed: relight_area over the ±30-cell square around a camera in a busy
// dungeon (a floor with a pillar every fifth cell, 60 static and 20 moving lights),
// reported as a ratio to a plain pass that writes the same cells (the static rows
// copied and every dynamic light's square raised), measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "render/LIGHT.h"
#include "world/MAPWHO.h"

namespace {

constexpr int kX0 = 98, kY0 = 98, kX1 = 158, kY1 = 158;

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
    d.x = static_cast<uint16_t>((kX0 + 2 + (i * 37) % 56) * 256 + 100);
    d.y = static_cast<uint16_t>((kY0 + 2 + (i * 53) % 56) * 256 + 60);
    d.z = 384;
    d.dynamic = i >= 60 ? 1 : 0;
    light_create(d);
  }
  relight_area(kX0, kY0, kX1, kY1);
}

// Moves every fourth dynamic light by a little, as walking creatures do.
void move_some(int turn) {
  for (int i = 61; i < 81; i += 4) {
    Light* l = light_get(static_cast<uint32_t>(i));
    if (l == nullptr) continue;
    light_set_position(static_cast<uint32_t>(i),
                       Coord3d{static_cast<uint16_t>(l->x + ((turn & 1) ? 40 : -40)), l->y, l->z});
  }
}

double plain_pass_seconds() {
  const int rounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    for (int y = kY0; y <= kY1; ++y)
      std::memcpy(&game.cell_light_map[y * 256 + kX0], &game.light_work.static_light_map[y * 256 + kX0],
                  sizeof(uint16_t) * (kX1 - kX0 + 1));
    for (int i = 61; i < 81; ++i) {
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

void BM_RelightArea(benchmark::State& state) {
  prepare();
  double seconds = 0;
  int64_t turns = 0;
  for (auto _ : state) {
    move_some(static_cast<int>(turns));
    const auto start = std::chrono::steady_clock::now();
    relight_area(kX0, kY0, kX1, kY1);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++turns;
  }
  state.counters["relights_per_second"] = static_cast<double>(turns) / seconds;
  state.counters["relight_vs_plain_pass"] = (seconds / static_cast<double>(turns)) / plain_pass_seconds();
}
BENCHMARK(BM_RelightArea);

}  // namespace
