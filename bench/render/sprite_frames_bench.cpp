// Creature frames loaded into a graphics heap too small for them: every graphic marked
// used evicts the oldest frames. Reported as a ratio to a plain read of the same bytes
// from the same file (seek, read into a fixed buffer), measured in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/SETUP.h"
#include "platform/Kyfile.h"
#include "render/graphic_frames.h"
#include "render/graphics_heap.h"
#include "tools/datakit/creature_sprites.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kHeapBytes = 64 * 1024;  // about a tenth of the creature poses' frames

struct Kit {
  std::string dir;
  datakit::CreatureSpriteFiles files = datakit::make_creature_sprites(true);
  std::vector<uint32_t> heap = std::vector<uint32_t>(kHeapBytes / 4);
  std::vector<int> graphics;  // every creature pose, in order

  Kit() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gh_bench_frames_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::filesystem::create_directories(dir + "/DATA");
    if (!datakit::write_bytes(dir + "/DATA/creature.rvx", files.rvx).empty()) std::abort();
    if (chdir(dir.c_str()) != 0) std::abort();
    creature_table = files.tab.data();
    creature_table_end = files.tab.data() + files.tab.size();
    graphics_heap = reinterpret_cast<uint8_t*>(heap.data());
    graphics_heap_size_bytes = kHeapBytes;
    open_gaoler_data_file();
    for (int g = 0; g < kGraphicCount; ++g)
      if (is_creature_pose_graphic(g)) graphics.push_back(g);
  }
  ~Kit() {
    close_creature_sprite_file();
    graphics_heap = nullptr;
    graphics_heap_size_bytes = 0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Kit& kit() {
  static Kit k;
  return k;
}

// The plain read of the frames a graphic holds, one seek and read each.
void read_plainly(KyFileHandle file, int graphic, std::vector<uint8_t>& buffer) {
  const int first = graphic_first_frame(graphic);
  const int count = graphic_record_count(graphic_layout(graphic));
  for (int k = first; k < first + count; ++k) {
    const int32_t size = loaded_frame_size(k);
    KyFileSeek(file, static_cast<int32_t>(frame_record(k)->data_offset), 0);
    KyFileRead(file, buffer.data(), static_cast<uint32_t>(size));
  }
}

void BM_SpriteFramesUnderEviction(benchmark::State& state) {
  Kit& k = kit();
  size_t next = 0;
  int64_t failures = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    failures += mark_sprites_used(graphic_first_frame(k.graphics[next])) == 0;
    next = (next + 1) % k.graphics.size();
  }
  const double drawn = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<uint8_t> buffer(65536);
  const KyFileHandle file = KyFileOpen("DATA\\creature.rvx", 2);
  next = 0;
  const auto read_start = Clock::now();
  for (int64_t i = 0; i < int64_t(state.iterations()); ++i) {
    read_plainly(file, k.graphics[next], buffer);
    benchmark::DoNotOptimize(buffer.data());
    next = (next + 1) % k.graphics.size();
  }
  const double reference = std::chrono::duration<double>(Clock::now() - read_start).count();
  KyFileClose(file);
  if (failures != 0) state.SkipWithError("a graphic did not load");
  state.counters["ratio"] = reference > 0 ? drawn / reference : 0;
}

}  // namespace

BENCHMARK(BM_SpriteFramesUnderEviction);
