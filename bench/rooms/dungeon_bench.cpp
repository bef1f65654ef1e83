// Dungeon speed: the starting-area reveal on a busy level, from a map where the player
// has seen nothing, against a plain breadth-first fill of an 85 x 85 byte grid, and the
// per-turn dungeon update with 4 x 200 creatures against a loop that sums their pay.
// Each reports its time as a ratio to its reference, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "creatures/selection_and_discovery.h"
#include "core/STRUCTS.h"
#include "rooms/DUNGEON.h"
#include "rooms/reveal_rows.h"
#include "thing_fakes.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/revealed_slabs.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void prepare_level() {
  fakes::reset_world();
  datakit::install_shared_map_data(game);
  datakit::build_ascii_map(game, datakit::busy_level_rows(), datakit::quartered_owner_rows());
}

// The reference: a four-way flood over open bytes of an 85 x 85 grid.
int plain_grid_fill(const std::vector<uint8_t>& walls, int start) {
  static std::vector<uint8_t> seen(kSlabCount);
  static std::vector<uint16_t> queue(kSlabCount);
  std::fill(seen.begin(), seen.end(), 0);
  int head = 0, tail = 0;
  seen[start] = 1;
  queue[tail++] = static_cast<uint16_t>(start);
  while (head < tail) {
    const int n = queue[head++], x = n % kSlabsPerSide, y = n / kSlabsPerSide;
    const int next[4] = {x > 0 ? n - 1 : -1, x < kSlabsPerSide - 1 ? n + 1 : -1, y > 0 ? n - kSlabsPerSide : -1,
                         y < kSlabsPerSide - 1 ? n + kSlabsPerSide : -1};
    for (int m : next)
      if (m >= 0 && !seen[m]) {
        seen[m] = 1;
        if (!walls[m]) queue[tail++] = static_cast<uint16_t>(m);
      }
  }
  return tail;
}

// Through each map writer the processor runs (the argument): the plain one, AVX2, AVX-512.
void BM_RevealAreaFromPosition(benchmark::State& state) {
  const auto writer = RevealWriter(state.range(0));
  if (!reveal_writer_runs(writer)) return state.SkipWithError("this processor lacks the writer");
  const RevealWriter chosen = reveal_writer();
  use_reveal_writer(writer);
  prepare_level();
  std::vector<uint8_t> walls(kSlabCount);
  for (int n = 0; n < kSlabCount; ++n) walls[n] = (slab_kind_attributes(game.slab_map[n].slab).tall_flags & 0x29) != 0;
  // Both start on the open slab nearest the middle whose open area is the largest.
  int from = 0, best = -1;
  for (int n = 0; n < kSlabCount; ++n) {
    if (walls[n]) continue;
    const int reached = plain_grid_fill(walls, n);
    if (reached > best) best = reached, from = n;
  }
  const int cx = 3 * (from % kSlabsPerSide) + 1, cy = 3 * (from / kSlabsPerSide) + 1;
  revealed_map_forgotten();  // the level was built straight into the map
  // Each side's quickest call counts, so that a pause of a shared machine falls on neither.
  double seconds = 1e9, reference = 1e9;
  for (auto _ : state) {
    // Each call starts as at a level's start, with player 0's bit on no cell; the reset
    // goes through the game's own writer and is not timed.
    for (int sy = 0; sy < kSlabsPerSide; ++sy)
      for (int sx = 0; sx < kSlabsPerSide; ++sx)
        set_slab_revealed_mask(int(map_revealed_bits(map_element_at(uint32_t(3 * sx), uint32_t(3 * sy))) & ~1u), sx, sy);
    auto start = Clock::now();
    reveal_area_from_position(0, cx, cy);
    seconds = std::min(seconds, since(start));
    start = Clock::now();
    benchmark::DoNotOptimize(plain_grid_fill(walls, from));
    reference = std::min(reference, since(start));
  }
  use_reveal_writer(chosen);
  state.counters["reveal_vs_plain_fill"] = seconds / reference;
  state.counters["open_slabs_reached"] = best;
}
BENCHMARK(BM_RevealAreaFromPosition)
    ->ArgName("writer")
    ->Arg(int(RevealWriter::plain))
    ->Arg(int(RevealWriter::avx2))
    ->Arg(int(RevealWriter::avx512))
    ->Unit(benchmark::kMillisecond);

// 4 Gaolers of 200 paid creatures each; the first 63 of each (all the creature records
// there are) are linked into their creature lists.
void prepare_creatures() {
  fakes::reset_world();
  for (int k = 0; k < 32; ++k) game.creature_stats[k].pay = static_cast<uint16_t>(50 + k);
  const int32_t pay_interval = 1 << 30;
  std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(1377099), &pay_interval, 4);
  for (int p = 0; p < 4; ++p) {
    Player& player = game.players[p];
    player.flags = kPlayerInUse;
    player.kind = kPlayerKindGaoler;
    player.player_number = static_cast<uint8_t>(p);
    Thing* heart = alloc_thing();
    heart->thing_class = kThingObject;
    game.dungeons[p].heart_thing = heart->index;
    Thing* prev = nullptr;
    for (int i = 0; i < 200; ++i) {
      Thing* t = alloc_thing();
      if (t == nullptr) break;
      t->thing_class = kThingCreature;
      t->owner = static_cast<int8_t>(p);
      t->model = static_cast<uint8_t>(1 + i % 30);
      Person* person = i < 63 ? alloc_creature_control() : nullptr;
      if (person == nullptr) continue;
      t->person = person->index;
      person->experience_level = static_cast<uint8_t>(i % 10);
      if (prev) person_of(*prev)->owner_list_next = t->index;
      else game.dungeons[p].creature_list = t->index;
      prev = t;
    }
  }
}

int64_t sum_pay() {
  int64_t sum = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature) sum += game.creature_stats[t.model].pay;
  }
  return sum;
}

void BM_UpdateDungeons(benchmark::State& state) {
  prepare_creatures();
  double seconds = 0, reference = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    update_dungeons();
    seconds += since(start);
    start = Clock::now();
    benchmark::DoNotOptimize(sum_pay());
    reference += since(start);
  }
  state.counters["update_vs_pay_sum"] = seconds / reference;
}
BENCHMARK(BM_UpdateDungeons)->Unit(benchmark::kMicrosecond);

}  // namespace
