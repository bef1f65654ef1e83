// A 640 x 480 movie frame decoded by the movie decoder and presented (turned into
// 32-bit pixels through its palette, as the SDL back end shows every frame), against
// presenting the same frame alone, in the same run. Reports that ratio and the share
// of the movie's frame period (15 frames a second) that decoding and presenting take.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/movie.h"
#include "host/null/audio_null.h"
#include "host/sdl/present8.h"
#include "tools/datakit/movie_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kWidth = 640, kHeight = 480, kFrames = 30, kRate = 11025;
constexpr double kPeriodSeconds = 1.0 / 15;

// Rings in solid blocks, a band of varied pixels (full blocks) across the middle and
// a tone: what the kit's movies hold, at the larger screen's size.
datakit::MovieSource bench_movie() {
  datakit::MovieSource m;
  m.width = kWidth, m.height = kHeight;
  m.sound_rate = kRate;
  for (uint32_t f = 0; f < kFrames; ++f) {
    datakit::MovieFrame frame;
    frame.pixels.resize(size_t(kWidth) * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        const int dx = int(x / 4) * 4 - 320, dy = int(y / 4) * 4 - 240;
        const bool band = y >= 200 && y < 280;
        frame.pixels[size_t(y) * kWidth + x] =
            band ? uint8_t(32 + (x * 3 + y * 5 + f * 7) % 64)
                 : uint8_t(16 + (int(std::sqrt(double(dx * dx + dy * dy)) / 6) + int(f)) % 16);
      }
    if (f == 0 || f == kFrames / 2) {
      frame.palette.resize(768);
      for (int i = 0; i < 768; ++i) frame.palette[size_t(i)] = uint8_t((i * 7 + f) % 64);
    }
    frame.sound.resize(kRate / 15);
    for (size_t i = 0; i < frame.sound.size(); ++i) frame.sound[i] = int16_t(((i * 40) % 4000) - 2000);
    m.frames.push_back(std::move(frame));
  }
  return m;
}

void BM_MovieFrameVsPresent(benchmark::State& state) {
  const std::string path = "/tmp/gh_bench_movie_" + std::to_string(getpid()) + ".smk";
  {
    const std::vector<uint8_t> bytes = datakit::encode_movie(bench_movie());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  AudioOptions options;
  SetupAudioOptionDefaults(&options);
  InitAudio(&options);
  host::null::audio_set_recording(false);
  host::MovieDecoder& decoder = host::movie_decoder();
  decoder.use_sound_driver(GetSoundDriver());
  host::Movie* movie = decoder.open(path.c_str(), host::kMovieAllTracks, -1);
  if (!movie) {
    state.SkipWithError(decoder.error());
    return;
  }
  std::vector<uint8_t> screen(size_t(kWidth) * kHeight);
  decoder.to_buffer(movie, 0, 0, kWidth, kHeight, screen.data(), 0);
  std::vector<uint32_t> out(size_t(kWidth) * kHeight);
  uint32_t lut[256];
  double movie_s = 0, present_s = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    decoder.do_frame(movie);
    host::sdl::palette_to_argb(movie->palette, lut);
    host::sdl::convert_8bit_frame(screen.data(), kWidth, kWidth, kHeight, lut, out.data(), kWidth);
    benchmark::DoNotOptimize(out.data());
    auto t1 = Clock::now();
    host::sdl::palette_to_argb(movie->palette, lut);
    host::sdl::convert_8bit_frame(screen.data(), kWidth, kWidth, kHeight, lut, out.data(), kWidth);
    benchmark::DoNotOptimize(out.data());
    auto t2 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    movie_s += s;
    present_s += std::chrono::duration<double>(t2 - t1).count();
    decoder.next_frame(movie);
    host::null::audio_render(int(kRate / 15 * 2));  // the card takes the frame's sound
  }
  decoder.close(movie);
  FreeAudio();
  unlink(path.c_str());
  const double frames = double(state.iterations());
  state.counters["ratio_vs_present"] = present_s > 0 ? movie_s / present_s : 0;
  state.counters["share_of_frame_period_pct"] = frames > 0 ? 100.0 * movie_s / frames / kPeriodSeconds : 0;
}
BENCHMARK(BM_MovieFrameVsPresent)->UseManualTime();

}  // namespace
