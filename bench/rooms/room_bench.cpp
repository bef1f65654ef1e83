// Room building speed: sell and rebuy every slab of a 12 x 12 room in turn, against a
// breadth-first relabelling of the slab grid's room components after each change.
// The figure is the time of the rooms' own work as a ratio to the relabelling,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "core/STRUCTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_building.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kX0 = 30;
constexpr int kY0 = 30;
constexpr int kSide = 12;

void prepare_room() {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  Player& player = game.players[0];
  player.flags = kPlayerInUse;
  player.kind = kPlayerKindGaoler;
  game.dungeons[0].owner = 0;
  for (int y = kY0 - 1; y <= kY0 + kSide; ++y)
    for (int x = kX0 - 1; x <= kX0 + kSide; ++x) {
      SlabMap& s = slab_at(x, y);
      s.slab = 11;
      slab_set_owner(s, 0);
    }
  for (int y = kY0; y < kY0 + kSide; ++y)
    for (int x = kX0; x < kX0 + kSide; ++x) place_room_slab(0, kRoomLair, x * 3 + 1, y * 3 + 1);
}

// The reference: labels every connected group of room slabs of the 85 x 85 grid.
int relabel_rooms(std::vector<uint16_t>& label) {
  static std::vector<uint16_t> queue(kSlabCount);
  std::fill(label.begin(), label.end(), 0);
  int groups = 0;
  for (int n = 0; n < kSlabCount; ++n) {
    if (label[n] || game.slab_map[n].room == 0) continue;
    label[n] = static_cast<uint16_t>(++groups);
    int head = 0, tail = 0;
    queue[tail++] = static_cast<uint16_t>(n);
    while (head < tail) {
      const int m = queue[head++], x = m % kSlabsPerSide, y = m / kSlabsPerSide;
      const int next[4] = {x > 0 ? m - 1 : -1, x < kSlabsPerSide - 1 ? m + 1 : -1, y > 0 ? m - kSlabsPerSide : -1,
                           y < kSlabsPerSide - 1 ? m + kSlabsPerSide : -1};
      for (int k : next)
        if (k >= 0 && !label[k] && game.slab_map[k].room != 0) {
          label[k] = static_cast<uint16_t>(groups);
          queue[tail++] = static_cast<uint16_t>(k);
        }
    }
  }
  return groups;
}

void BM_SellAndRebuyEverySlab(benchmark::State& state) {
  prepare_room();
  std::vector<uint16_t> label(kSlabCount);
  double seconds = 0, reference = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSide * kSide; ++i) {
      const int x = kX0 + i % kSide, y = kY0 + i / kSide;
      auto start = Clock::now();
      delete_room_slab(x, y, 0);
      seconds += since(start);
      start = Clock::now();
      benchmark::DoNotOptimize(relabel_rooms(label));
      reference += since(start);
      start = Clock::now();
      place_room_slab(0, kRoomLair, x * 3 + 1, y * 3 + 1);
      seconds += since(start);
      start = Clock::now();
      benchmark::DoNotOptimize(relabel_rooms(label));
      reference += since(start);
    }
  }
  state.counters["rooms_vs_relabel"] = seconds / reference;
  state.counters["rooms_after"] = count_player_rooms_of_kind(0, kRoomLair);
}
BENCHMARK(BM_SellAndRebuyEverySlab)->Unit(benchmark::kMillisecond);

}  // namespace
