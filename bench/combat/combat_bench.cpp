// 100 creatures in two sides of 50 on the open floor of the "Arena" kit level, each turn
// looking for an enemy (every creature, not only on its turn of eight) and running its
// state. Reported as a ratio to the bare turn: the same creatures, all of one side, so
// nobody finds an enemy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "host/null/audio_null.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCreatures = 100;
constexpr int kTurns = 200;

void quiet(const char*, int, const char*) {}

// The arena's map, built once and copied in for every set-up.
const GameStructure& arena_map() {
  static const auto* built = [] {
    std::memset(&game, 0, sizeof game);
    const datakit::KitLevel level = datakit::arena();
    datakit::install_shared_map_data(game);
    datakit::build_ascii_map(game, level.rows, level.owners);
    ceiling_setup(12, 4, 1);
    ceiling_compute_all();
    return new GameStructure(game);
  }();
  return *built;
}

// The open floor between the two dungeons (slabs 9..19 of rows 1, 6 and 8): side 0 from
// the west, side 1 from the east, a few map cells apart.
Coord3d floor_place(int i) {
  static const int kRows[3] = {1, 6, 8};
  const int side = i % 2, n = i / 2;
  const int cell_x = side == 0 ? 27 + n % 6 : 59 - n % 6;
  const int cell_y = 3 * kRows[(n / 6) % 3] + (n / 18) % 3;
  Coord3d at{uint16_t(cell_x * 256 + 128), uint16_t(cell_y * 256 + 128), 0};
  at.z = uint16_t(get_floor_height(at));
  return at;
}

std::vector<Thing*> make_sides(bool enemies) {
  std::memcpy(&game, &arena_map(), sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  init_navigation_map();
  navigation_map_built = 1;
  local_player_number = 0;
  for (int p = 0; p < 2; ++p) game.players[p].flags = kPlayerInUse;
  reset_creature_kind_tables();
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    CreatureStats& s = game.creature_stats[kind];
    s.health = 200;
    s.melee_reach = 1;
    s.sight_range = 24;  // in cells
    s.attack_arc = 256;
    s.fear = 255;
  }
  std::vector<Thing*> creatures;
  for (int i = 0; i < kCreatures; ++i) {
    const int side = i % 2;
    Thing* t = create_creature(floor_place(i), 1 + (i / 2) % 10, enemies ? side : 0);
    if (t) creatures.push_back(t);
  }
  return creatures;
}

double run(std::vector<Thing*>& creatures, int64_t& sink) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn) {
    // The silent sound device logs every call; left to grow, its reallocations weigh
    // on the side whose creatures make more sounds.
    host::null::audio_clear_calls();
    for (Thing* t : creatures) {
      if (!(t->flags & kThingInUse)) continue;
      if (person_of(*t)->combat_flags == 0) sink += creature_choose_combat(*t);
      sink += run_state_process(*t);
    }
    game.game_turn += 1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FightingTurnsToBareTurns(benchmark::State& state) {
  set_error_sink(quiet);
  int64_t sink = 0;
  double fight = 0, bare = 0;
  for (auto _ : state) {
    std::vector<Thing*> sides = make_sides(true);
    fight += run(sides, sink);
    std::vector<Thing*> alone = make_sides(false);
    bare += run(alone, sink);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["ratio"] = bare > 0 ? fight / bare : 0;
  state.counters["fight_turns_per_s"] = fight > 0 ? kTurns * double(state.iterations()) / fight : 0;
  set_error_sink(nullptr);
}
BENCHMARK(BM_FightingTurnsToBareTurns)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
