// Arbitrary bytes as a movie file, as the movie player meets one: opened by the
// real decoder through the host's files with its sound track, every frame decoded
// into a frame buffer of the size the file gives, each palette read and the sound
// mixed. A file is refused, or stops at a frame, without reading or writing past
// anything.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/movie.h"
#include "host/null/audio_null.h"

namespace {

// The frames of one input at most: a file may claim a million.
constexpr uint32_t kMaxFrames = 200;

const std::string& movie_path() {
  static const std::string path = "/tmp/gh_fuzz_movie_" + std::to_string(getpid()) + ".smk";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool sound = [] {
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    host::null::audio_set_recording(false);
    return GetSoundInstalled() == 1;
  }();
  {
    std::ofstream out(movie_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  host::MovieDecoder& decoder = host::movie_decoder();
  decoder.use_sound_driver(sound ? GetSoundDriver() : nullptr);
  host::Movie* movie = decoder.open(movie_path().c_str(), host::kMovieAllTracks, -1);
  if (movie) {
    std::vector<uint8_t> frame(size_t(movie->width) * movie->height);
    decoder.to_buffer(movie, 0, 0, movie->width, movie->height, frame.data(), 0);
    unsigned palette_sum = 0;
    for (uint32_t i = 0; i < movie->frames && i < kMaxFrames && decoder.do_frame(movie); ++i) {
      if (movie->new_palette)
        for (uint8_t c : movie->palette) palette_sum += c;
      host::null::audio_render(256);
      decoder.next_frame(movie);
    }
    host::MovieSummary summary;
    decoder.summary(movie, &summary);
    decoder.close(movie);
    (void)palette_sum;
  }
  unlink(movie_path().c_str());
  return 0;
}
