// The mixer with 16 voices at odd pitches against a plain sum of the same
// sources: the ratio says what volume, pan, pitch and loops cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "host/audio_mixer.h"

namespace {

using namespace host::audio;
constexpr int kVoices = 16;
// The output is stereo, so buffers hold 2 * kFrames = 2048 samples for these 1024 frames.
constexpr int kFrames = 1024;
constexpr uint32_t kRate = 44100;

// Each voice points into `sounds`, which gets its full size before the first address is taken.
// Growing it later, or copying a Setup and dropping the original, would leave the voices pointing
// at freed memory.
struct Setup {
  std::vector<PcmSound> sounds;
  std::vector<Voice> voices;
  Setup() {
    sounds.resize(kVoices);
    for (int i = 0; i < kVoices; ++i) {
      sounds[i].rate = 22050;
      sounds[i].channels = uint8_t(1 + i % 2);
      // Even sources are mono with 4096 samples, odd ones stereo with 8192, so plain_sum's 2048
      // reads stay inside the shortest.
      sounds[i].samples.resize(size_t(4096) * sounds[i].channels);
      for (size_t s = 0; s < sounds[i].samples.size(); ++s)
        sounds[i].samples[s] = int16_t((s * 37 + i) % 2000 - 1000);
      Voice v;
      v.handle = uint32_t(i + 1);
      v.sound = &sounds[i];
      v.volume = uint8_t(60 + i);
      v.pan = uint8_t(i * 8);
      v.pitch = uint16_t(80 + i * 3);
      v.loops = kVoiceLoopsForever;
      v.playing = true;
      voices.push_back(v);
    }
  }
};

// The reference: every source's frames added into one buffer, no gains.
void plain_sum(const Setup& s, int32_t* acc) {
  // Mono and stereo sources alike give 2048 samples, so the reference does the same number of
  // additions for each.
  for (int i = 0; i < kVoices; ++i) {
    const int16_t* src = s.sounds[i].samples.data();
    for (int f = 0; f < 2 * kFrames; ++f) acc[f] += src[f];
  }
}

void BM_MixSixteenVoices(benchmark::State& state) {
  Setup s;
  std::vector<int16_t> out(2 * kFrames);
  std::vector<int32_t> acc(2 * kFrames);
  MixerLevels levels;
  using clock = std::chrono::steady_clock;
  clock::duration mixing{}, reference{};
  for (auto _ : state) {
    auto t0 = clock::now();
    mix(s.voices.data(), kVoices, nullptr, nullptr, levels, kRate, out.data(), kFrames);
    // One clock reading ends the mix and starts the reference, so no time falls between the two.
    auto t1 = clock::now();
    plain_sum(s, acc.data());
    auto t2 = clock::now();
    mixing += t1 - t0;
    reference += t2 - t1;
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(acc.data());
  }
  // The ratio is taken from the totals of all iterations, and is 0 if the clock saw no time pass
  // in the reference.
  state.counters["ratio_vs_plain_sum"] =
      reference.count() ? double(mixing.count()) / double(reference.count()) : 0.0;
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MixSixteenVoices);

}  // namespace
