// 255 creatures for 1,000 turns running instances, taking damage, healing and checking
// for a level-up through the real calls. Reported as a ratio to the same work written
// as a plain loop over the same Person bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "creatures/creature_services.h"
#include "creatures/damage_and_death.h"
#include "creatures/instances.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCreatures = 255;
constexpr int kTurns = 1000;
constexpr int kInstance = 44;  // an animation without a callback

// Wipes the whole global game and fills it again, so both runs start from the same state. Pointers
// from an earlier call must not be used afterwards.
std::vector<Thing*> make_creatures() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  // The creatures belong to player 0, so the local player owns none of them.
  local_player_number = 9;
  game.players[0].flags = kPlayerInUse;
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    game.creature_stats[kind].health = 400;
    // Kinds 1 to 30 get armour 7 to 210; the last two, 203 and 210, reach the cap of 200 in
    // run_plain.
    game.creature_stats[kind].armour = uint8_t(kind * 7);
    // At level 0 the threshold is 1000 * 256 = 256,000, while a run adds only 4 * 1000 = 4,000
    // experience: the check is what gets timed, rather than level-ups.
    game.creature_stats[kind].experience_for_level[0] = 1000;
    game.dungeons[0].max_level_of_kind[kind] = 10;
  }
  std::vector<Thing*> creatures;
  for (int i = 0; i < kCreatures; ++i) {
    // Creatures 0 to 199 stand in row 20 at columns 20 to 219; creature 200 starts row 70 at
    // column 20.
    const Coord3d at{uint16_t((20 + i % 200) * 256), uint16_t((20 + i / 200 * 50) * 256), 0};
    Thing* t = create_creature(at, 1 + i % 30, 0);
    if (t == nullptr) break;
    creatures.push_back(t);
  }
  return creatures;
}

double run_real(std::vector<Thing*>& creatures, int64_t& sink) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn) {
    game.game_turn = uint32_t(turn);
    for (Thing* t : creatures) {
      // Started again as soon as the last one has ended, so the creatures are kept busy with an
      // instance.
      if (!creature_is_using_instance(*t)) set_creature_instance(*t, kInstance, 0, nullptr);
      process_creature_instance(*t);
      creature_apply_damage(*t, 3, 1);
      creature_heal(*t, 2);
      person_of(*t)->experience += 4;
      sink += creature_check_level_up(*t);
      sink += t->health;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same arithmetic inline: the instance's turns, armour, the heal's ceiling and
// the level threshold read straight from the records.
double run_plain(std::vector<Thing*>& creatures, int64_t& sink) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn) {
    game.game_turn = uint32_t(turn);
    for (Thing* t : creatures) {
      Person* p = person_of(*t);
      if (p->current_instance == 0) {
        p->current_instance = kInstance;
        p->instance_turn = 0;
        // At least 1, because the turn is raised before it is compared for equality: an end of 0
        // would be passed over until the 16-bit counter wrapped.
        p->instance_end_turn = uint16_t(std::max(1, instance_info[kInstance].time));
        p->instance_action_turn = uint16_t(std::max(1, instance_info[kInstance].action_time));
      }
      p->instance_turn = uint16_t(p->instance_turn + 1);
      if (p->instance_turn == p->instance_end_turn) {
        p->instance_last_used[kInstance] = game.game_turn;
        p->current_instance = 0;
      }
      const int32_t armour = std::min<int32_t>(game.creature_stats[t->model].armour, 200);
      // Armour 7 gives 249 * 3 / 256 = 2 damage; armour 200 gives 56 * 3 / 256 = 0, raised to 1.
      // The heal of 2 that follows makes up for either, so health does not run down over the
      // turns.
      t->health = int16_t(t->health - std::max<int32_t>(1, (256 - armour) * 3 / 256));
      t->health = int16_t(std::min<int32_t>(t->health + 2, p->max_health));
      p->experience += 4;
      const uint32_t threshold = game.creature_stats[t->model].experience_for_level[p->experience_level] * 256;
      if (p->experience >= threshold) {
        p->experience -= threshold;
        sink += 1;
      }
      sink += t->health;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_InstancesDamageLevels(benchmark::State& state) {
  double real_seconds = 0, plain_seconds = 0;
  int64_t sink = 0;
  for (auto _ : state) {
    std::vector<Thing*> creatures = make_creatures();
    const double r = run_real(creatures, sink);
    // The second run needs fresh creatures, as the first has changed their health, experience and
    // instances. The rebuild lies outside both timed stretches.
    creatures = make_creatures();
    const double p = run_plain(creatures, sink);
    real_seconds += r;
    plain_seconds += p;
    // Only the real calls count as the benchmark's time; the set-up and the plain loop show up in
    // the ratio or not at all.
    state.SetIterationTime(r);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["creatures"] = kCreatures;
  state.counters["time_ratio_vs_plain"] = real_seconds / plain_seconds;
}
BENCHMARK(BM_InstancesDamageLevels)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
