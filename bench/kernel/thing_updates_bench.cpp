// The per-class updates over a full pool of things of every class but creatures, on a
// kit map, against the same pool passed through update_thing's generic steps alone
// (every class update replaced by one that keeps the thing). Each pass starts from the
// same saved structure, and only the pass is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "host/null/audio_null.h"
#include "kernel/STRUCTS.h"
#include "kernel/UPDATE.h"
#include "kernel/program_state.h"
#include "kernel/thing_create.h"
#include "kernel/thing_update_table.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE_map.h"

namespace {

Coord3d near_middle(int i) {
  return Coord3d{static_cast<uint16_t>((108 + i % 40) * 256 + (i * 37) % 256),
                 static_cast<uint16_t>((108 + (i / 40) % 40) * 256 + (i * 53) % 256), 0};
}

void fill_pool() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  local_player_number = 0;
  Player& p = game.players[0];
  p.flags = kPlayerInUse;
  p.kind = kPlayerKindGaoler;
  p.view_mode = 2;
  p.current_camera = kCameraIsometric;
  p.cameras[kCameraIsometric].x = 128 * 256;
  p.cameras[kCameraIsometric].y = 128 * 256;
  for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
  datakit::build_ascii_map(game, datakit::busy_level_rows(), datakit::quartered_owner_rows());
  init_navigation_map();
  game.game_config.values[7 * 19 + 26] = 400;  // the power hazard's duration
  game.game_turn = 1000;
  for (int i = 0; game.free_things.used < kMaxThingsInUse && i < 20000; ++i) {
    const Coord3d at = near_middle(i);
    Thing* t = nullptr;
    switch (i % 6) {
      case 0: t = create_object(at, static_cast<uint16_t>(1 + i % 134), static_cast<uint16_t>(i % 6), -1); break;
      case 1: t = create_shot(at, 1 + i % 29, i % 4); break;
      case 2: t = create_effect_element(at, 1 + i % 99, i % 4); break;
      case 3: t = create_dead_creature(at, 1 + i % 30, 1 + i % 2, i % 4, i % 10); break;
      case 4: t = create_trap(at, 1 + i % 6, i % 4); break;
      default: t = create_class13_thing(at, i % 9, i % 4); break;
    }
    if (t != nullptr && t->thing_class != kThingPowerHazard) t->health = static_cast<int16_t>(100 + i % 50);
  }
}

// One pass over every thing in use: update_thing, and for the real pass also the power
// hazards' own update, which the turn calls directly (they have no generic steps).
void one_pass(bool real) {
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    if (t.thing_class != kThingPowerHazard) update_thing(t);
    else if (real) update_power_hazard(t);
  }
}

int keep(Thing&) { return 1; }

// Seconds of one pass from the saved structure, averaged over `reps` passes.
double seconds_per_pass(const GameStructure& start, int reps, bool real) {
  double total = 0;
  for (int r = 0; r < reps; ++r) {
    std::memcpy(&game, &start, sizeof game);
    // The silent sound device keeps a log of every call; grown over thousands of passes
    // its reallocations were most of what the real pass measured.
    host::null::audio_clear_calls();
    const auto t0 = std::chrono::steady_clock::now();
    one_pass(real);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return total / reps;
}

void BM_ClassUpdatesVersusGenericSteps(benchmark::State& state) {
  fill_pool();
  auto start = std::make_unique<GameStructure>(game);
  int things = 0;
  for (int i = 1; i < kThingSlots; ++i) things += (game.things[i].flags & kThingInUse) != 0;
  double real = 0, generic = 0;
  for (auto _ : state) {
    real += seconds_per_pass(*start, 5, true);
    ThingUpdateFunction saved[kThingClassCount];
    std::memcpy(saved, thing_update_table, sizeof saved);
    for (auto& f : thing_update_table)
      if (f != nullptr) f = keep;
    generic += seconds_per_pass(*start, 5, false);
    std::memcpy(thing_update_table, saved, sizeof saved);
  }
  state.counters["things"] = things;
  state.counters["ratio_vs_generic"] = real / generic;
}
BENCHMARK(BM_ClassUpdatesVersusGenericSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
