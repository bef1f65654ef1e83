// Positional sound and the sound heap, each against a plain reference run in the
// same loop:
// - sound3d_update with 127 moving emitters and 16 voices, against a loop that
//   computes the same 127 distances with KySqrt (ratio: update time / loop time);
// - heap churn in a 512 KB heap (every play loads an evicted sample), against plain
//   reads of the same bytes from the bank file (ratio: churn bytes per second /
//   read bytes per second).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/null/audio_null.h"
#include "core/program_state.h"
#include "platform/Kyfile.h"
#include "platform/Kymath.h"
#include "sound/SNDHEAP.h"
#include "sound/SOUND3D.h"
#include "tools/datakit/sound_banks.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SoundSetup {
  std::string dir = (std::filesystem::temp_directory_path() / ("gh_sound_bench_" + std::to_string(getpid()))).string();
  std::vector<uint8_t> area;
  explicit SoundSetup(uint32_t heap_bytes) : area(heap_bytes) {
    datakit::write_sound_banks(dir);
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    sound_off = false;
    sound3d_reset();
    sound3d_set_max_distance(5120);
    open_sound_bank(area.data(), heap_bytes, bank(0).c_str(), bank(1).c_str(), kGameSampleFormat);
    host::null::audio_clear_calls();
  }
  ~SoundSetup() {
    sound3d_reset();
    StopAllSamples();
    close_sound_bank();
    FreeAudio();
    host::null::audio_clear_calls();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string bank(int n) const { return dir + (n ? "/SOUND/SPEECH.DAT" : "/SOUND/SOUND.DAT"); }
};

constexpr int kCentre = 20000;

int emitter_x(int i, int64_t step) { return kCentre + int((i * 37 + step * 11) % 6000) - 3000; }
int emitter_y(int i, int64_t step) { return kCentre + int((i * 53 + step * 7) % 6000) - 3000; }

void BM_Sound3dUpdate127Emitters(benchmark::State& state) {
  SoundSetup setup(1024 * 1024);
  sound3d_set_listener_position(kCentre, kCentre, 0);
  // Rising priorities: each new emitter's sample pushes out the lowest, so all 127
  // emitters stay in use and the last 16 play (endlessly).
  for (int i = 0; i < kSoundEmitters; ++i)
    sound_emitter_create(emitter_x(i, 0), emitter_y(i, 0), 0, 1 + i, 0, 100, 256, 255, 0, i + 1);
  Clock::duration update{}, reference{};
  int64_t step = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    ++step;
    for (int h = 1; h <= kSoundEmitters; ++h) sound_emitter_set_position(h, emitter_x(h, step), emitter_y(h, step), 0);
    const auto t0 = Clock::now();
    sound3d_update();
    const auto t1 = Clock::now();
    for (int h = 1; h <= kSoundEmitters; ++h) {
      const int64_t dx = emitter_x(h, step) - kCentre, dy = emitter_y(h, step) - kCentre;
      sum += KySqrt(uint32_t(dx * dx + dy * dy));
    }
    const auto t2 = Clock::now();
    update += t1 - t0;
    reference += t2 - t1;
    benchmark::DoNotOptimize(sum);
    host::null::audio_clear_calls();
  }
  state.counters["ratio_vs_sqrt_loop"] = reference.count() ? double(update.count()) / double(reference.count()) : 0.0;
}
BENCHMARK(BM_Sound3dUpdate127Emitters);

void BM_HeapChurn512K(benchmark::State& state) {
  SoundSetup setup(512 * 1024);
  const auto entries = datakit::kit_sound_entries();
  const KyFileHandle file = KyFileOpen(setup.bank(0).c_str(), 2);
  std::vector<uint8_t> buffer(64 * 1024);
  Clock::duration churn{}, reads{};
  int sample = 1;
  int64_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    int64_t churned = 0;
    for (int n = 0; n < 64; ++n, sample = sample % (datakit::kKitSoundSamples - 1) + 1) {
      if (play_heap_sample(4001, sample, 100, 64, 100, 0, 3, 0)) churned += int64_t(entries[size_t(sample)].data.size());
      stop_heap_sample(4001, sample, 0);
    }
    const auto t1 = Clock::now();
    // The same amount read plainly from the file, a sample's length at a time.
    for (int64_t left = churned; left > 0;) {
      const uint32_t n = uint32_t(std::min<int64_t>(left, int64_t(entries[1].data.size())));
      KyFileSeek(file, int32_t(left % 30000), 0);
      KyFileRead(file, buffer.data(), n);
      left -= n;
    }
    const auto t2 = Clock::now();
    churn += t1 - t0;
    reads += t2 - t1;
    bytes += churned;
    benchmark::DoNotOptimize(buffer.data());
    host::null::audio_clear_calls();
  }
  KyFileClose(file);
  state.SetBytesProcessed(bytes);
  state.counters["ratio_vs_plain_reads"] = churn.count() ? double(reads.count()) / double(churn.count()) : 0.0;
}
BENCHMARK(BM_HeapChurn512K);

}  // namespace
