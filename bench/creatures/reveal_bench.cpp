// Discovery around a walking creature on open ground at sight ranges 7 and 10, as a
// ratio to a plain loop that reveals the same square of slabs, measured in the same run:
// the two alternate in short batches and each side counts its fastest batch, so that a
// busy machine's pauses fall on neither.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "creatures/creature_services.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 200;  // a batch
constexpr int kBatches = 20;

Thing* setup(int range) {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  local_player_number = 0;
  game.players[0].flags = kPlayerInUse;
  for (int i = 0; i < kSlabCount; ++i) game.slab_map[i].slab = 10;  // open floor everywhere
  Thing* c = create_creature(Coord3d{42 * 768 + 384, 42 * 768 + 384, 0}, 1, 0);
  if (c != nullptr && range > 7) {  // the owner's own view of its controlled creature
    game.players[0].controlled_thing = c->index;
    settings.view_distance = 3;
  }
  return c;
}

// Only the square that either side reveals is cleared, so that clearing does not hide
// the difference between them.
void clear_revealed() {
  for (int y = 3 * (42 - 10); y < 3 * (42 + 11); ++y)
    for (int x = 3 * (42 - 10); x < 3 * (42 + 11); ++x) game.map[y * 256 + x].data &= 0x0FFFFFFFu;
}

double run_real(Thing& c, int64_t& sink) {
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    clear_revealed();
    reveal_area_at_slab(c, 127, 127);
    sink += game.map[127 * 256 + 127].data >> 28;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double run_plain(int range, int64_t& sink) {
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    clear_revealed();
    for (int sy = 42 - range; sy <= 42 + range; ++sy)
      for (int sx = 42 - range; sx <= 42 + range; ++sx)
        for (int j = 0; j < 9; ++j) game.map[(3 * sy + j / 3) * 256 + 3 * sx + j % 3].data |= 1u << 28;
    sink += game.map[127 * 256 + 127].data >> 28;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RevealArea(benchmark::State& state) {
  const int range = int(state.range(0));
  Thing* c = setup(range);
  if (c == nullptr) {
    state.SkipWithError("no creature");
    return;
  }
  const int seen = view_range_for_thing(*c);
  double real_seconds = 1e9, plain_seconds = 1e9;
  int64_t sink = 0;
  for (auto _ : state) {
    double total = 0;
    for (int b = 0; b < kBatches; ++b) {
      const double r = run_real(*c, sink);
      real_seconds = std::min(real_seconds, r);
      plain_seconds = std::min(plain_seconds, run_plain(seen, sink));
      total += r;
    }
    state.SetIterationTime(total);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["range"] = seen;
  state.counters["time_ratio_vs_plain"] = real_seconds / plain_seconds;
}
BENCHMARK(BM_RevealArea)->Arg(7)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
