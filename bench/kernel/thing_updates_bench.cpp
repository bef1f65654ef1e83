// The per-class updates over a full pool of things of every class but creatures, on a
// kit map, against the same pool passed through update_thing's generic steps alone
// (every class update replaced by one that keeps the thing). Each pass starts from the
// same saved structure, and only the pass is timed; the quickest pass of each kind counts.
//
// Goal: the class updates at most 5 times the generic steps (`ratio_vs_generic`). They
// stand at its edge (4.59 to 5.06 in earlier runs; 4.8 to 5.0 at the machine's quicker
// state and 3.8 to 3.9 at its slower one, where the generic pass takes 14.5 µs, not 8.2).
// The wind shots' push of every thing in reach is 8 µs of the real pass's 41: a cache
// miss for each thing in the 289 cells a shot reaches; prefetching, a branch-free walk
// and fewer divisions gained nothing (docs/turn_cost.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creatures/shot_model.h"
#include "host/null/audio_null.h"
#include "kernel/INITS.h"
#include "kernel/creature_data.h"
#include "core/STRUCTS.h"
#include "kernel/UPDATE.h"
#include "core/angles.h"
#include "core/program_state.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"
#include "kernel/thing_updates.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"

namespace {

// The 1,600 open cells nearest the middle of the map, where the camera looks. A game
// makes its things in open space, so the pool's things stand there too: inside rock or
// under the floor every one of them would meet the map on the timed pass.
std::vector<Coord3d> open_cells_near_middle() {
  std::vector<Coord3d> cells;
  for (int r = 0; r < 128 && cells.size() < 1600; ++r)
    for (int y = 128 - r; y <= 128 + r; ++y)
      for (int x = 128 - r; x <= 128 + r; ++x) {
        const bool ring = x == 128 - r || x == 128 + r || y == 128 - r || y == 128 + r;
        if (ring && cells.size() < 1600 && !(map_element_at(x, y).flags & kCellSolid))
          cells.push_back(Coord3d{static_cast<uint16_t>(x * 256), static_cast<uint16_t>(y * 256), 0});
      }
  return cells;
}

// On the floor, or for shots and effect elements in flight, up to two cells above it.
Coord3d spot(const std::vector<Coord3d>& cells, int i, bool in_flight) {
  Coord3d at = cells[(i * 7919) % cells.size()];
  at.x = static_cast<uint16_t>(at.x + (i * 37) % 256);
  at.y = static_cast<uint16_t>(at.y + (i * 53) % 256);
  at.z = static_cast<uint16_t>(get_floor_height(at) + (in_flight ? 256 + (i * 29) % 256 : 0));
  return at;
}

// A shot as a creature fires it: level, at its kind's speed.
void fire(Thing& shot, int i) {
  shot.heading = static_cast<uint16_t>((i * 331) & 2047);
  shot.velocity = get_direction_vector(shot.heading, 0, shot_model_row(shot.model).speed);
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
  // As a level load leaves it: without ceilings every thing would be inside the map.
  init_ceiling_defaults();
  ceiling_compute_all();
  init_navigation_map();
  // The kit's rules: without them shots have no speed, damage or lifetime.
  const std::string rules = datakit::creature_data_text();
  read_creature_data_text(rules.data(), static_cast<int32_t>(rules.size()));
  game.game_config.values[7 * 19 + 26] = 400;  // the power hazard's duration
  game.game_turn = 1000;
  const std::vector<Coord3d> cells = open_cells_near_middle();
  for (int i = 0; game.free_things.used < kMaxThingsInUse && i < 20000; ++i) {
    const Coord3d at = spot(cells, i, i % 6 == 1 || i % 6 == 2);
    Thing* t = nullptr;
    switch (i % 6) {
      case 0: t = create_object(at, static_cast<uint16_t>(1 + i % 134), static_cast<uint16_t>(i % 6), -1); break;
      case 1:
        if ((t = create_shot(at, 1 + i % 29, i % 4))) fire(*t, i);
        break;
      case 2: t = create_effect_element(at, 1 + i % 99, i % 4); break;
      case 3: t = create_dead_creature(at, 1 + i % 30, 1 + i % 2, i % 4, i % 10); break;
      case 4: t = create_trap(at, 1 + i % 6, i % 4); break;
      default: t = create_class13_thing(at, i % 9, i % 4); break;
    }
    // Effect elements keep the life their kind gives: the bounce kinds take their height
    // from it, and a life past their table is refused with a report every turn.
    if (t != nullptr && t->thing_class != kThingPowerHazard && t->thing_class != kThingEffectElement)
      t->health = static_cast<int16_t>(100 + i % 50);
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

// Seconds of the quickest of `reps` passes from the saved structure. Every pass does the
// same work, so what varies is the shared machine: the least disturbed pass measures it.
double seconds_per_pass(const GameStructure& start, int reps, bool real) {
  double best = 1e9;
  for (int r = 0; r < reps; ++r) {
    std::memcpy(&game, &start, sizeof game);
    const auto t0 = std::chrono::steady_clock::now();
    one_pass(real);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_ClassUpdatesVersusGenericSteps(benchmark::State& state) {
  // The silent sound device's log of every call is the tests' and would be measured too.
  host::null::audio_set_recording(false);
  fill_pool();
  auto start = std::make_unique<GameStructure>(game);
  int things = 0;
  for (int i = 1; i < kThingSlots; ++i) things += (game.things[i].flags & kThingInUse) != 0;
  double real = 1e9, generic = 1e9;
  for (auto _ : state) {
    real = std::min(real, seconds_per_pass(*start, 5, true));
    ThingUpdateFunction saved[kThingClassCount];
    std::memcpy(saved, thing_update_table, sizeof saved);
    for (auto& f : thing_update_table)
      if (f != nullptr) f = keep;
    generic = std::min(generic, seconds_per_pass(*start, 5, false));
    std::memcpy(thing_update_table, saved, sizeof saved);
  }
  state.counters["things"] = things;
  state.counters["ratio_vs_generic"] = real / generic;
  state.counters["real_pass_us"] = real * 1e6;
  state.counters["generic_pass_us"] = generic * 1e6;
}
BENCHMARK(BM_ClassUpdatesVersusGenericSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
