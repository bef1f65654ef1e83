// The hand's turn (work state 1) hovering over nine map cells that hold 50 things,
// against a bare walk of the same nine cells' thing lists. Goal: at most 4 times the walk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/cell_things.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_picking.h"
#include "kernel/work_states.h"
#include "world/MAPWHO.h"

namespace {

// The middle of the three by three block, cells 99 to 101 each way. The things, the pointer and
// the reference walk all take their place from it, so they move together.
constexpr int kCellX = 100, kCellY = 100;

// Spreads the things by i % 9: cells 0 to 4 get six each and cells 5 to 8 get five. The owner, i %
// 3, is also the cell's column, so each column belongs to one owner. Thing 49 lands in cell 4, the
// middle one, at 100 * 256 + 128 = 25,728 both ways.
void hovering_hand() {
  std::memset(&game, 0, sizeof game);
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  free_all_structures();
  init_thing_tables();
  local_player_number = 1;  // no local samples or highlights
  game_kind = kGameKindOnePlayer;
  Player& p = game.players[0];
  p.flags = kPlayerInUse;
  p.kind = kPlayerKindGaoler;
  p.view_type = 1;
  p.work_state = 1;
  for (int i = 0; i < 50; ++i) {
    Thing* t = alloc_thing();
    if (t == nullptr) break;
    t->thing_class = i % 2 ? kThingCreature : kThingObject;
    t->owner = static_cast<int8_t>(i % 3);
    const int cell = i % 9;
    t->pos = {static_cast<uint16_t>((kCellX - 1 + cell % 3) * 256 + 128),
              static_cast<uint16_t>((kCellY - 1 + cell / 3) * 256 + 128), 0};
    // The class picks the list and the position gives the cell, so both are set before the thing
    // is linked.
    add_thing_to_class_list(*t, thing_class_list(t->thing_class));
    place_thing_in_mapwho(*t);
  }
}

// Puts the pointer at the centre of the middle cell. It is filled in again before each turn, so
// every turn starts from the same input.
void hover_packet() {
  Packet& k = game.packets[0];
  k.pointer_x = kCellX * 256 + 128;
  k.pointer_y = kCellY * 256 + 128;
  k.control_bits = kControlMapPosition;
  k.flag_byte = 3 << 1;
}

int walk_nine_cells() {
  int seen = 0;
  for (const auto& o : around_offsets)
    walk_cell_things(kCellX + o[0], kCellY + o[1], [&seen](Thing& t) {
      // Reading the owner makes the walk load each thing and not just follow the links; with the
      // things as set up, one walk adds up to 49.
      seen += t.owner;
      return false;
    });
  return seen;
}

void BM_HandHoverVsCellWalk(benchmark::State& state) {
  hovering_hand();
  constexpr int kReps = 20000;
  int sink = 0;
  const auto ref_start = std::chrono::steady_clock::now();
  // The reference runs before the hand's turns, on the things just as they were set up.
  for (int r = 0; r < kReps; ++r) sink += walk_nine_cells();
  benchmark::DoNotOptimize(sink);
  const double reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - ref_start).count() / kReps;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    hover_packet();
    process_player_work_state(0);
  }
  // Includes the refill of the packet, which the reference does not have.
  const double per_turn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  state.counters["ratio_vs_cell_walk"] = per_turn / reference;
}
BENCHMARK(BM_HandHoverVsCellWalk)->Unit(benchmark::kNanosecond);

}  // namespace
