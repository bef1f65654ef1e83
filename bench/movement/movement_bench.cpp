// Thing movement: 200 creatures walking, sliding along walls and stopping short of
// each other on the data kit's dungeon level for 1,000 turns, through the real move
// step. Reports thing moves per second and the time per move as a ratio to a naive
// move (position plus velocity, relinked, no map or thing tests) of the same things
// over the same turns, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "creatures/creature_services.h"
#include "core/STRUCTS.h"
#include "core/random.h"
#include "movement_support.h"
#include "tools/datakit/maze_builder.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMovers = 200;
constexpr int kTurns = 1000;

std::vector<Thing*> place_movers() {
  movement::build_level(datakit::build_dungeon_slabs(5));
  game.game_seed = 77;
  std::vector<Thing*> movers;
  for (int s = 0; s < 85 * 85 && int(movers.size()) < kMovers; s += 7) {
    const int x = (s % 85) * 3 + 1, y = (s / 85) * 3 + 1;
    if (map_element_at(x, y).flags & kCellSolid) continue;
    Thing& t = movement::make_creature(x, y, 150, 48);
    if (thing_collides_with_map_at(t, t.pos)) continue;
    Person& p = *person_of(t);
    set_creature_motion_flags(p, kCreatureAvoidsCreatures);
    movers.push_back(&t);
  }
  return movers;
}

Velocity3 random_velocity() {
  const int32_t a = int32_t(game_random(8));
  static const int16_t kDir[8][2] = {{48, 0}, {34, 34}, {0, 48}, {-34, 34}, {-48, 0}, {-34, -34}, {0, -48}, {34, -34}};
  return Velocity3{kDir[a][0], kDir[a][1], 0};
}

// Every turn each mover applies its velocity; one that got nowhere picks another way.
double run_real(std::vector<Thing*>& movers) {
  for (Thing* t : movers) t->velocity = random_velocity();
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn)
    for (Thing* t : movers) {
      const Coord3d before = t->pos;
      t->movement = t->velocity;
      creature_move_step(*t);
      if (t->pos.x == before.x && t->pos.y == before.y) t->velocity = random_velocity();
    }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double run_naive(std::vector<Thing*>& movers) {
  for (Thing* t : movers) t->velocity = random_velocity();
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn)
    for (Thing* t : movers) {
      Coord3d p = t->pos;
      p.x = uint16_t(p.x + t->velocity.x);
      p.y = uint16_t(p.y + t->velocity.y);
      if ((p.x >> 8) != (t->pos.x >> 8) || (p.y >> 8) != (t->pos.y >> 8)) {
        remove_thing_from_mapwho(*t);
        t->pos = p;
        place_thing_in_mapwho(*t);
      } else {
        t->pos = p;
      }
      if ((turn & 63) == 0) t->velocity = random_velocity();
    }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ThingMovement(benchmark::State& state) {
  double real_seconds = 0, naive_seconds = 0;
  size_t placed = 0;
  int64_t moves = 0;
  for (auto _ : state) {
    std::vector<Thing*> movers = place_movers();
    const double r = run_real(movers);
    movers = place_movers();
    const double n = run_naive(movers);
    real_seconds += r;
    naive_seconds += n;
    moves += int64_t(movers.size()) * kTurns;
    placed = movers.size();
    state.SetIterationTime(r);
  }
  state.counters["movers"] = double(placed);
  state.counters["moves_per_s"] = double(moves) / real_seconds;
  state.counters["naive_moves_per_s"] = double(moves) / naive_seconds;
  state.counters["time_ratio_vs_naive"] = real_seconds / naive_seconds;
}
BENCHMARK(BM_ThingMovement)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
