// The handle heap under a cache's load (requests of mixed sizes, evicting the oldest
// and compacting when full) against malloc and free of the same sizes; and reading the
// data kit's creature data text against a plain pass that cuts it into numbers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/HEAPMGR.h"
#include "kernel/creature_data.h"
#include "core/GameStructure.h"
#include "rooms/research.h"
#include "tools/datakit/creature_text.h"

namespace {

constexpr int32_t kHandles = 256;
constexpr int32_t kAreaBytes = 1 << 20;
constexpr int kRequests = 4096;

std::vector<int32_t> request_sizes() {
  std::vector<int32_t> sizes(kRequests);
  uint32_t seed = 12345;
  for (auto& s : sizes) {
    seed = seed * 1103515245u + 12345u;
    s = 256 + static_cast<int32_t>((seed >> 8) % 16384);
  }
  return sizes;
}

// The caches' loop: request; while that fails evict the oldest; when nothing is left
// to evict, compact and request once more.
size_t cache_run(std::vector<uint32_t>& area, const std::vector<int32_t>& sizes) {
  std::memset(area.data(), 0, area.size() * 4);
  HandleHeap* heap = heap_init(area.data(), kAreaBytes, kHandles);
  size_t placed = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    HeapHandle* h;
    while (!(h = heap_alloc(heap, sizes[i]))) {
      if (heap_free_oldest(heap) < 0) {
        heap_compact(heap);
        h = heap_alloc(heap, sizes[i]);
        break;
      }
    }
    if (!h) continue;
    h->user_id = static_cast<uint16_t>(i);
    heap_block_data(heap, h)[0] = static_cast<uint8_t>(i);
    if (i % 7 == 0) heap_touch_block(heap, h);
    ++placed;
  }
  return placed;
}

// The reference: malloc the same sizes, freeing the oldest once as many are live as
// the heap's handles allow.
size_t malloc_run(const std::vector<int32_t>& sizes) {
  std::vector<void*> live(kHandles, nullptr);
  size_t placed = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    void*& slot = live[i % kHandles];
    std::free(slot);
    slot = std::malloc(static_cast<size_t>(sizes[i]));
    static_cast<uint8_t*>(slot)[0] = static_cast<uint8_t>(i);
    ++placed;
  }
  for (void* p : live) std::free(p);
  return placed;
}

template <class F>
double seconds_for(int runs, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_HandleHeapCache(benchmark::State& state) {
  std::vector<uint32_t> area(kAreaBytes / 4);
  const auto sizes = request_sizes();
  size_t sink = 0;
  for (auto _ : state) sink += cache_run(area, sizes);
  state.counters["requests_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
  constexpr int kRuns = 20;
  double heap = seconds_for(kRuns, [&] { sink += cache_run(area, sizes); });
  double reference = seconds_for(kRuns, [&] { sink += malloc_run(sizes); });
  benchmark::DoNotOptimize(sink);
  state.counters["x_malloc"] = reference > 0 ? heap / reference : 0;
}
BENCHMARK(BM_HandleHeapCache)->Unit(benchmark::kMicrosecond);

// The reference: split into lines and tab-separated fields and convert each number.
long naive_numbers(const std::string& text) {
  long sum = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = lf ? lf : end;
    for (const char* q = p; q < line_end;) {
      const char* tab = static_cast<const char*>(std::memchr(q, '\t', static_cast<size_t>(line_end - q)));
      sum += std::strtol(q, nullptr, 10);
      q = tab ? tab + 1 : line_end;
    }
    p = lf ? lf + 1 : end;
  }
  return sum;
}

void BM_CreatureDataText(benchmark::State& state) {
  const std::string text = datakit::creature_data_text();
  auto read_once = [&] {
    for (Dungeon& d : game.dungeons) d.research_count = 0;
    read_creature_data_text(text.data(), static_cast<int32_t>(text.size()));
  };
  for (auto _ : state) {
    read_once();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  constexpr int kRuns = 50;
  long sink = 0;
  double reading = seconds_for(kRuns, read_once);
  double reference = seconds_for(kRuns, [&] { sink += naive_numbers(text); });
  benchmark::DoNotOptimize(sink);
  state.counters["x_naive_split"] = reference > 0 ? reading / reference : 0;
}
BENCHMARK(BM_CreatureDataText)->Unit(benchmark::kMicrosecond);

}  // namespace
