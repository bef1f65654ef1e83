// The creature turn's dispatch: 255 creatures walking (state 14, so each row lookup
// goes through the pending state's row), each running a registered state process that
// turns it toward a target, then choosing its picture. Reported as a ratio to the same
// work in a plain loop with a switch over the state, measured in the same run: the two
// alternate in batches and each side counts its fastest, so that a busy machine's pauses
// fall on neither.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/program_state.h"
#include "core/records/person.h"
#include "creatures/creature_graphics.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/turning_and_sight.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCreatures = 255;
constexpr int kTurns = 400;  // a batch
constexpr int kBatches = 5;
const Coord3d kTarget{128 * 256, 128 * 256, 0};

int turn_toward_target(Thing& creature) { return creature_turn_to_pos(creature, kTarget) == 0 ? 1 : 0; }

std::vector<Thing*> make_creatures() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  local_player_number = 0;
  game.players[0].flags = kPlayerInUse;
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    game.creature_stats[kind].max_turn_rate = 16;
    game.creature_stats[kind].walk_anim_base = 63;
  }
  clear_creature_state_registrations(true);
  register_creature_state(kStateMoveToPosition, turn_toward_target, nullptr, nullptr, nullptr);
  std::vector<Thing*> creatures;
  for (int i = 0; i < kCreatures; ++i) {
    const Coord3d at{uint16_t((20 + i % 200) * 256), uint16_t((20 + i / 200 * 50) * 256), 0};
    Thing* t = create_creature(at, 1 + i % 30, 0);
    if (t == nullptr) break;
    t->state = kStateMoveToPosition;
    t->pending_state = kStateWander;
    person_of(*t)->distance_moved = int16_t(16 + i % 32);
    creatures.push_back(t);
  }
  return creatures;
}

double run_real(std::vector<Thing*>& creatures, int64_t& sink) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn)
    for (Thing* t : creatures) {
      sink += get_creature_state_row(*t).state_type;
      sink += run_state_process(*t);
      update_creature_graphics(*t);
      t->heading = uint16_t((t->heading + 700) & 2047);  // keep them turning
    }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same work written out: the row read straight from the table, the process chosen
// by a switch, the turn and the walk picture inline.
double run_plain(std::vector<Thing*>& creatures, int64_t& sink) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn)
    for (Thing* t : creatures) {
      const CreatureStateInfo* row = &creature_state_info(t->state);
      if (row->state_type == 6) row = &creature_state_info(t->pending_state);
      sink += row->state_type;
      switch (t->state) {
        case kStateMoveToPosition: {
          const int32_t angle = get_angle_xy(t->pos, kTarget);
          const int32_t difference = get_angle_difference(t->heading, angle);
          const int32_t step = std::min<int32_t>(creature_stats_of(t->model).max_turn_rate, difference);
          t->heading = uint16_t((t->heading + step * get_turn_direction(t->heading, angle)) & 2047);
          sink += get_angle_difference(t->heading, angle) == 0;
          break;
        }
        default: break;
      }
      const Person* p = person_of(*t);
      const int graphic = creature_kind_anim_graphic(t->model, p->distance_moved ? kAnimWalk : kAnimIdle);
      const int32_t speed = p->distance_moved * 256 / (creature_stats_of(t->model).walk_anim_base + 1);
      if (graphic != t->graphic) t->graphic = uint16_t(graphic);
      t->anim_speed = uint16_t(speed);
      t->heading = uint16_t((t->heading + 700) & 2047);
    }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CreatureTurn(benchmark::State& state) {
  double real_seconds = 1e9, plain_seconds = 1e9;
  int64_t sink = 0;
  for (auto _ : state) {
    double total = 0;
    for (int b = 0; b < kBatches; ++b) {
      std::vector<Thing*> creatures = make_creatures();
      const double r = run_real(creatures, sink);
      creatures = make_creatures();
      real_seconds = std::min(real_seconds, r);
      plain_seconds = std::min(plain_seconds, run_plain(creatures, sink));
      total += r;
    }
    state.SetIterationTime(total);
  }
  benchmark::DoNotOptimize(sink);
  clear_creature_state_registrations();
  state.counters["creatures"] = kCreatures;
  state.counters["time_ratio_vs_plain"] = real_seconds / plain_seconds;
}
BENCHMARK(BM_CreatureTurn)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
