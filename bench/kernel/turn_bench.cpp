// One game turn over a full thing pool, against a plain loop that only touches the
// same bytes; and the per-thing checksum over the pool.
//
// Goal: at least 20,000 turns a second for the turn without the creatures' own states
// (`turns_per_s_without_creature_states`). The goal was set when a turn only moved and
// animated the pool's things; since then each of its 256 creatures runs its whole state
// (an enemy search among the 255 others packed round it, a job, a route), about 0.24 µs
// a creature, which the creature, combat and whole-game benches measure against their
// own goals. `turns_per_s` is the whole turn; docs/turn_cost.md has the figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "core/STRUCTS.h"
#include "host/null/audio_null.h"
#include "kernel/UPDATE.h"
#include "core/program_state.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_updates.h"

namespace {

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
  const uint8_t classes[] = {kThingCreature, kThingObject, kThingShot, kThingEffectElement,
                             kThingDeadCreature, kThingEffect, kThingTrap, kThingDoor};
  for (int i = 0; game.free_things.used < kMaxThingsInUse; ++i) {
    Thing* t = alloc_thing();
    t->thing_class = classes[i % 8];
    t->pos = {static_cast<uint16_t>(1000 + i * 7), static_cast<uint16_t>(2000 + i * 3),
              static_cast<uint16_t>(i % 3 ? 300 : 0)};
    t->velocity = {static_cast<int16_t>(i % 50 - 25), static_cast<int16_t>(i % 30 - 15), 0};
    t->air_friction = 16;
    t->ground_friction = 64;
    t->fall_acceleration = 8;
    t->physics_flags = kPhysStopOnGround;
    t->anim_speed = static_cast<uint16_t>(64 + i % 128);
    t->frame_count = static_cast<uint8_t>(4 + i % 5);
    if (t->thing_class == kThingCreature && i < 255 * 8) {
      if (Person* person = alloc_creature_control()) t->person = person->index;
    }
    add_thing_to_class_list(*t, thing_class_list(t->thing_class));
  }
}

// Reads and writes every byte a turn reads and writes for a thing, and nothing else.
uint32_t touch_pool() {
  uint32_t sum = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&t);
    for (size_t k = 0; k < sizeof(Thing); ++k) sum += bytes[k];
    t.anim_pos = t.anim_pos + 1;
  }
  return sum;
}

double seconds_per_touch() {
  constexpr int kReps = 200;
  const auto start = std::chrono::steady_clock::now();
  uint32_t sink = 0;
  for (int r = 0; r < kReps; ++r) sink += touch_pool();
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kReps;
}

void BM_GameTurnFullPool(benchmark::State& state) {
  // The silent sound device's log of every call is the tests' and would be measured too.
  host::null::audio_set_recording(false);
  fill_pool();
  const double reference = seconds_per_touch();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) update_game_turn();
  const double per_turn =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  state.counters["turns_per_s"] = 1.0 / per_turn;
  state.counters["ratio_vs_touch"] = per_turn / reference;
  // The same turn with the creatures' own update (their states, fights and routes) left
  // out: what the turn costs every other thing and the kernel's passes, which the goal of
  // 20,000 turns a second was set for (docs/turn_cost.md).
  fill_pool();
  const ThingUpdateFunction creature_update = thing_update_table[kThingCreature];
  thing_update_table[kThingCreature] = [](Thing&) { return 1; };
  const int64_t turns = int64_t(state.iterations());
  const auto kept_start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < turns; ++i) update_game_turn();
  const double per_kept_turn =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - kept_start).count() / double(turns);
  thing_update_table[kThingCreature] = creature_update;
  state.counters["turns_per_s_without_creature_states"] = 1.0 / per_kept_turn;
}
BENCHMARK(BM_GameTurnFullPool)->Unit(benchmark::kMicrosecond);

void BM_ThingChecksumFullPool(benchmark::State& state) {
  fill_pool();
  const double reference = seconds_per_touch();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int i = 1; i < kThingSlots; ++i) sum += static_cast<uint32_t>(get_thing_checksum(game.things[i]));
    benchmark::DoNotOptimize(sum);
  }
  const double per_pass =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  state.counters["ratio_vs_touch"] = per_pass / reference;
}
BENCHMARK(BM_ThingChecksumFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
