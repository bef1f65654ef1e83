// 200 creatures at work in rooms of every kind for 1,000 turns, against the same
// creatures in the same rooms only wandering to neighbouring cells. The figure is the
// time of the work as a ratio to the wandering, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "rooms/ROOM.h"
#include "rooms/room_building.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCreatures = 200;
constexpr int kTurns = 1000;
constexpr int kSide = 4;

struct Work {
  int room_kind;
  int entry_state;
  int owner;  // of the creature
};
// Creature i takes row i % kKinds, so each row gets 20 of the 200. Every room belongs to player 0,
// so the rows with owner 1 put another player's creatures in the torture room and the prison.
constexpr Work kWork[] = {
    {kRoomLair, kStateArriveAtNewLair, 0},     {kRoomHatchery, kStateEatInGarden, 0},
    {kRoomTraining, kStateArriveAtTraining, 0}, {kRoomTorture, kStateArriveAtTorture, 1},
    {kRoomPrison, kStateArriveAtPrison, 1},     {kRoomTemple, kStateArriveAtTemple, 0},
    {kRoomScavenger, kStateArriveAtScavenger, 0}, {kRoomBarracks, kStateArriveAtBarracks, 0},
    {kRoomGuardPost, kStateArriveAtGuardPost, 0}, {kRoomGraveyard, kStateCreatureIdle, 0},
};
constexpr int kKinds = sizeof kWork / sizeof kWork[0];

// Drops whatever is reported while it is the error sink.
void quiet(const char*, int, const char*) {}

// Rebuilds the world from nothing, so both runs start from the same rooms and creatures; at_work
// decides only whether each creature is given its row's entry state.
std::vector<Thing*> prepare(bool at_work) {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  local_player_number = 0;
  for (int p = 0; p < 2; ++p) {
    game.players[p].flags = kPlayerInUse;
    game.players[p].kind = kPlayerKindGaoler;
    game.dungeons[p].owner = int8_t(p);
    game.dungeons[p].total_gold = game.dungeons[p].reserve_gold = 1 << 30;
    for (int k = 0; k < 32; ++k) game.dungeons[p].max_level_of_kind[k] = 10;
  }
  reset_creature_kind_tables();
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    CreatureStats& s = game.creature_stats[kind];
    s.health = 300;
    s.lair_size = 1;
    s.may_scavenge = 1;
    s.field29 = 1;   // training value
    s.field103 = 8;  // sparring chance
    s.field88 = 2000;  // time to break
    s.field30 = 500;  // scavenge value
  }
  std::vector<Room*> rooms;
  for (int r = 0; r < kKinds; ++r) {
    // Five rooms to a row, 14 slabs apart: r = 7 gives x0 = 36, y0 = 24. With its border a room is
    // 6 slabs wide, so neighbours never touch.
    const int x0 = 8 + (r % 5) * 14, y0 = 10 + (r / 5) * 14;
    // The owned floor goes down before the room slabs, one slab wider than the room on each side.
    for (int y = y0 - 1; y <= y0 + kSide; ++y)
      for (int x = x0 - 1; x <= x0 + kSide; ++x) {
        SlabMap& s = slab_at(x, y);
        s.slab = 11;
        slab_set_owner(s, 0);
      }
    for (int y = y0; y < y0 + kSide; ++y)
      for (int x = x0; x < x0 + kSide; ++x) place_room_slab(0, kWork[r].room_kind, x * 3 + 1, y * 3 + 1);
    Room* room = room_at_cell(x0 * 3 + 1, y0 * 3 + 1);
    // Well above the 20 creatures that share each room.
    room->total_capacity = 64;
    rooms.push_back(room);
  }
  std::vector<Thing*> creatures;
  for (int i = 0; i < kCreatures; ++i) {
    const int r = i % kKinds;
    const Room* room = rooms[size_t(r)];
    // Creatures of one room fill its 16 slabs in turn, and the last four share the first four: i =
    // 57 gives room 7, cell 5, which is column 1, row 1.
    const int cell = (i / kKinds) % (kSide * kSide);
    const int cx = (room->centre_x / 3 - 1 + cell % kSide) * 3 + 1, cy = (room->centre_y / 3 - 1 + cell / kSide) * 3 + 1;
    // A cell is 256 position units wide, so adding 128 stands the creature in its middle. Kinds
    // run from 1 to 12.
    Thing* t = create_creature(Coord3d{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), 0}, 1 + i % 12,
                               kWork[r].owner);
    if (t == nullptr) continue;
    if (at_work) internal_set_creature_state(*t, kWork[r].entry_state);
    creatures.push_back(t);
  }
  return creatures;
}

double run(std::vector<Thing*>& creatures, bool at_work, int64_t& sink) {
  const auto start = Clock::now();
  for (int turn = 0; turn < kTurns; ++turn) {
    for (Thing* t : creatures) {
      // The pointers are kept for all the turns, so a slot that was freed or now holds another
      // class must be skipped.
      if (!(t->flags & kThingInUse) || t->thing_class != kThingCreature) continue;
      // A new step is asked for only once the last walk has ended; choosing it counts in the
      // wandering time.
      if (!at_work && t->state != kStateMoveToPosition) sink += setup_random_adjacent_move(*t);
      sink += run_state_process(*t);
    }
    // Only the state processes run here, so the turn counter has to be advanced by hand.
    game.game_turn += 1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Creatures whose state, or the state their walk leads to, is a room's.
int at_room_work(const std::vector<Thing*>& creatures) {
  int n = 0;
  for (const Thing* t : creatures) {
    if (!(t->flags & kThingInUse) || t->thing_class != kThingCreature) continue;
    const int s = t->state == kStateMoveToPosition ? t->pending_state : t->state;
    n += creature_state_info(s).runner == kByRooms;
  }
  return n;
}

void BM_RoomWorkToWandering(benchmark::State& state) {
  set_error_sink(quiet);
  int64_t sink = 0;
  double work = 0, wander = 0;
  for (auto _ : state) {
    std::vector<Thing*> busy = prepare(true);
    work += run(busy, true, sink);
    // Counted before the next prepare, which resets the world that these pointers lead into.
    state.counters["at_work_after"] = at_room_work(busy);
    std::vector<Thing*> idle = prepare(false);
    wander += run(idle, false, sink);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["ratio"] = wander > 0 ? work / wander : 0;
  set_error_sink(nullptr);
}
// One iteration is already up to 400,000 state calls. The benchmark's own time also includes
// building both worlds, which the ratio leaves out.
BENCHMARK(BM_RoomWorkToWandering)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
