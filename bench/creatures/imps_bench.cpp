// 64 imps at work for 2,000 turns on a realm with a heart, a claimed pocket, paths to
// claim, tagged earth and a gold seam: job stack rebuilds, job choice, walking and the
// worker instances, each turn through the creature update. Reported as the cost of one
// working turn in bare turns: the same creature updates over the same imps left idle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "creatures/creature_services.h"
#include "kernel/STRUCTS.h"
#include "kernel/program_state.h"
#include "kernel/thing_create.h"
#include "kernel/thing_update_table.h"
#include "tools/datakit/map_builder.h"
#include "world/NAVIGATE_map.h"
#include "world/ceiling.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kImps = 64;
constexpr int kTurns = 2000;
constexpr int kImpKind = 23;

std::vector<std::string> realm_rows(std::vector<std::string>& owners) {
  std::vector<std::string> rows(40, std::string(60, '.'));
  owners.assign(40, std::string(60, ' '));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      if (x == 0 || y == 0 || x == 59 || y == 39) rows[y][x] = '#';
      else if (x >= 8 && x <= 20 && y >= 8 && y <= 20) rows[y][x] = '_';
      else if (x >= 30 && x <= 31 && y >= 6 && y <= 24) rows[y][x] = '$';
      if (x >= 10 && x <= 18 && y >= 10 && y <= 18) rows[y][x] = 'c', owners[y][x] = '0';
      if (x >= 13 && x <= 15 && y >= 13 && y <= 15) rows[y][x] = 'H';
    }
  return rows;
}

std::vector<Thing*> make_realm() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  local_player_number = 0;
  game.players[0].flags = kPlayerInUse;
  reset_creature_kind_tables();
  clear_creature_state_registrations();
  game.creature_stats[kImpKind].gold_hold = 400;
  std::vector<std::string> owners;
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, realm_rows(owners), owners);
  ceiling_setup(12, 4, 1);
  ceiling_compute_all();
  init_navigation_map();
  navigation_map_built = 1;
  for (auto& m : game.map) m.data |= 1u << 28;
  Thing* heart = create_object(Coord3d{uint16_t(43 * 256 + 128), uint16_t(43 * 256 + 128), 0}, 5, 0, -1);
  if (heart) game.dungeons[0].heart_thing = heart->index;
  for (int sy = 6; sy <= 24; ++sy)
    for (int sx = 21; sx <= 31; ++sx)
      add_imp_task(0, sx >= 30 ? 2 : 1, uint16_t((3 * sy + 1) * 256 + 3 * sx + 1));
  std::vector<Thing*> imps;
  for (int i = 0; i < kImps; ++i) {
    const int x = 31 + i % 8 * 3, y = 31 + i / 8 * 3;
    Thing* t = create_creature(Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}, kImpKind, 0);
    if (!t) break;
    imps.push_back(t);
  }
  game.game_turn = 1;
  return imps;
}

// Imp turns spent in a working state (digging, mining, claiming, converting, reinforcing)
// or walking to work, for the report.
int64_t work_turns = 0, walk_turns = 0;

double run(std::vector<Thing*>& imps, bool idle) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn) {
    game.game_turn += 1;
    for (Thing* t : imps) {
      if (!(t->flags & kThingInUse)) continue;
      if (idle) t->state = kStateNoOp;
      update_creature(*t);
      const int s = t->state;
      work_turns += s == 4 || s == 5 || s == 10 || s == 74 || s == 98;
      walk_turns += s == kStateMoveToPosition || s == kStateMoveBackwardsToPosition;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ImpsAtWork(benchmark::State& state) {
  double working = 0, bare = 0;
  int32_t dug = 0;
  for (auto _ : state) {
    std::vector<Thing*> imps = make_realm();
    work_turns = walk_turns = 0;
    const double w = run(imps, false);
    state.counters["imp_work_turns"] = double(work_turns);
    state.counters["imp_walk_turns"] = double(walk_turns);
    dug += game.dungeons[0].slabs_dug + game.dungeons[0].slabs_claimed;
    imps = make_realm();
    const double b = run(imps, true);
    working += w;
    bare += b;
    state.SetIterationTime(w);
  }
  clear_creature_state_registrations();
  state.counters["imps"] = kImps;
  state.counters["slabs_dug_or_claimed"] = double(dug) / double(state.iterations());
  state.counters["bare_turns_per_turn"] = working / bare;
}
BENCHMARK(BM_ImpsAtWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
