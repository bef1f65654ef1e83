// Trap speed: one turn of 200 armed pressure traps looking for enemies on their slabs
// (each slab also holds a creature of the trap's owner, so every cell list is walked)
// against a plain loop that reads the same cells' thing lists. Reports the ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "rooms/traps.h"
#include "thing_fakes.h"
#include "world/MAPWHO.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kTraps = 200;
Thing* traps[kTraps];

void prepare_traps() {
  fakes::reset_world();
  game.players[0].flags = kPlayerInUse;
  game.players[0].player_number = 0;
  for (int n = 0; n < kTraps; ++n) {
    const int sx = 2 + (n % 20) * 4, sy = 2 + (n / 20) * 4;
    const Coord3d at{uint16_t(sx * 768 + 384), uint16_t(sy * 768 + 384), 0};
    traps[n] = create_trap(at, 3, 0);
    set_thing_data_u8(*traps[n], kTrapShotsByte, 5);
    if (Thing* own = alloc_thing()) {
      own->thing_class = kThingCreature;
      own->owner = 0;
      own->pos = Coord3d{uint16_t(sx * 768 + 100), uint16_t(sy * 768 + 100), 0};
      place_thing_in_mapwho(*own);
    }
  }
}

int plain_cell_walk() {
  int seen = 0;
  for (Thing* trap : traps) {
    const int x0 = (trap->pos.x >> 8) / 3 * 3, y0 = (trap->pos.y >> 8) / 3 * 3;
    for (int y = y0; y < y0 + 3; ++y)
      for (int x = x0; x < x0 + 3; ++x)
        for (uint32_t i = map_first_thing(map_element_at(uint32_t(x), uint32_t(y))); i != 0;) {
          const Thing& t = game.things[i];
          seen += t.thing_class == kThingCreature && t.owner != trap->owner;
          i = t.mapwho_next;
        }
  }
  return seen;
}

void BM_TrapTriggers(benchmark::State& state) {
  prepare_traps();
  double seconds = 0, reference = 0;
  int fired = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (Thing* trap : traps)
      if (trap_is_armed(*trap)) fired += process_trap_trigger(*trap);
    seconds += since(start);
    start = Clock::now();
    benchmark::DoNotOptimize(plain_cell_walk());
    reference += since(start);
  }
  state.counters["triggers_vs_plain_walk"] = seconds / reference;
  state.counters["fired"] = fired;
}
BENCHMARK(BM_TrapTriggers)->Unit(benchmark::kMicrosecond);

}  // namespace
