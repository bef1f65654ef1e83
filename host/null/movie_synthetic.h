#pragma once
// A movie decoder for tests: movies of known pixels, registered by name, with a
// palette on chosen frames and a hook on every "is the next frame due" question,
// where a test can press keys or close the application mid-movie.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/movie.h"

namespace host::null {

struct SyntheticMovieSpec {
  uint32_t width = 16;
  uint32_t height = 8;
  uint32_t frames = 4;
  std::vector<uint32_t> palette_frames;  // frames (from 1) that bring a palette
  uint32_t broken_frame = 0;             // a frame (from 1) that cannot be decoded
  int waits_per_frame = 2;               // "not yet" answers before each next frame
  // Called on every wait with the current frame (from 1).
  std::function<void(uint32_t frame)> on_wait;
};

// The pixel of frame f (from 1) at (row, column); never 0.
uint8_t synthetic_movie_pixel(uint32_t frame, uint32_t row, uint32_t column);
// Component i (0..767) of the palette that frame f brings, 8-bit.
uint8_t synthetic_movie_palette(uint32_t frame, int i);

struct SyntheticDestination {
  uint32_t x, y, pitch, height;
  uint8_t* buffer;
};

class SyntheticMovieDecoder : public host::MovieDecoder {
 public:
  void add(const std::string& name, SyntheticMovieSpec spec) { specs_[name] = std::move(spec); }

  Movie* open(const char* name, uint32_t track_mask, int32_t extra) override;
  void close(Movie* movie) override;
  bool do_frame(Movie* movie) override;
  void summary(Movie* movie, MovieSummary* out) override;
  void next_frame(Movie* movie) override;
  void to_buffer(Movie* movie, uint32_t x, uint32_t y, uint32_t pitch, uint32_t height,
                 uint8_t* buffer, uint32_t flags) override;
  int wait(Movie* movie) override;
  void use_sound_driver(SoundDriver driver) override { driver_ = driver; }
  const char* error() const override { return error_.c_str(); }

  // What the player asked for.
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  uint32_t last_track_mask() const { return track_mask_; }
  SoundDriver driver() const { return driver_; }
  const std::vector<uint32_t>& decoded_frames() const { return decoded_; }
  const SyntheticDestination& destination() const { return dest_; }

 private:
  struct Open {
    Movie movie;
    SyntheticMovieSpec spec;
    uint32_t current = 1;
    int waits_left = 0;
  };
  std::map<std::string, SyntheticMovieSpec> specs_;
  std::unique_ptr<Open> open_;
  SyntheticDestination dest_{};
  std::vector<uint32_t> decoded_;
  std::string error_;
  uint32_t track_mask_ = 0;
  SoundDriver driver_ = nullptr;
  int opens_ = 0;
  int closes_ = 0;
};

}  // namespace host::null
